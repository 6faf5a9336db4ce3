// The program's way to its database files, end to end: a Windows program
// under Wine, Wine's odbc32, unixODBC and the project's .mdb driver, with
// the database reached by a Z:\ path as the program sees it.
#include <gtest/gtest.h>
#include <windows.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

const char *const kListing =
    "SELECT ID, date_recvd, author, email, subject, revision, typecode FROM Table1 ORDER BY ID "
    "DESC";

std::string connectionString(const std::string &path) {
  return "DBQ=" + path + ";DRIVER={Microsoft Access Driver (*.mdb)}";
}

// New ODBC 3 environment and connection handles, the connection made to
// the database at path as the program makes it; returns SQLDriverConnect's
// result (the handles are set whatever it is).
SQLRETURN connectTo(const std::string &path, SQLHENV *env, SQLHDBC *dbc) {
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, env);
  SQLSetEnvAttr(*env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
  SQLAllocHandle(SQL_HANDLE_DBC, *env, dbc);
  const std::string conn = connectionString(path);
  SQLCHAR out[1024];
  SQLSMALLINT outLen = 0;
  return SQLDriverConnect(*dbc, nullptr, (SQLCHAR *)conn.c_str(), SQL_NTS, out, sizeof out, &outLen,
                          SQL_DRIVER_NOPROMPT);
}

// The first diagnostic record of a handle: SQLSTATE and message.
struct Diag {
  std::string state;
  std::string message;
};

Diag firstDiag(SQLSMALLINT type, SQLHANDLE handle) {
  SQLCHAR state[6] = "";
  SQLCHAR message[1024] = "";
  SQLINTEGER native = 0;
  SQLSMALLINT len = 0;
  SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &len);
  return {reinterpret_cast<char *>(state), reinterpret_cast<char *>(message)};
}

// A scratch folder outside the Wine prefix, so that it has a Z:\ path.
std::string makeUnixScratchFolder() {
  for (unsigned attempt = 0;; attempt++) {
    std::string folder = "Z:\\tmp\\tallix-odbc-" + std::to_string(GetCurrentProcessId()) + "-" +
                         std::to_string(attempt);
    if (CreateDirectoryA(folder.c_str(), nullptr)) return folder + "\\";
    if (GetLastError() != ERROR_ALREADY_EXISTS) return "";
  }
}

struct Cell {
  std::string text;
  bool null = false;
};
using Row = std::vector<Cell>;

class OdbcRoundTrip : public ::testing::Test {
 protected:
  std::string folder;
  std::string path;
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;

  // The database file the test works on a copy of.
  virtual std::string SourceDatabase() { return BuiltProgramFolder() + "template.tdb"; }

  void SetUp() override {
    folder = makeUnixScratchFolder();
    ASSERT_FALSE(folder.empty());
    path = folder + "round trip.mdb";
    ASSERT_TRUE(CopyFileA(SourceDatabase().c_str(), path.c_str(), FALSE)) << SourceDatabase();
    ASSERT_TRUE(SQL_SUCCEEDED(connectTo(path, &env, &dbc)))
        << firstDiag(SQL_HANDLE_DBC, dbc).message;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)));
  }

  void TearDown() override {
    if (stmt) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    if (dbc) {
      SQLDisconnect(dbc);
      SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (!folder.empty()) RemoveScratchFolder(folder);
  }

  SQLRETURN exec(const std::string &sql) {
    SQLFreeStmt(stmt, SQL_CLOSE);
    return SQLExecDirect(stmt, (SQLCHAR *)sql.c_str(), SQL_NTS);
  }

  // Executes and fetches every row, each cell read with SQLGetData in
  // pieces of a small buffer.
  std::vector<Row> query(const std::string &sql) {
    std::vector<Row> rows;
    SQLRETURN rc = exec(sql);
    EXPECT_TRUE(SQL_SUCCEEDED(rc)) << firstDiag(SQL_HANDLE_STMT, stmt).message;
    if (!SQL_SUCCEEDED(rc)) return rows;
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    while (SQLFetch(stmt) == SQL_SUCCESS) {
      Row row(columns);
      for (SQLSMALLINT c = 1; c <= columns; ++c) {
        char piece[64];
        SQLLEN ind = 0;
        while ((rc = SQLGetData(stmt, c, SQL_C_CHAR, piece, sizeof piece, &ind)) != SQL_NO_DATA) {
          if (!SQL_SUCCEEDED(rc)) {
            ADD_FAILURE() << firstDiag(SQL_HANDLE_STMT, stmt).message;
            return rows;
          }
          if (ind == SQL_NULL_DATA) {
            row[c - 1].null = true;
            break;
          }
          row[c - 1].text += piece;
          if (rc == SQL_SUCCESS) break;
        }
      }
      rows.push_back(row);
    }
    SQLFreeStmt(stmt, SQL_CLOSE);
    return rows;
  }

  SQLLEN rowCount() {
    SQLLEN n = -1;
    SQLRowCount(stmt, &n);
    return n;
  }
};

const char *const kInsert =
    "INSERT INTO Table1 (date_recvd, author, email, subject, revision, typecode, msgcode) VALUES "
    "(#05/17/08 14:03:09#, 'O''Dowd', '-', 'Don''t panic', 1,  2, 'Print \xB4hi\xB4\nEnd\n')";

TEST_F(OdbcRoundTrip, InsertSelectUpdateDelete) {
  ASSERT_TRUE(SQL_SUCCEEDED(exec(kInsert))) << firstDiag(SQL_HANDLE_STMT, stmt).message;
  EXPECT_EQ(rowCount(), 1);
  ASSERT_TRUE(SQL_SUCCEEDED(exec(kInsert)));
  ASSERT_TRUE(SQL_SUCCEEDED(
      exec("INSERT INTO Table1 (subject, revision, typecode) VALUES ('bare', 1, 0)")));

  // The listing, its column names and NULL cells.
  ASSERT_TRUE(SQL_SUCCEEDED(exec(kListing)));
  const char *names[] = {"ID", "date_recvd", "author", "email", "subject", "revision", "typecode"};
  SQLSMALLINT columns = 0;
  SQLNumResultCols(stmt, &columns);
  ASSERT_EQ(columns, 7);
  for (SQLUSMALLINT c = 1; c <= 7; ++c) {
    SQLCHAR name[64];
    SQLSMALLINT len = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    SQLDescribeCol(stmt, c, name, sizeof name, &len, &type, &size, &digits, &nullable);
    EXPECT_STREQ((char *)name, names[c - 1]);
  }
  std::vector<Row> rows = query(kListing);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0].text, "3");
  EXPECT_TRUE(rows[0][1].null && rows[0][2].null && rows[0][3].null);
  const char *second[] = {"2", "2008-05-17 14:03:09", "O'Dowd", "-", "Don't panic", "1", "2"};
  for (int c = 0; c < 7; ++c) {
    EXPECT_FALSE(rows[1][c].null);
    EXPECT_EQ(rows[1][c].text, second[c]) << "column " << c;
  }
  EXPECT_EQ(rows[2][0].text, "1");

  // The body's bytes come back as they were sent.
  rows = query("SELECT msgcode from Table1 WHERE ID =  2");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].text, "Print \xB4hi\xB4\nEnd\n");

  // The program's edit: one column per statement.
  ASSERT_TRUE(SQL_SUCCEEDED(exec("UPDATE Table1 SET author = 'ann' WHERE ID =  2")));
  EXPECT_EQ(rowCount(), 1);
  ASSERT_TRUE(SQL_SUCCEEDED(exec("UPDATE Table1 SET typecode = ' 5' WHERE ID =  2")));
  rows = query("SELECT author, typecode, date_recvd FROM Table1 WHERE ID = 2");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].text, "ann");
  EXPECT_EQ(rows[0][1].text, "5");
  EXPECT_EQ(rows[0][2].text, "2008-05-17 14:03:09");

  // The program's delete.
  ASSERT_TRUE(SQL_SUCCEEDED(exec("DELETE * FROM Table1 WHERE ID= 2")));
  EXPECT_EQ(rowCount(), 1);
  rows = query(kListing);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].text, "3");
  EXPECT_EQ(rows[1][0].text, "1");
}

TEST_F(OdbcRoundTrip, LongValueIsReadInChunks) {
  // The longest body the program reads: 65 534 bytes, with acute accents.
  std::string body;
  for (int line = 0; body.size() < 65534; ++line)
    body += "Print \xB4line " + std::to_string(line) + "\xB4\n";
  body.resize(65534);
  ASSERT_TRUE(SQL_SUCCEEDED(
      exec("INSERT INTO Table1 (date_recvd, author, email, subject, revision, typecode, msgcode) "
           "VALUES (#01/02/09 03:04:05#, 'a', 'b', 'long', 1,  1, '" +
           body + "')")))
      << firstDiag(SQL_HANDLE_STMT, stmt).message;

  ASSERT_TRUE(SQL_SUCCEEDED(exec("SELECT msgcode from Table1 WHERE ID =  1")));
  ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);
  std::string read;
  char chunk[4096];
  int truncations = 0;
  SQLRETURN rc;
  SQLLEN ind = 0;
  while ((rc = SQLGetData(stmt, 1, SQL_C_CHAR, chunk, sizeof chunk, &ind)) ==
         SQL_SUCCESS_WITH_INFO) {
    EXPECT_EQ(firstDiag(SQL_HANDLE_STMT, stmt).state, "01004");
    if (truncations == 0) {
      EXPECT_TRUE(ind == 65534 || ind == SQL_NO_TOTAL) << ind;
    }
    read.append(chunk, sizeof chunk - 1);
    ++truncations;
  }
  ASSERT_EQ(rc, SQL_SUCCESS);
  read.append(chunk, static_cast<size_t>(ind));
  EXPECT_EQ(truncations, 65534 / 4095);
  EXPECT_EQ(read.size(), body.size());
  EXPECT_TRUE(read == body);
  EXPECT_EQ(SQLGetData(stmt, 1, SQL_C_CHAR, chunk, sizeof chunk, &ind), SQL_NO_DATA);
}

TEST_F(OdbcRoundTrip, BadStatementsAnswerTheirSqlstates) {
  struct Case {
    const char *sql;
    const char *state;
  } cases[] = {
      {"SELEC ID FROM Table1", "42000"},          {"SELECT ID FROM Table1 WHERE", "42000"},
      {"SELECT ID FROM Table2", "42S02"},         {"SELECT nothing FROM Table1", "42S22"},
      {"UPDATE Table1 SET nothing = 1", "42S22"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(exec(c.sql), SQL_ERROR) << c.sql;
    EXPECT_EQ(firstDiag(SQL_HANDLE_STMT, stmt).state, c.state) << c.sql;
  }
  // The ODBC 2 call the program uses sees the same state.
  EXPECT_EQ(exec("SELEC 1"), SQL_ERROR);
  SQLCHAR state[6] = "";
  SQLCHAR message[512] = "";
  SQLINTEGER native = 0;
  SQLSMALLINT len = 0;
  EXPECT_TRUE(
      SQL_SUCCEEDED(SQLError(env, dbc, stmt, state, &native, message, sizeof message, &len)));
  EXPECT_STREQ((char *)state, "42000");
  // The connection still serves statements after errors.
  EXPECT_TRUE(SQL_SUCCEEDED(exec(kListing)));
}

// A genuine Access file, read through the driver's Access reader from
// inside the Wine process, and written in place.
class OdbcAccessFile : public OdbcRoundTrip {
 protected:
  std::string SourceDatabase() override {
    return WindowsPathFromUnix(TALLIX_FIXTURES_DIR "/jet4-sample.mdb");
  }
  // A missing fixture is a fault of the checkout, never a reason to skip.
  void SetUp() override {
    ASSERT_NE(GetFileAttributesA(SourceDatabase().c_str()), INVALID_FILE_ATTRIBUTES)
        << "no fixture " << SourceDatabase();
    OdbcRoundTrip::SetUp();
  }
};

TEST_F(OdbcAccessFile, IsReadAndWrittenInPlace) {
  const char *const select = "SELECT A, B, D, G FROM Table1 WHERE A = 'abcdefg'";
  std::vector<Row> rows = query(select);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1].text, "hijklmnop");
  EXPECT_EQ(rows[0][2].text, "222");
  EXPECT_EQ(rows[0][3].text, "1974-09-21 00:00:00");

  ASSERT_TRUE(SQL_SUCCEEDED(exec("UPDATE Table1 SET B = 'changed' WHERE A = 'abcdefg'")))
      << firstDiag(SQL_HANDLE_STMT, stmt).message;
  rows = query(select);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1].text, "changed");
  EXPECT_EQ(rows[0][2].text, "222");
  EXPECT_EQ(query("SELECT A FROM Table1").size(), 2u);
  // The file stays an Access file: nothing converts it or is kept beside it.
  std::string original = path + ".access-original";
  EXPECT_EQ(GetFileAttributesA(original.c_str()), INVALID_FILE_ATTRIBUTES) << original;
  FILE *f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char head[20] = {};
  EXPECT_EQ(fread(head, 1, sizeof head, f), sizeof head);
  fclose(f);
  EXPECT_EQ(std::string(head + 4, 15), "Standard Jet DB");
}

TEST(OdbcConnect, MissingFileFailsWith08001AndCreatesNothing) {
  std::string folder = makeUnixScratchFolder();
  ASSERT_FALSE(folder.empty());
  std::string path = folder + "missing.mdb";
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  EXPECT_EQ(connectTo(path, &env, &dbc), SQL_ERROR);
  Diag diag = firstDiag(SQL_HANDLE_DBC, dbc);
  EXPECT_EQ(diag.state, "08001");
  EXPECT_NE(diag.message.find("missing.mdb"), std::string::npos) << diag.message;
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  RemoveScratchFolder(folder);
}

}  // namespace
