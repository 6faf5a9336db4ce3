// The program's single connection to one snippet database file. Every
// operation follows the same order: OpenDB(path), statements on hstmt_1
// (data/query_runner.h), then CloseDB or Disconnect. A connection lives for
// one operation only.
#ifndef TALLIX_DATA_ODBC_CONNECTION_H
#define TALLIX_DATA_ODBC_CONNECTION_H

#include <windows.h>
#include <sql.h>
#include <sqlext.h>

#include <string>

// Program-wide connection state; null when not held. Every routine here and
// in the query runner fails with SQL_INVALID_HANDLE, without calling ODBC,
// when the handle it needs is null.
extern SQLHENV hEnv;
extern SQLHDBC hDbc;
extern SQLHSTMT hstmt_1;

// 1 when the connection attempt of the last OpenDB failed, else 0. Each
// OpenDB tries again, so one bad file fails only its own operation.
extern int OpenFailed;

// The last connection string OpenDB built.
extern std::string ConnectionString;

// Builds the connection string for path (MakeConnectionString, no
// password) and connects to it (Connect). Handles still held from an
// earlier operation are released first. Sets OpenFailed to 1 when the
// connection fails, to 0 when it succeeds. Returns 0 or Connect's failing
// code; callers may go on regardless, their statements then fail with
// SQL_INVALID_HANDLE.
int OpenDB(const std::string &path);

// Allocates the environment, connection and statement handles, connects
// with the connection string (no prompt) and asks for a keyset-driven
// cursor with value concurrency. Returns 0, or the ODBC code of the first
// failing step after reporting that step's message. Handles of the steps
// that succeeded stay held until the next Disconnect or CloseDB.
int Connect(const std::string &connectionString);

// status 0 (the caller's last step succeeded): closes the open cursor
// first. In every case then Disconnect; returns its result.
int CloseDB(int status);

// Releases what is held, in order: hstmt_1, the connection (disconnected
// only if it was connected), the environment. Stops at the first failing
// step, reports it and returns its code; returns 0 otherwise, also when
// nothing was held (then no ODBC function is called).
int Disconnect();

#endif
