// The driver's environment, connection and statement handles.
#ifndef TALLIX_DRIVER_SRC_ODBC_ODBC_HANDLES_H
#define TALLIX_DRIVER_SRC_ODBC_ODBC_HANDLES_H
#include <cstdint>
#include <mutex>
#include <sql.h>
#include <sqlext.h>
#include <string>
#include <vector>

#include "odbc/diagnostics.h"
#include "sql/sql_to_sqlite.h"
#include "storage/storage.h"

constexpr uint32_t kEnvMagic = 0x54784576;   // "TxEv"
constexpr uint32_t kDbcMagic = 0x54784463;   // "TxDc"
constexpr uint32_t kStmtMagic = 0x54785374;  // "TxSt"

struct StmtHandle;

struct EnvHandle {
  uint32_t magic = kEnvMagic;
  DiagList diags;
  SQLINTEGER odbcVersion = SQL_OV_ODBC3;
};

struct DbcHandle {
  uint32_t magic = kDbcMagic;
  EnvHandle *env = nullptr;
  DiagList diags;
  // One call at a time per connection and its statements.
  std::recursive_mutex mutex;
  Database db;
  bool connected = false;
  std::string connectionString;  // the completed string
  std::vector<StmtHandle *> stmts;
  bool autocommit = true;  // kept across connections of the handle
  SQLUINTEGER loginTimeout = 0;
  SQLUINTEGER accessMode = SQL_MODE_READ_WRITE;
};

struct BoundColumn {
  SQLSMALLINT cType = 0;
  SQLPOINTER target = nullptr;
  SQLLEN length = 0;
  SQLLEN *indicator = nullptr;
};

struct StmtHandle {
  uint32_t magic = kStmtMagic;
  DbcHandle *dbc = nullptr;
  DiagList diags;
  Execution exec;
  bool cursorOpen = false;  // a SELECT was executed and not closed
  bool onRow = false;       // SQLFetch delivered a row
  bool atEnd = false;       // the cursor has no more rows
  bool prepared = false;
  std::string preparedSql;
  std::vector<ResultColumn> preparedColumns;  // what preparedSql will return
  long long rowCount = -1;
  // SQLGetData progress on the current row.
  int getDataColumn = 0;
  size_t getDataOffset = 0;
  bool getDataDone = false;
  // Attributes.
  SQLULEN cursorType = SQL_CURSOR_FORWARD_ONLY;
  SQLULEN concurrency = SQL_CONCUR_READ_ONLY;
  SQLULEN maxRows = 0;
  SQLULEN queryTimeout = 0;
  SQLULEN maxLength = 0;
  SQLULEN *rowsFetchedPtr = nullptr;
  SQLUSMALLINT *rowStatusPtr = nullptr;
  long long fetched = 0;           // rows delivered, for SQL_ATTR_MAX_ROWS
  std::vector<BoundColumn> bound;  // index 0 unused
  std::string scratch;             // reused for conversions
  char number[64];                 // a number's text while it is read
};

#endif
