/*
 * Test helpers around unixODBC and the file system. OdbcSession owns one environment, one
 * connection and one statement handle. Connect allocates the statement only after the connection
 * succeeds, and Exec and Query then reuse that statement for every call. Outcome carries a return
 * code with the first diagnostic record. The other helpers make and remove temporary folders, read
 * and write files, set environment variables for a scope, and run SQL through SQLite directly so
 * its results can be compared with the driver's.
 */
#include "odbc_session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <ftw.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

const char kCreateTable1[] =
    "CREATE TABLE Table1 (ID COUNTER PRIMARY KEY, date_recvd DATETIME, author TEXT(50), "
    "email TEXT(100), subject TEXT(255), revision LONG, typecode LONG, msgcode MEMO)";

// Only diagnostic record 1 is read. When there is none, or SQLGetDiagRec fails, state and message
// stay empty. The state buffer holds the five-character SQLSTATE plus its terminator.
Outcome Diagnose(SQLSMALLINT type, SQLHANDLE handle, SQLRETURN rc) {
  Outcome o;
  o.rc = rc;
  SQLCHAR state[6] = {0};
  SQLCHAR message[1024] = {0};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  if (SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length) ==
      SQL_SUCCESS) {
    o.state = (const char *)state;
    o.message = (const char *)message;
  }
  return o;
}

// A path without ';', '{' or '}' goes in bare. Any other path is braced, with each '}' doubled, so
// "a}b" becomes "DBQ={a}}b};DRIVER=...".
std::string ConnectionStringFor(const std::string &path) {
  if (path.find_first_of(";{}") == std::string::npos)
    return "DBQ=" + path + ";DRIVER={Microsoft Access Driver (*.mdb)}";
  std::string braced;
  for (char c : path) braced += c == '}' ? std::string("}}") : std::string(1, c);
  return "DBQ={" + braced + "};DRIVER={Microsoft Access Driver (*.mdb)}";
}

// The odbc2 branch never sets SQL_ATTR_ODBC_VERSION. Return codes here are not checked.
OdbcSession::OdbcSession(bool odbc2) {
  if (odbc2) {
    SQLAllocEnv(&env);
  } else {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
  }
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
}

OdbcSession::~OdbcSession() {
  // Disconnect runs first so the statement is dropped and any open transaction rolled back. The
  // handles are then freed child before parent.
  Disconnect();
  if (dbc) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
}

Outcome OdbcSession::Connect(const std::string &text) {
  SQLCHAR out[1024];
  SQLSMALLINT outLength = 0;
  SQLRETURN rc = SQLDriverConnect(dbc, nullptr, (SQLCHAR *)text.c_str(), (SQLSMALLINT)text.size(),
                                  out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) return Diagnose(SQL_HANDLE_DBC, dbc, rc);
  // A warning of the connection is read before anything else clears it.
  const Outcome said = rc == SQL_SUCCESS_WITH_INFO ? Diagnose(SQL_HANDLE_DBC, dbc, rc) : Outcome{};
  // Reached only on success, so a failed Connect leaves stmt null.
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
  SQLRETURN r1 = SQLSetStmtOption(stmt, SQL_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN);
  SQLRETURN r2 = SQLSetStmtOption(stmt, SQL_CONCURRENCY, SQL_CONCUR_VALUES);
  // These are non-fatal: a failed cursor option is reported, but the connection's own return code
  // is still returned.
  EXPECT_EQ(r1, SQL_SUCCESS);
  EXPECT_EQ(r2, SQL_SUCCESS);
  return Outcome{rc, said.state, said.message};
}

void OdbcSession::Disconnect() {
  if (stmt) {
    SQLFreeStmt(stmt, SQL_DROP);
    // Nulling the handle lets the destructor call Disconnect again after an explicit call without
    // dropping it twice.
    stmt = SQL_NULL_HSTMT;
  }
  if (!dbc) return;
  // A manual-commit transaction left open would keep the connection.
  SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
  SQLDisconnect(dbc);
}

Outcome OdbcSession::Exec(const std::string &sql) {
  // Closing the cursor, unbinding columns and dropping parameters makes the reused statement
  // behave like a fresh one.
  SQLFreeStmt(stmt, SQL_CLOSE);
  SQLFreeStmt(stmt, SQL_UNBIND);
  SQLFreeStmt(stmt, SQL_RESET_PARAMS);
  SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR *)sql.c_str(), (SQLINTEGER)sql.size());
  // SQL_SUCCESS_WITH_INFO and SQL_NO_DATA are not counted as success here; they go through
  // Diagnose, so callers comparing with SQL_SUCCESS see them as failures.
  if (rc == SQL_SUCCESS) return Outcome{rc, "", ""};
  return Diagnose(SQL_HANDLE_STMT, stmt, rc);
}

Rows OdbcSession::Query(const std::string &sql) {
  Rows rows;
  Outcome o = Exec(sql);
  EXPECT_EQ(o.rc, SQL_SUCCESS) << sql << "\n" << o.state << " " << o.message;
  // A failed statement yields no rows at all.
  if (o.rc != SQL_SUCCESS) return rows;
  SQLSMALLINT columns = 0;
  SQLNumResultCols(stmt, &columns);
  for (;;) {
    SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) break;
    EXPECT_EQ(rc, SQL_SUCCESS) << Diagnose(SQL_HANDLE_STMT, stmt, rc).message;
    if (rc != SQL_SUCCESS) break;
    Row row;
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
      std::string value;
      // Each chunk carries at most 99 bytes, since SQL_C_CHAR reserves one byte for the
      // terminator.
      char buffer[100];
      SQLLEN indicator = 0;
      bool isNull = false;
      for (;;) {
        rc = SQLGetData(stmt, (SQLUSMALLINT)c, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA) break;
        EXPECT_TRUE(SQL_SUCCEEDED(rc));
        if (!SQL_SUCCEEDED(rc)) break;
        if (indicator == SQL_NULL_DATA) {
          isNull = true;
          break;
        }
        // The indicator gives what remained, so zero bytes in the
        // text are kept.
        size_t piece = rc == SQL_SUCCESS ? (size_t)indicator : sizeof buffer - 1;
        value.append(buffer, piece);
        if (rc == SQL_SUCCESS) break;
      }
      // SQL NULL becomes an empty optional, while an empty string stays a present empty value.
      row.push_back(isNull ? Cell() : Cell(value));
    }
    rows.push_back(row);
  }
  return rows;
}

TempDir::TempDir() {
  char name[] = "/tmp/tallixodbc-test-XXXXXX";
  // mkdtemp replaces the XXXXXX with a unique suffix and creates the folder with mode 0700.
  path = mkdtemp(name);
}

TempDir::~TempDir() {
  // FTW_DEPTH visits a folder's contents before the folder, so remove meets empty folders.
  // FTW_PHYS removes symbolic links themselves rather than their targets.
  nftw(
      path.c_str(), [](const char *p, const struct stat *, int, FTW *) { return remove(p); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

void WriteFile(const std::string &path, const std::string &bytes) {
  // An empty bytes string leaves a zero-length file.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool FileExists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

Rows SqliteQuery(const std::string &path, const std::string &sql) {
  Rows rows;
  sqlite3 *db = nullptr;
  // Without SQLITE_OPEN_CREATE, a missing file fails instead of being created.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt *st = nullptr;
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, sql.c_str(), (int)sql.size(), &st, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    Row row;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      const char *text = (const char *)sqlite3_column_text(st, c);
      // sqlite3_column_text gives null for NULL. The byte count sets the length, so zero bytes
      // inside text are kept.
      row.push_back(text ? Cell(std::string(text, (size_t)sqlite3_column_bytes(st, c))) : Cell());
    }
    rows.push_back(row);
    // Resetting rc keeps the loop going; it should end on SQLITE_DONE.
    rc = SQLITE_OK;
  }
  EXPECT_EQ(rc, SQLITE_DONE) << sql << ": " << (db ? sqlite3_errmsg(db) : "");
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

ScopedEnv::ScopedEnv(const std::string &name, const std::string &value) : name(name) {
  // An unset variable leaves old empty, which the destructor tells apart from an empty value.
  if (const char *was = getenv(name.c_str())) old = was;
  setenv(name.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (old)
    setenv(name.c_str(), old->c_str(), 1);
  else
    unsetenv(name.c_str());
}

std::vector<std::string> FolderNames(const std::string &path) {
  std::vector<std::string> names;
  if (DIR *dir = opendir(path.c_str())) {
    while (dirent *e = readdir(dir))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(dir);
  }
  // readdir gives no particular order, so the names are sorted.
  std::sort(names.begin(), names.end());
  return names;
}

void MakeSnippetDatabase(const std::string &path) {
  WriteFile(path, "");
  OdbcSession s;
  Outcome o = s.ConnectTo(path);
  // A fatal assertion here returns only from this helper; the calling test goes on.
  ASSERT_TRUE(SQL_SUCCEEDED(o.rc)) << o.message;
  o = s.Exec(kCreateTable1);
  ASSERT_EQ(o.rc, SQL_SUCCESS) << o.message;
}

void InFolder(const std::string &folder, const std::function<void()> &body) {
  // With a null buffer and zero size, getcwd allocates the string, which is released at the end.
  char *before = getcwd(nullptr, 0);
  ASSERT_NE(before, nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  body();
  EXPECT_EQ(chdir(before), 0);
  free(before);
}
