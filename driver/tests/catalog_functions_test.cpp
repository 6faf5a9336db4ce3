// SQLTables and SQLColumns, which general-purpose clients call before
// anything else: the file's tables and their columns, with ODBC search
// patterns, for files of the driver's own and genuine Access files.
#include <gtest/gtest.h>
#include <map>

#include "odbc_session.h"

namespace {

// Every row of the open result set, each column through SQLGetData.
Rows FetchAll(SQLHSTMT stmt) {
  // Reads rows until SQLFetch returns anything other than SQL_SUCCESS, so SQL_NO_DATA, an error
  // and SQL_SUCCESS_WITH_INFO all end the loop. If SQLNumResultCols fails, columns stays 0 and
  // each row comes back empty.
  Rows rows;
  SQLSMALLINT columns = 0;
  SQLNumResultCols(stmt, &columns);
  while (SQLFetch(stmt) == SQL_SUCCESS) {
    Row row;
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
      // A value longer than 511 bytes is cut short, and SQLGetData then returns
      // SQL_SUCCESS_WITH_INFO, which the EXPECT below reports.
      char buffer[512];
      SQLLEN indicator = 0;
      SQLRETURN rc =
          SQLGetData(stmt, (SQLUSMALLINT)c, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
      EXPECT_EQ(rc, SQL_SUCCESS);
      // SQL_NULL_DATA becomes an empty Cell, so a NULL and an empty string compare unequal.
      row.push_back(indicator == SQL_NULL_DATA ? Cell() : Cell(buffer));
    }
    rows.push_back(row);
  }
  return rows;
}

// The values of one column of every row.
std::vector<Cell> ColumnOf(const Rows &rows, size_t column) {
  std::vector<Cell> values;
  // at() throws std::out_of_range if any row has fewer columns than asked for.
  for (const Row &r : rows) values.push_back(r.at(column));
  return values;
}

SQLCHAR *Text(const char *text) { return (SQLCHAR *)text; }

class Catalog : public SnippetFileTest {
 protected:
  // One session per test, connected in SetUp and shared by Tables and Columns, which both use its
  // one statement.
  OdbcSession s;

  void SetUp() override {
    SnippetFileTest::SetUp();
    ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
    // Other_x and OtherAx differ only where '_' stands, which tests the wildcard and its escape;
    // [Table 2] puts a space in a name.
    for (const char *sql :
         {"CREATE TABLE Other_x (n LONG NOT NULL, price CURRENCY)",
          "CREATE TABLE OtherAx (flag YESNO)", "CREATE TABLE [Table 2] (t TEXT(10))"})
      ASSERT_EQ(s.Exec(sql).rc, SQL_SUCCESS) << sql;
    SQLFreeStmt(s.stmt, SQL_CLOSE);
  }

  Rows Tables(const char *catalog, const char *schema, const char *table, const char *types) {
    // Closes any earlier result first, because a catalog call on a statement with an open cursor
    // fails with 24000 (see TheDriverManagerKnowsBothFunctions).
    SQLFreeStmt(s.stmt, SQL_CLOSE);
    SQLRETURN rc = SQLTables(s.stmt, Text(catalog), SQL_NTS, Text(schema), SQL_NTS, Text(table),
                             SQL_NTS, Text(types), SQL_NTS);
    // An EXPECT rather than an ASSERT, so the case goes on; FetchAll then finds no rows on the
    // failed statement.
    EXPECT_EQ(rc, SQL_SUCCESS) << Diagnose(SQL_HANDLE_STMT, s.stmt, rc).message;
    return FetchAll(s.stmt);
  }

  Rows Columns(const char *table, const char *column) {
    SQLFreeStmt(s.stmt, SQL_CLOSE);
    SQLRETURN rc =
        SQLColumns(s.stmt, nullptr, 0, nullptr, 0, Text(table), SQL_NTS, Text(column), SQL_NTS);
    EXPECT_EQ(rc, SQL_SUCCESS) << Diagnose(SQL_HANDLE_STMT, s.stmt, rc).message;
    return FetchAll(s.stmt);
  }
};

TEST_F(Catalog, TablesMatchingANamePatternAndTypes) {
  struct Case {
    const char *table;
    const char *types;
    std::vector<Cell> names;
  };
  // Column 2 is TABLE_NAME, listed in result order. Other_x comes before OtherAx, as it does when
  // names are compared without case ('_' is 0x5F, below 'a' at 0x61 but above 'A' at 0x41). Table
  // 2 comes before Table1 because a space sorts below '1'.
  const Case cases[] = {
      {nullptr, nullptr, {"Other_x", "OtherAx", "Table 2", "Table1"}},
      {"%", "TABLE", {"Other_x", "OtherAx", "Table 2", "Table1"}},
      {"table1", "'TABLE','VIEW'", {"Table1"}},  // names without case
      {"T%", "", {"Table 2", "Table1"}},
      {"Other_x", nullptr, {"Other_x", "OtherAx"}},  // '_' is any one character
      {"Other\\_x", nullptr, {"Other_x"}},           // unless escaped
      {"%2", nullptr, {"Table 2"}},
      {"tallix%", nullptr, {}},  // the driver's own catalog is no table of the file
      {"%", "VIEW", {}},
      {"%", "SYSTEM TABLE", {}},
  };
  for (const Case &c : cases) {
    Rows rows = Tables(nullptr, nullptr, c.table, c.types);
    EXPECT_EQ(ColumnOf(rows, 2), c.names)
        << (c.table ? c.table : "(null)") << " " << (c.types ? c.types : "");
    // TABLE_CAT is the file's path, TABLE_SCHEM and REMARKS are NULL, and TABLE_TYPE is always
    // TABLE.
    for (const Row &r : rows) EXPECT_EQ(r, (Row{path, Cell(), r[2], "TABLE", Cell()}));
  }
}

TEST_F(Catalog, EnumerationsOfCatalogsSchemasAndTypes) {
  // These are the ODBC enumeration forms. A catalog of "%" with the rest empty lists catalogs
  // (only the path), a schema of "%" lists schemas (there are none), and a types argument of "%"
  // lists table types (only TABLE).
  EXPECT_EQ(Tables("%", "", "", ""), (Rows{{path, Cell(), Cell(), Cell(), Cell()}}));
  EXPECT_EQ(Tables("", "%", "", ""), Rows{});
  EXPECT_EQ(Tables("", "", "", "%"), (Rows{{Cell(), Cell(), Cell(), "TABLE", Cell()}}));
}

TEST_F(Catalog, ColumnsOfMatchingTablesInTheirOrder) {
  // TABLE_NAME, COLUMN_NAME, DATA_TYPE, TYPE_NAME, COLUMN_SIZE,
  // BUFFER_LENGTH, DECIMAL_DIGITS, NUM_PREC_RADIX, NULLABLE, SQL_DATA_TYPE,
  // SQL_DATETIME_SUB, CHAR_OCTET_LENGTH, ORDINAL_POSITION, IS_NULLABLE.
  const size_t kShown[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16, 17};
  // Keeps the kShown columns of each row. It drops catalog and schema (0, 1), which are checked
  // separately at the end, and REMARKS and COLUMN_DEF (11, 12).
  auto shown = [&](const Rows &rows) {
    Rows out;
    for (const Row &r : rows) {
      Row o;
      for (size_t i : kShown) o.push_back(r.at(i));
      out.push_back(o);
    }
    return out;
  };
  const Cell null;
  // CURRENCY comes back as DATA_TYPE 2 with size 19 and 4 digits; its BUFFER_LENGTH of 21 is the
  // 19 digits plus sign and decimal point. The NOT NULL column n gives NULLABLE 0 and IS_NULLABLE
  // NO.
  EXPECT_EQ(
      shown(Columns("Other%", "%")),
      (Rows{{"Other_x", "n", "4", "INTEGER", "10", "4", "0", "10", "0", "4", null, null, "1", "NO"},
            {"Other_x", "price", "2", "CURRENCY", "19", "21", "4", "10", "1", "2", null, null, "2",
             "YES"},
            {"OtherAx", "flag", "-7", "BIT", "1", "1", "0", null, "0", "-7", null, null, "1",
             "NO"}}));
  // '%e%' matches every column name containing an e, in table order; ordinal positions 1 and 3 are
  // missing. DATETIME is concise type 93 with verbose type 9 and subcode 3, size 19 as in
  // yyyy-mm-dd hh:mm:ss, and buffer length 16.
  EXPECT_EQ(shown(Columns("Table1", "%e%")),
            (Rows{{"Table1", "date_recvd", "93", "DATETIME", "19", "16", "0", null, "1", "9", "3",
                   null, "2", "YES"},
                  {"Table1", "email", "12", "VARCHAR", "100", "100", null, null, "1", "12", null,
                   "100", "4", "YES"},
                  {"Table1", "subject", "12", "VARCHAR", "255", "255", null, null, "1", "12", null,
                   "255", "5", "YES"},
                  {"Table1", "revision", "4", "INTEGER", "10", "4", "0", "10", "1", "4", null, null,
                   "6", "YES"},
                  {"Table1", "typecode", "4", "INTEGER", "10", "4", "0", "10", "1", "4", null, null,
                   "7", "YES"},
                  {"Table1", "msgcode", "-1", "LONGCHAR", "1073741823", "1073741823", null, null,
                   "1", "-1", null, "1073741823", "8", "YES"}}));
  // A table pattern that matches nothing gives an empty result, not an error.
  EXPECT_EQ(Columns("Nothing%", nullptr), Rows{});
  // Every row names the file as its catalog and no schema.
  for (const Row &r : Columns(nullptr, nullptr)) {
    EXPECT_EQ(r.at(0), Cell(path));
    EXPECT_EQ(r.at(1), null);
  }
}

TEST_F(Catalog, TheDriverManagerKnowsBothFunctions) {
  // SQLGetFunctions is asked on the connection and must report both functions as supported.
  for (SQLUSMALLINT f : {SQL_API_SQLTABLES, SQL_API_SQLCOLUMNS}) {
    SQLUSMALLINT supported = SQL_FALSE;
    ASSERT_EQ(SQLGetFunctions(s.dbc, f, &supported), SQL_SUCCESS);
    EXPECT_EQ(supported, SQL_TRUE) << f;
  }
  // A catalog cursor is a cursor like any other.
  ASSERT_EQ(SQLTables(s.stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_SUCCESS);
  // The first SQLTables left its cursor open, so the same call again fails with invalid cursor
  // state.
  SQLRETURN again = SQLTables(s.stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
  EXPECT_EQ(Diagnose(SQL_HANDLE_STMT, s.stmt, again).state, "24000");
  SQLFreeStmt(s.stmt, SQL_CLOSE);
  // After SQL_CLOSE the statement runs an ordinary query again; this fixture's Table1 has no rows.
  EXPECT_EQ(s.Query("SELECT COUNT(*) FROM Table1"), Rows{{Cell("0")}});
}

// The fixture is copied into a temporary directory so the test works on a copy and the fixture
// stays unchanged.
TEST(CatalogOfAnAccessFile, ListsItsTablesAndColumns) {
  TempDir dir;
  const std::string path = dir.File("sample.mdb");
  const std::string fixture = std::string(TALLIX_FIXTURES_DIR) + "/jet4-sample.mdb";
  ASSERT_TRUE(FileExists(fixture)) << "no fixture " << fixture;
  WriteFile(path, ReadFile(fixture));
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
  ASSERT_EQ(SQLTables(s.stmt, nullptr, 0, nullptr, 0, nullptr, 0, Text("TABLE"), SQL_NTS),
            SQL_SUCCESS);
  EXPECT_EQ(ColumnOf(FetchAll(s.stmt), 2),
            (std::vector<Cell>{"Table1", "Table2", "Table3", "Table4"}));
  SQLFreeStmt(s.stmt, SQL_CLOSE);
  ASSERT_EQ(SQLColumns(s.stmt, nullptr, 0, nullptr, 0, Text("Table1"), SQL_NTS, nullptr, 0),
            SQL_SUCCESS);
  Rows rows = FetchAll(s.stmt);
  EXPECT_EQ(ColumnOf(rows, 3), (std::vector<Cell>{"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
  EXPECT_EQ(ColumnOf(rows, 5),
            (std::vector<Cell>{"VARCHAR", "VARCHAR", "BYTE", "SMALLINT", "INTEGER", "DOUBLE",
                               "DATETIME", "CURRENCY", "BIT"}));
  EXPECT_EQ(ColumnOf(rows, 17),
            (std::vector<Cell>{"NO", "YES", "YES", "YES", "YES", "YES", "YES", "YES", "NO"}));
}

}  // namespace

// Every function that describes a type or a column says the same of each
// type SQLGetTypeInfo lists: a table made of every listed TYPE_NAME is
// described alike by SQLColumns, SQLDescribeCol and SQLColAttribute, and a
// literal quoted as LITERAL_PREFIX and LITERAL_SUFFIX say is taken.
TEST_F(Catalog, EveryFunctionDescribesATypeAlike) {
  ASSERT_EQ(SQLGetTypeInfo(s.stmt, SQL_ALL_TYPES), SQL_SUCCESS);
  const Rows types = FetchAll(s.stmt);
  SQLFreeStmt(s.stmt, SQL_CLOSE);
  // Type rows follow the SQLGetTypeInfo layout: 0 TYPE_NAME, 1 DATA_TYPE, 2 COLUMN_SIZE, 3 and 4
  // the literal prefix and suffix, 6 NULLABLE, 13 and 14 the scales, 15 and 16 the verbose type
  // and subcode, 17 the radix.
  ASSERT_EQ(types.size(), 12u);
  std::string create = "CREATE TABLE AllTypes (";
  // Builds "CREATE TABLE AllTypes (c0 T0, c1 T1, ...)" with no sizes, so each column takes its
  // type's defaults.
  for (size_t i = 0; i < types.size(); ++i)
    create += (i ? ", c" : "c") + std::to_string(i) + " " + *types[i][0];
  ASSERT_EQ(s.Exec(create + ")").rc, SQL_SUCCESS) << create;
  const Rows columns = Columns("AllTypes", "%");
  // Column i of AllTypes was made from types[i], and SQLColumns returns columns in ordinal order,
  // so both lists line up by index.
  ASSERT_EQ(columns.size(), types.size());
  ASSERT_EQ(s.Exec("SELECT * FROM AllTypes").rc, SQL_SUCCESS);
  auto number = [&](SQLUSMALLINT col, SQLUSMALLINT field) {
    // -99 is a sentinel that shows up if SQLColAttribute writes nothing.
    SQLLEN n = -99;
    EXPECT_EQ(SQLColAttribute(s.stmt, col, field, nullptr, 0, nullptr, &n), SQL_SUCCESS) << field;
    return std::to_string(n);
  };
  auto text = [&](SQLUSMALLINT col, SQLUSMALLINT field) {
    char buffer[64] = "";
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQLColAttribute(s.stmt, col, field, buffer, sizeof buffer, &length, nullptr),
              SQL_SUCCESS)
        << field;
    return std::string(buffer);
  };
  const Cell null;
  for (size_t i = 0; i < types.size(); ++i) {
    const Row &t = types[i], &c = columns[i];
    // Result columns are numbered from 1.
    const SQLUSMALLINT col = (SQLUSMALLINT)(i + 1);
    SCOPED_TRACE(*t[0]);
    SQLCHAR name[64];
    SQLSMALLINT nameLength, type, digits, nullable;
    SQLULEN size;
    ASSERT_EQ(SQLDescribeCol(s.stmt, col, name, sizeof name, &nameLength, &type, &size, &digits,
                             &nullable),
              SQL_SUCCESS);
    // Names and types.
    EXPECT_EQ(c[5], t[0]);
    EXPECT_EQ(text(col, SQL_DESC_TYPE_NAME), *t[0]);
    EXPECT_EQ(c[4], t[1]);
    EXPECT_EQ(std::to_string(type), *t[1]);
    EXPECT_EQ(number(col, SQL_DESC_CONCISE_TYPE), *t[1]);
    EXPECT_EQ(c[13], t[15]);
    EXPECT_EQ(number(col, SQL_DESC_TYPE), *t[15]);
    EXPECT_EQ(c[14], t[16]);
    // Sizes: a field made without a size has the type's.
    EXPECT_EQ(c[6], t[2]);
    EXPECT_EQ(std::to_string(size), *t[2]);
    EXPECT_EQ(number(col, SQL_DESC_LENGTH), *t[2]);
    EXPECT_EQ(number(col, SQL_DESC_OCTET_LENGTH), *c[7]);
    // CHAR_OCTET_LENGTH is NULL for types that are not character types.
    EXPECT_TRUE(c[15] == null || c[15] == c[7]);
    // Scale and radix: NULL where a catalog row has it is 0 in a descriptor.
    EXPECT_EQ(c[8], t[13]);
    // Equal minimum and maximum scales mean the type has one scale, which a column made without a
    // size gets.
    EXPECT_EQ(t[14], t[13]);
    EXPECT_EQ(std::to_string(digits), t[13].value_or("0"));
    EXPECT_EQ(number(col, SQL_DESC_SCALE), t[13].value_or("0"));
    EXPECT_EQ(c[9], t[17]);
    EXPECT_EQ(number(col, SQL_DESC_NUM_PREC_RADIX), t[17].value_or("0"));
    // Literals.
    EXPECT_EQ(text(col, SQL_DESC_LITERAL_PREFIX), t[3].value_or(""));
    EXPECT_EQ(text(col, SQL_DESC_LITERAL_SUFFIX), t[4].value_or(""));
    // Attributes; a descriptor calls what is no number unsigned.
    EXPECT_EQ(number(col, SQL_DESC_CASE_SENSITIVE), *t[7]);
    EXPECT_EQ(number(col, SQL_DESC_SEARCHABLE), *t[8]);
    // A NULL UNSIGNED_ATTRIBUTE, as for a type that is not a number, is expected as SQL_TRUE, and
    // a NULL AUTO_UNIQUE_VALUE as SQL_FALSE.
    EXPECT_EQ(number(col, SQL_DESC_UNSIGNED), t[9].value_or(std::to_string(SQL_TRUE)));
    EXPECT_EQ(number(col, SQL_DESC_FIXED_PREC_SCALE), *t[10]);
    EXPECT_EQ(number(col, SQL_DESC_AUTO_UNIQUE_VALUE), t[11].value_or(std::to_string(SQL_FALSE)));
    // A type never NULL makes fields never NULL.
    if (*t[6] == std::to_string(SQL_NO_NULLS)) {
      EXPECT_EQ(*c[10], std::to_string(SQL_NO_NULLS));
      EXPECT_EQ(nullable, SQL_NO_NULLS);
    }
  }
  SQLFreeStmt(s.stmt, SQL_CLOSE);
  // A value of each type that has literals, written as one.
  const std::map<std::string, std::string> kLiteralBodies = {
      {"VARCHAR", "it''s"}, {"LONGCHAR", "long"}, {"DATETIME", "2001-02-03 04:05:06"}};
  for (size_t i = 0; i < types.size(); ++i) {
    const Row &t = types[i];
    // Types without a LITERAL_PREFIX are skipped; a type that has one but no body here stops the
    // test.
    if (!t[3]) continue;
    ASSERT_TRUE(kLiteralBodies.count(*t[0])) << "no literal to write of type " << *t[0];
    const std::string sql = "INSERT INTO AllTypes (c" + std::to_string(i) + ") VALUES (" + *t[3] +
                            kLiteralBodies.at(*t[0]) + t[4].value_or("") + ")";
    EXPECT_EQ(s.Exec(sql).rc, SQL_SUCCESS) << sql;
  }
}
