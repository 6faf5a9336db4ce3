// jet-odbc-dump FILE [PASSWORD]: every table of a database as the driver
// serves it through unixODBC, in a raw form for the reader comparison
// (read_driver.mjs formats it): a line "table <name>", a line
// "column <name> <SQL type> <type name>" for each result column and a line
// "row <field>..." for each row, tab-separated. Names and fields are hex
// bytes as fetched, a field "\N" for NULL: text as SQL_C_CHAR (the
// driver's Windows-1252), binary as SQL_C_BINARY, floating-point numbers
// as SQL_C_DOUBLE written with 17 digits (exact), anything else as
// SQL_C_CHAR. Exits 1 with a message on any ODBC failure.
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "odbc_client.h"

namespace {

std::string Hex(const std::string &bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

[[noreturn]] void Die(const std::string &message) {
  fprintf(stderr, "jet-odbc-dump: %s\n", message.c_str());
  exit(1);
}

// The names of the database's tables, as SQLTables lists them.
std::vector<std::string> ListTables(OdbcLink &link) {
  SQLFreeStmt(link.stmt, SQL_CLOSE);
  SQLCHAR type[] = "TABLE";
  if (!SQL_SUCCEEDED(SQLTables(link.stmt, nullptr, 0, nullptr, 0, nullptr, 0, type, SQL_NTS)))
    Die("SQLTables: " + GetDiagText(SQL_HANDLE_STMT, link.stmt));
  std::vector<OdbcRow> rows;
  std::string error;
  if (!FetchRows(link, &rows, &error)) Die("SQLTables: " + error);
  std::vector<std::string> names;
  for (const OdbcRow &row : rows) names.push_back(row.at(2).text);
  return names;
}

// Reads column `col` of the current row whole, as cType (SQL_C_CHAR or
// SQL_C_BINARY), in pieces; false for NULL.
bool ReadPieces(OdbcLink &link, SQLUSMALLINT col, SQLSMALLINT cType, std::string *out) {
  char chunk[4096];
  const size_t room = cType == SQL_C_CHAR ? sizeof chunk - 1 : sizeof chunk;
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(link.stmt, col, cType, chunk, sizeof chunk, &ind);
    if (rc == SQL_NO_DATA) return true;
    if (!SQL_SUCCEEDED(rc)) Die("SQLGetData: " + GetDiagText(SQL_HANDLE_STMT, link.stmt));
    if (ind == SQL_NULL_DATA) return false;
    if (rc == SQL_SUCCESS) {
      out->append(chunk, (size_t)ind);
      return true;
    }
    out->append(chunk, room);
  }
}

// One field as the raw form above.
std::string ReadField(OdbcLink &link, SQLUSMALLINT col, SQLSMALLINT sqlType) {
  if (sqlType == SQL_REAL || sqlType == SQL_FLOAT || sqlType == SQL_DOUBLE) {
    double d = 0;
    SQLLEN ind = 0;
    if (!SQL_SUCCEEDED(SQLGetData(link.stmt, col, SQL_C_DOUBLE, &d, sizeof d, &ind)))
      Die("SQLGetData: " + GetDiagText(SQL_HANDLE_STMT, link.stmt));
    if (ind == SQL_NULL_DATA) return "\\N";
    char text[40];
    snprintf(text, sizeof text, "%.17g", d);
    return Hex(text);
  }
  const bool binary =
      sqlType == SQL_BINARY || sqlType == SQL_VARBINARY || sqlType == SQL_LONGVARBINARY;
  std::string bytes;
  if (!ReadPieces(link, col, binary ? SQL_C_BINARY : SQL_C_CHAR, &bytes)) return "\\N";
  return Hex(bytes);
}

void DumpTable(OdbcLink &link, const std::string &name) {
  std::string error;
  if (!ExecSql(link, "SELECT * FROM [" + name + "]", &error)) Die(error);
  SQLSMALLINT count = 0;
  if (!SQL_SUCCEEDED(SQLNumResultCols(link.stmt, &count)))
    Die(GetDiagText(SQL_HANDLE_STMT, link.stmt));
  printf("table\t%s\n", Hex(name).c_str());
  std::vector<SQLSMALLINT> types((size_t)count);
  for (SQLUSMALLINT c = 1; c <= (SQLUSMALLINT)count; ++c) {
    SQLCHAR colName[512] = {0}, typeName[128] = {0};
    SQLSMALLINT nameLen = 0, digits = 0, nullable = 0, typeLen = 0;
    SQLULEN size = 0;
    if (!SQL_SUCCEEDED(SQLDescribeCol(link.stmt, c, colName, sizeof colName, &nameLen,
                                      &types[c - 1], &size, &digits, &nullable)))
      Die("SQLDescribeCol: " + GetDiagText(SQL_HANDLE_STMT, link.stmt));
    SQLColAttribute(link.stmt, c, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &typeLen, nullptr);
    printf("column\t%s\t%d\t%s\n", Hex((char *)colName).c_str(), types[c - 1], (char *)typeName);
  }
  for (;;) {
    SQLRETURN rc = SQLFetch(link.stmt);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) Die("SQLFetch: " + GetDiagText(SQL_HANDLE_STMT, link.stmt));
    printf("row");
    for (SQLUSMALLINT c = 1; c <= (SQLUSMALLINT)count; ++c)
      printf("\t%s", ReadField(link, c, types[c - 1]).c_str());
    printf("\n");
  }
  SQLFreeStmt(link.stmt, SQL_CLOSE);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: jet-odbc-dump FILE [PASSWORD]\n");
    return 2;
  }
  OdbcLink link;
  std::string error;
  if (!OpenLink(link, argv[1], &error, argc > 2 ? argv[2] : "")) Die(error);
  for (const std::string &name : ListTables(link)) DumpTable(link, name);
  CloseLink(link);
  return 0;
}
