// A small ODBC client for the driver's tools, benchmark and crash test: one
// connection to one database file, statements executed directly, every
// failure turned into a text that carries the SQLSTATE.
#ifndef TALLIX_DRIVER_TOOLS_ODBC_CLIENT_H
#define TALLIX_DRIVER_TOOLS_ODBC_CLIENT_H

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

// One connection and its single statement handle. All handles are null
// while closed; CloseLink releases whatever OpenLink managed to allocate.
struct OdbcLink {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  bool connected = false;
};

// One fetched cell: `null` is set for SQL NULL, `text` is then empty.
struct OdbcCell {
  std::string text;
  bool null = false;
};
using OdbcRow = std::vector<OdbcCell>;

// Points the driver manager at the build's driver registration when the
// caller has not chosen one (ODBCSYSINI unset). Must run before the first
// ODBC call of the process; OpenLink calls it.
void UseBuildOdbcRegistration();

// Writes every diagnostic record of the handle as "SQLSTATE message" lines
// joined by "; ". Empty when the handle has none.
std::string GetDiagText(SQLSMALLINT handleType, SQLHANDLE handle);

// The SQLSTATE of the first diagnostic record, or "" when there is none.
std::string GetDiagState(SQLSMALLINT handleType, SQLHANDLE handle);

// Connects to the file at `path` (with the database password of a
// protected file, when not empty) and allocates the statement handle.
// Returns false with `error` set (naming the path and the SQLSTATE) on any
// failure; the link is then closed again.
bool OpenLink(OdbcLink &link, const std::string &path, std::string *error,
              const std::string &password = "");

// Disconnects and frees every handle; safe on a closed or half-open link.
void CloseLink(OdbcLink &link);

// Closes any open cursor, then executes `sql` directly. Returns false with
// `error` set (statement state and text) when the driver does not answer
// SQL_SUCCESS, SQL_SUCCESS_WITH_INFO or SQL_NO_DATA.
bool ExecSql(OdbcLink &link, const std::string &sql, std::string *error);

// Fetches every row of the open cursor, each column read with SQLGetData
// as SQL_C_CHAR in chunks, so values of any length come back whole.
// Closes the cursor. Returns false with `error` set on a driver failure.
bool FetchRows(OdbcLink &link, std::vector<OdbcRow> *rows, std::string *error);

// Executes a SELECT and fetches all its rows (ExecSql + FetchRows).
bool QueryRows(OdbcLink &link, const std::string &sql, std::vector<OdbcRow> *rows,
               std::string *error);

// Switches automatic commit off (false) or on (true). Returns false when
// the driver refuses, which callers take as "no transactions".
bool SetAutoCommit(OdbcLink &link, bool on);

// Commits (commit = true) or rolls back the open transaction.
bool EndWork(OdbcLink &link, bool commit, std::string *error);

#endif
