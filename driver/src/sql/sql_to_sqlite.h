// Executes one Access SQL statement on a Database: parse, resolve names
// against the driver's catalog, generate SQLite SQL in which every literal
// is a bound parameter, run it.
#ifndef TALLIX_DRIVER_SRC_SQL_SQL_TO_SQLITE_H
#define TALLIX_DRIVER_SRC_SQL_SQL_TO_SQLITE_H
#include <sqlite3.h>
#include <string>
#include <vector>

#include "common/access_types.h"
#include "storage/storage.h"

struct ResultColumn {
  std::string name;   // column name, alias or Expr1000...
  std::string table;  // source table, empty for an expression
  AccessType type = AccessType::Text;
  int size = 255;
  bool nullable = true;
};

struct Execution {
  sqlite3_stmt *stmt = nullptr;  // the open cursor of a SELECT
  std::vector<ResultColumn> columns;
  bool isQuery = false;
  bool pendingRow = false;      // stmt already stands on its first row
  bool searchedChange = false;  // an UPDATE or DELETE
  long long rowCount = -1;      // rows changed; -1 for a SELECT
};

// Runs sql. For a SELECT the cursor is left open in out.stmt, standing on
// its first row (pendingRow) or at its end; the caller finalizes it. A write
// to a read-only file is refused (PrepareForWrite). With autocommit off a
// transaction is begun before the statement. Throws DriverError: 42000
// syntax, limits and misplaced COUNT(*), 42S02 no table, 42S22 no column
// (or a name in VALUES), 21S01 value count, and what ThrowSqliteError maps
// (22012 x / 0, 22018 no number or date, 22008 date out of range, ...).
void ExecuteSql(Database &d, const std::string &sql, Execution &out);

// The result columns sql will have, without running it: those of a SELECT,
// none for any other statement. Throws DriverError as ExecuteSql does for
// syntax (42000) and names (42S02, 42S22).
void DescribeSql(Database &d, const std::string &sql, std::vector<ResultColumn> &columns);

#endif
