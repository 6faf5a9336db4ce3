// Test helpers: a connection to the driver through unixODBC, the way the
// program makes one, and temporary folders.
#ifndef TALLIX_DRIVER_TESTS_ODBC_SESSION_H
#define TALLIX_DRIVER_TESTS_ODBC_SESSION_H
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sql.h>
#include <sqlext.h>
#include <string>
#include <vector>

using Cell = std::optional<std::string>;  // nullopt = SQL NULL
using Row = std::vector<Cell>;
using Rows = std::vector<Row>;

struct Outcome {
  SQLRETURN rc = SQL_SUCCESS;
  std::string state;  // first diagnostic record, empty when none
  std::string message;
};

// The first diagnostic record of a handle.
Outcome Diagnose(SQLSMALLINT type, SQLHANDLE handle, SQLRETURN rc);

// "DBQ=<path>;DRIVER={Microsoft Access Driver (*.mdb)}", as the program
// builds it.
std::string ConnectionStringFor(const std::string &path);

struct OdbcSession {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;

  // odbc2: allocate the environment with SQLAllocEnv as the program does
  // (ODBC 2 behaviour); otherwise SQLAllocHandle with ODBC 3.
  explicit OdbcSession(bool odbc2 = false);
  ~OdbcSession();

  // SQLDriverConnect with the string; on success allocates the statement
  // handle and sets the keyset cursor and value concurrency.
  Outcome Connect(const std::string &connectionString);
  Outcome ConnectTo(const std::string &path) { return Connect(ConnectionStringFor(path)); }
  void Disconnect();

  // Closes any cursor, then SQLExecDirect.
  Outcome Exec(const std::string &sql);
  // Exec, then every row through SQLGetData (SQL_C_CHAR, in chunks).
  // Fails the current test when the statement fails.
  Rows Query(const std::string &sql);
};

// A folder under /tmp removed with its contents at the end.
struct TempDir {
  std::string path;
  TempDir();
  ~TempDir();
  std::string File(const std::string &name) const { return path + "/" + name; }
};

// Runs `body` with the working folder set to `folder`, then goes back.
void InFolder(const std::string &folder, const std::function<void()> &body);

// Writes bytes to a file (replacing it).
void WriteFile(const std::string &path, const std::string &bytes);
std::string ReadFile(const std::string &path);
bool FileExists(const std::string &path);

// The rows a statement gives when SQLite itself runs it on the file, as
// text (nullopt for NULL), outside the driver; fails the test when it fails.
Rows SqliteQuery(const std::string &path, const std::string &sql);

// An environment variable set for a scope, then restored.
struct ScopedEnv {
  std::string name;
  Cell old;
  ScopedEnv(const std::string &name, const std::string &value);
  ~ScopedEnv();
};

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> FolderNames(const std::string &path);

// An empty database file holding the program's Table1.
void MakeSnippetDatabase(const std::string &path);

// A test on a fresh snippet database, path, in a folder of its own.
class SnippetFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path;

  void SetUp() override {
    path = dir.File("snips.mdb");
    MakeSnippetDatabase(path);
  }
};

extern const char kCreateTable1[];

#endif
