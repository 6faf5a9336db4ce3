// ODBC entry points for handles, connections, attributes, information and
// diagnostics.
#include <algorithm>
#include <map>
#include <memory>

#include <odbcinst.h>

#include "odbc/connection_string.h"
#include "odbc/driver_info.h"
#include "odbc/entry_guard.h"

namespace {

// New handles; a statement needs a connected connection (08003). An
// environment has no handle to report on: SQL_ERROR alone tells.
SQLRETURN AllocEnv(SQLHANDLE *out) {
  // There is no handle yet to hold a diagnostic, so a null output pointer gets a bare SQL_ERROR.
  if (!out) return SQL_ERROR;
  // With null diags, a failed new becomes SQL_ERROR and nothing is recorded.
  return Guarded(nullptr, [&]() -> SQLRETURN {
    *out = new EnvHandle;
    return SQL_SUCCESS;
  });
}

SQLRETURN AllocDbc(SQLHANDLE env, SQLHANDLE *out) {
  return OnEnv(env, [&](EnvHandle *e) -> SQLRETURN {
    if (!out) return Fail(e->diags, "HY009", "Invalid use of null pointer");
    auto *d = new DbcHandle;
    // The link back to the environment lets later code read the ODBC version the application set,
    // which decides the date type codes in the catalog results.
    d->env = e;
    *out = d;
    return SQL_SUCCESS;
  });
}

SQLRETURN AllocStmt(SQLHANDLE dbc, SQLHANDLE *out) {
  return OnDbc(dbc, [&](DbcHandle *d) -> SQLRETURN {
    if (!out) return Fail(d->diags, "HY009", "Invalid use of null pointer");
    // A statement reaches the file through its connection's Database, so it cannot exist before
    // SQLConnect or SQLDriverConnect has opened one.
    if (!d->connected) return Fail(d->diags, "08003", "Connection not open");
    // The unique_ptr frees the new statement if push_back throws; ownership passes to the caller
    // only once the connection's list holds the pointer.
    std::unique_ptr<StmtHandle> s(new StmtHandle);
    s->dbc = d;
    // Disconnect and FinishTransaction walk this list to drop statements and close their cursors.
    d->stmts.push_back(s.get());
    *out = s.release();
    return SQL_SUCCESS;
  });
}

// Releases a handle; a connection must be disconnected first (HY010).
SQLRETURN FreeEnv(SQLHANDLE env) {
  return OnEnv(env, [](EnvHandle *e) -> SQLRETURN {
    e->magic = 0;
    delete e;
    return SQL_SUCCESS;
  });
}

SQLRETURN FreeDbc(SQLHANDLE dbc) {
  // The lambda holds the connection's mutex, which lives inside the handle, so the handle cannot
  // be deleted in here.
  SQLRETURN rc = OnDbc(dbc, [&](DbcHandle *d) -> SQLRETURN {
    if (d->connected)
      return Fail(d->diags, "HY010",
                  "Function sequence error: disconnect before freeing the connection");
    // Cleared while the lock is still held, before the handle goes away.
    d->magic = 0;  // no call gets in any more
    return SQL_SUCCESS;
  });
  // Deleted only after OnDbc has returned and its lock_guard has released the mutex that the
  // handle owns.
  if (rc == SQL_SUCCESS) delete static_cast<DbcHandle *>(dbc);  // with its lock released
  return rc;
}

// Drops every statement of the connection and closes its file. A
// manual-commit transaction that has written stays open and the connection
// with it (25000): closing would roll back changes the application never
// asked to lose while reporting success. One that has only read is ended.
SQLRETURN Disconnect(DbcHandle *d) {
  if (!d->connected) return Fail(d->diags, "08003", "Connection not open");
  // SQLITE_TXN_WRITE means the transaction has written. A transaction that has only read passes
  // this check and is ended by CloseDatabase.
  if (d->db.db && sqlite3_txn_state(d->db.db, nullptr) == SQLITE_TXN_WRITE)
    return Fail(d->diags, "25000",
                "Invalid transaction state: the manual-commit transaction has uncommitted "
                "changes; commit or roll back with SQLEndTran before disconnecting");
  while (!d->stmts.empty()) DropStatement(d->stmts.back());
  CloseDatabase(d->db);
  d->connected = false;
  return SQL_SUCCESS;
}

// The DBQ of a data source in odbc.ini, or "" when it names none.
std::string DataSourceDbq(const std::string &name) {
  char dbq[4096] = "";
  // An empty default means a data source without a DBQ key, or with no section at all, comes back
  // as "".
  SQLGetPrivateProfileString(name.c_str(), "DBQ", "", dbq, sizeof dbq, "odbc.ini");
  return dbq;
}

// Opens the file named by DBQ, or else by the DBQ of the data source DSN
// (see MapDatabasePath and OpenDatabase), with PWD as the database password
// of a protected Access file, and hands back the completed string
// "DBQ=...;DRIVER={...};" (never the password), cut with 01004 when the
// buffer is short.
SQLRETURN Connect(DbcHandle *d, const std::string &text, SQLCHAR *out, SQLSMALLINT outCapacity,
                  SQLSMALLINT *outLength) {
  if (d->connected) return Fail(d->diags, "08002", "Connection already in use");
  std::map<std::string, std::string> attrs;
  std::string error;
  if (!ParseConnectionString(text, attrs, error))
    return Fail(d->diags, "08001", "Invalid connection string: " + error);
  // DBQ wins over DSN: the data source is looked up only when DBQ is absent or empty, so
  // "DSN=x;DBQ=a.mdb" opens a.mdb.
  std::string dbq = attrs.count("DBQ") ? attrs["DBQ"] : "";
  if (dbq.empty() && attrs.count("DSN")) {
    dbq = DataSourceDbq(attrs["DSN"]);
    if (dbq.empty())
      return Fail(d->diags, "08001",
                  "The data source '" + attrs["DSN"] + "' names no database file (DBQ)");
  }
  if (dbq.empty())
    return Fail(d->diags, "08001", "No database file named: the connection string has no DBQ");
  std::string path;
  if (!MapDatabasePath(dbq, path, error))
    return Fail(d->diags, "08001", "Could not find file '" + dbq + "': " + error);
  // A fresh Database drops whatever an earlier connection on this handle left behind. The
  // autocommit setting is copied over so that one made with SQLSetConnectAttr before connecting
  // takes effect.
  d->db = Database();
  d->db.autocommit = d->autocommit;
  // Only DriverError is reported here; any other exception, such as bad_alloc, goes on to the
  // entry guard, which records it as HY001 or HY000.
  try {
    OpenDatabase(d->db, path, dbq, attrs.count("PWD") ? attrs["PWD"] : "");
  } catch (const DriverError &e) {
    return Fail(d->diags, e);
  }
  // A failure from here on (no memory for a message) is a failed connect:
  // the application, told so, never disconnects.
  try {
    // The completed string names the file as the application gave it, not the mapped path. The
    // driver name falls back to the default when the input had none.
    std::string completed =
        "DBQ=" + QuoteConnectionValue(dbq) + ";DRIVER={" +
        (attrs.count("DRIVER") ? attrs["DRIVER"] : std::string("Microsoft Access Driver (*.mdb)")) +
        "};";
    d->connectionString = completed;
    SQLRETURN result = SQL_SUCCESS;
    // A notice OpenDatabase left for the application becomes warning 01000, and the call still
    // succeeds.
    if (!d->db.notice.empty()) {
      AddDiag(d->diags, "01000", d->db.notice);
      result = SQL_SUCCESS_WITH_INFO;
    }
    // CopyOut stores the full length even when it cuts the text. Example: a 40-byte completed
    // string with outCapacity 16 leaves 15 bytes plus a terminator, sets *outLength to 40 and
    // returns SQL_SUCCESS_WITH_INFO with 01004.
    if (out && !CopyOut(completed, out, outCapacity, outLength)) {
      AddDiag(d->diags, "01004", "String data, right truncated (completed connection string)");
      result = SQL_SUCCESS_WITH_INFO;
    } else if (outLength) {
      *outLength = (SQLSMALLINT)completed.size();
    }
    // Set last, so any exception thrown above leaves the connection unconnected and the catch
    // below closes the file.
    d->connected = true;
    return result;
  } catch (...) {
    // The file is closed before the exception goes on to the entry guard, since the application
    // will never call SQLDisconnect for a connect that failed.
    CloseDatabase(d->db);
    throw;
  }
}

// The diagnostics of a handle of the given type, or nullptr.
DiagList *DiagsOf(SQLSMALLINT type, SQLHANDLE h) {
  // The returned list is read without taking the connection's lock and without clearing it. The
  // diagnostic functions depend on this: they must read the records of the previous call, not wipe
  // them.
  switch (type) {
    case SQL_HANDLE_ENV:
      if (EnvHandle *e = AsEnv(h)) return &e->diags;
      break;
    case SQL_HANDLE_DBC:
      if (DbcHandle *d = AsDbc(h)) return &d->diags;
      break;
    case SQL_HANDLE_STMT:
      if (StmtHandle *s = AsStmt(h)) return &s->diags;
      break;
  }
  return nullptr;
}

// Ends the manual-commit transaction, if one is open, closing every
// cursor of the connection first (SQL_CB_CLOSE). A transaction that a
// failure rolled back is never reported committed: what ran after the
// failure is rolled back with it and a commit fails with 25S03.
SQLRETURN FinishTransaction(DbcHandle *d, SQLSMALLINT completion) {
  Database &db = d->db;
  if (!db.db) return SQL_SUCCESS;
  // sqlite3_get_autocommit returns zero while a transaction is open.
  const bool open = !sqlite3_get_autocommit(db.db);
  // Either flag means lost. Example: transactionBegun is true, a statement fails with an error
  // that makes SQLite roll back on its own, and get_autocommit now returns nonzero, so open is
  // false and lost is true.
  const bool lost = db.transactionLost || (db.transactionBegun && !open);
  // Cleared at once so that a lost transaction is reported by one call only.
  db.transactionLost = false;
  if (!open && !lost) return SQL_SUCCESS;
  // Cursors are closed before the commit or rollback, as the SQL_CB_CLOSE answers in the info
  // table promise.
  for (StmtHandle *s : d->stmts) CloseCursor(s);
  // A lost transaction is always rolled back, even when a commit was asked for.
  const char *sql = completion == SQL_ROLLBACK || lost ? "ROLLBACK" : "COMMIT";
  // When SQLite has already left the transaction, nothing is run and the rest of this function
  // only tidies up.
  int rc = open ? sqlite3_exec(db.db, sql, nullptr, nullptr, nullptr) : SQLITE_OK;
  if (rc != SQLITE_OK) {
    // ThrowSqliteError is used only to word the error the way the rest of the driver does; the
    // exception is caught at once.
    try {
      ThrowSqliteError(db, rc);
    } catch (const DriverError &e) {
      db.transactionLost = false;  // this error says so already
      return Fail(d->diags, e);
    }
  }
  db.transactionBegun = false;
  // A table made or dropped in what was rolled back is gone or back again.
  if (completion == SQL_ROLLBACK || lost) {
    try {
      if (!db.jetSource) LoadCatalog(db);
    } catch (const DriverError &e) {
      return Fail(d->diags, e);
    }
  }
  // The rollback has already happened; a commit is then reported as failed with 25S03, while a
  // requested rollback succeeds.
  if (lost && completion != SQL_ROLLBACK)
    return Fail(d->diags, "25S03",
                "Transaction is rolled back: a statement of it failed with an error that rolled "
                "back the whole transaction, so nothing of it was committed");
  return SQL_SUCCESS;
}

// Connection attributes: autocommit is real (manual commit through
// SQLEndTran); timeouts and tracing are accepted and mean nothing for a
// local file; the rest is HY092.
SQLRETURN SetConnectAttr(DbcHandle *d, SQLINTEGER attr, SQLPOINTER value) {
  // ODBC passes integer attributes in the pointer argument itself, so the value is the pointer's
  // bits.
  SQLULEN v = (SQLULEN)value;
  switch (attr) {
    case SQL_ATTR_AUTOCOMMIT:
      // Turning autocommit on from off while connected commits first. If that commit fails, the
      // attribute stays off and the error is returned.
      if (v == SQL_AUTOCOMMIT_ON && !d->db.autocommit && d->connected) {
        // Switching back on commits what is open, as ODBC prescribes.
        SQLRETURN rc = FinishTransaction(d, SQL_COMMIT);
        if (rc != SQL_SUCCESS) return rc;
      }
      // Stored on the connection as well as the Database, so the setting survives a reconnect;
      // Connect copies it again.
      d->autocommit = v == SQL_AUTOCOMMIT_ON;
      d->db.autocommit = d->autocommit;
      return SQL_SUCCESS;
    case SQL_ATTR_LOGIN_TIMEOUT:
      d->loginTimeout = (SQLUINTEGER)v;
      return SQL_SUCCESS;
    case SQL_ATTR_ACCESS_MODE:
      d->accessMode = (SQLUINTEGER)v;
      return SQL_SUCCESS;
    case SQL_ATTR_CONNECTION_TIMEOUT:
    case SQL_ATTR_QUIET_MODE:
    case SQL_ATTR_PACKET_SIZE:
    case SQL_ATTR_TRACE:
    case SQL_ATTR_TRACEFILE:
    case SQL_ATTR_ODBC_CURSORS:
    case SQL_ATTR_TXN_ISOLATION:
    case SQL_ATTR_ASYNC_ENABLE:
      // Accepted and dropped: GetConnectAttr reports fixed values for the timeout, isolation and
      // async attributes.
      return SQL_SUCCESS;  // nothing for a local file to do
    case SQL_ATTR_CURRENT_CATALOG:
      return Fail(d->diags, "HYC00", "Optional feature not implemented: the catalog is the file");
    default:
      return Fail(d->diags, "HY092", "Invalid attribute/option identifier " + std::to_string(attr));
  }
}

SQLRETURN GetConnectAttr(DbcHandle *d, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER capacity,
                         SQLINTEGER *length) {
  SQLUINTEGER n;
  switch (attr) {
    case SQL_ATTR_AUTOCOMMIT:
      n = d->autocommit ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
      break;
    case SQL_ATTR_LOGIN_TIMEOUT:
      n = d->loginTimeout;
      break;
    case SQL_ATTR_ACCESS_MODE:
      n = d->accessMode;
      break;
    case SQL_ATTR_CONNECTION_DEAD:
      // Derived from the connected flag alone.
      n = d->connected ? SQL_CD_FALSE : SQL_CD_TRUE;
      break;
    case SQL_ATTR_TXN_ISOLATION:
      n = SQL_TXN_SERIALIZABLE;
      break;
    case SQL_ATTR_CONNECTION_TIMEOUT:
    case SQL_ATTR_ASYNC_ENABLE:
      n = 0;
      break;
    case SQL_ATTR_CURRENT_CATALOG: {
      SQLSMALLINT len;
      // The catalog is the file's shown path, copied as text with a terminator; the length comes
      // back even when the text is cut.
      bool whole = CopyOut(d->db.shownPath, (SQLCHAR *)value, capacity, &len);
      if (length) *length = len;
      if (!whole) {
        AddDiag(d->diags, "01004", "String data, right truncated");
        return SQL_SUCCESS_WITH_INFO;
      }
      return SQL_SUCCESS;
    }
    default:
      return Fail(d->diags, "HY092", "Invalid attribute/option identifier " + std::to_string(attr));
  }
  // Numeric attributes are always written as 32 bits, whatever capacity says.
  if (value) *(SQLUINTEGER *)value = n;
  if (length) *length = sizeof n;
  return SQL_SUCCESS;
}

// Commits or rolls back the open transaction, closing every cursor of the
// connection first (SQL_CB_CLOSE).
SQLRETURN EndTran(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT completion) {
  // Asked of an environment, it succeeds without touching any connection's transaction.
  if (type == SQL_HANDLE_ENV) return OnEnv(h, [](EnvHandle *) -> SQLRETURN { return SQL_SUCCESS; });
  return OnDbc(h, [&](DbcHandle *d) -> SQLRETURN {
    if (!d->connected) return Fail(d->diags, "08003", "Connection not open");
    return FinishTransaction(d, completion);
  });
}

// Record `record` (1-based) of a handle's diagnostics; SQL_NO_DATA past the
// last one.
SQLRETURN GetDiagRec(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT record, SQLCHAR *state,
                     SQLINTEGER *native, SQLCHAR *message, SQLSMALLINT capacity,
                     SQLSMALLINT *length) {
  DiagList *diags = DiagsOf(type, h);
  if (!diags) return SQL_INVALID_HANDLE;
  // A record number below 1 fails without adding a record, which would change the list being read.
  if (record < 1) return SQL_ERROR;
  if ((size_t)record > diags->records.size()) return SQL_NO_DATA;
  const DiagRecord &r = diags->records[(size_t)record - 1];
  // Six bytes are the five-character SQLSTATE and its terminator, so sqlstate must hold exactly
  // five characters.
  if (state) memcpy(state, r.sqlstate.c_str(), 6);
  if (native) *native = r.native;
  // A cut message only changes the return code; no 01004 record is added to the list being read.
  return CopyOut(r.message, message, capacity, length) ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
}

}  // namespace

void DropStatement(StmtHandle *s) {
  // The cursor is closed before the statement leaves its connection's list and is deleted.
  CloseCursor(s);
  auto &list = s->dbc->stmts;
  list.erase(std::remove(list.begin(), list.end(), s), list.end());
  // Cleared before delete so that the handle no longer passes AsStmt's magic check.
  s->magic = 0;
  delete s;
}

ODBC_EXPORT SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE *output) {
  switch (type) {
    case SQL_HANDLE_ENV:
      return AllocEnv(output);
    case SQL_HANDLE_DBC:
      return AllocDbc(input, output);
    case SQL_HANDLE_STMT:
      return AllocStmt(input, output);
    default:
      // Without a valid handle type there is nowhere to record a diagnostic.
      return SQL_ERROR;
  }
}

// The ODBC 2 allocation and free calls share the same helpers as SQLAllocHandle and SQLFreeHandle.
ODBC_EXPORT SQLRETURN SQL_API SQLAllocEnv(SQLHENV *env) { return AllocEnv((SQLHANDLE *)env); }
ODBC_EXPORT SQLRETURN SQL_API SQLAllocConnect(SQLHENV env, SQLHDBC *dbc) {
  return AllocDbc(env, (SQLHANDLE *)dbc);
}
ODBC_EXPORT SQLRETURN SQL_API SQLAllocStmt(SQLHDBC dbc, SQLHSTMT *stmt) {
  return AllocStmt(dbc, (SQLHANDLE *)stmt);
}

ODBC_EXPORT SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE h) {
  switch (type) {
    case SQL_HANDLE_ENV:
      return FreeEnv(h);
    case SQL_HANDLE_DBC:
      return FreeDbc(h);
    case SQL_HANDLE_STMT:
      // OnStmt locks the connection's mutex, not one owned by the statement, so freeing the
      // statement inside the lambda is allowed as long as nothing throws afterwards.
      return OnStmt(h, [](StmtHandle *s) -> SQLRETURN {
        DropStatement(s);
        return SQL_SUCCESS;
      });
    default:
      return SQL_ERROR;
  }
}

ODBC_EXPORT SQLRETURN SQL_API SQLFreeEnv(SQLHENV env) { return FreeEnv(env); }
ODBC_EXPORT SQLRETURN SQL_API SQLFreeConnect(SQLHDBC dbc) { return FreeDbc(dbc); }

ODBC_EXPORT SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV env, SQLINTEGER attr, SQLPOINTER value,
                                            SQLINTEGER) {
  return OnEnv(env, [&](EnvHandle *e) -> SQLRETURN {
    switch (attr) {
      case SQL_ATTR_ODBC_VERSION:
        // Stored as given. The catalog functions compare it with SQL_OV_ODBC3 to choose between
        // ODBC 2 and ODBC 3 date type codes.
        e->odbcVersion = (SQLINTEGER)(SQLLEN)value;
        return SQL_SUCCESS;
      case SQL_ATTR_OUTPUT_NTS:
      case SQL_ATTR_CONNECTION_POOLING:
      case SQL_ATTR_CP_MATCH:
        // Accepted with no effect; SQLGetEnvAttr reports fixed answers for output NTS and
        // connection pooling.
        return SQL_SUCCESS;
      default:
        return Fail(e->diags, "HY092",
                    "Invalid attribute/option identifier " + std::to_string(attr));
    }
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV env, SQLINTEGER attr, SQLPOINTER value,
                                            SQLINTEGER, SQLINTEGER *length) {
  return OnEnv(env, [&](EnvHandle *e) -> SQLRETURN {
    SQLINTEGER n;
    switch (attr) {
      case SQL_ATTR_ODBC_VERSION:
        n = e->odbcVersion;
        break;
      case SQL_ATTR_OUTPUT_NTS:
        n = SQL_TRUE;
        break;
      case SQL_ATTR_CONNECTION_POOLING:
        n = SQL_CP_OFF;
        break;
      default:
        return Fail(e->diags, "HY092",
                    "Invalid attribute/option identifier " + std::to_string(attr));
    }
    if (value) *(SQLINTEGER *)value = n;
    if (length) *length = sizeof n;
    return SQL_SUCCESS;
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLDriverConnect(SQLHDBC dbc, SQLHWND, SQLCHAR *in,
                                               SQLSMALLINT inLength, SQLCHAR *out,
                                               SQLSMALLINT outCapacity, SQLSMALLINT *outLength,
                                               SQLUSMALLINT) {
  return OnDbc(dbc, [&](DbcHandle *d) -> SQLRETURN {
    return Connect(d, InputText(in, inLength), out, outCapacity, outLength);
  });
}

// A data source from odbc.ini: its DBQ names the file. The password is the
// database password of a protected Access file; the user name means nothing
// to a local file and is ignored.
ODBC_EXPORT SQLRETURN SQL_API SQLConnect(SQLHDBC dbc, SQLCHAR *dsn, SQLSMALLINT dsnLength,
                                         SQLCHAR *, SQLSMALLINT, SQLCHAR *password,
                                         SQLSMALLINT passwordLength) {
  return OnDbc(dbc, [&](DbcHandle *d) -> SQLRETURN {
    // SQLConnect builds a connection string from its arguments, with the values quoted, so the
    // data source's DBQ is looked up by the same code as SQLDriverConnect. There is no buffer for
    // a completed string.
    std::string text = "DSN=" + QuoteConnectionValue(InputText(dsn, dsnLength));
    std::string pwd = InputText(password, passwordLength);
    // An empty password is left out rather than passed as an empty PWD.
    if (!pwd.empty()) text += ";PWD=" + QuoteConnectionValue(pwd);
    return Connect(d, text, nullptr, 0, nullptr);
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLDisconnect(SQLHDBC dbc) {
  return OnDbc(dbc, [](DbcHandle *d) -> SQLRETURN { return Disconnect(d); });
}

ODBC_EXPORT SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC dbc, SQLINTEGER attr, SQLPOINTER value,
                                                SQLINTEGER) {
  return OnDbc(dbc, [&](DbcHandle *d) -> SQLRETURN { return SetConnectAttr(d, attr, value); });
}

ODBC_EXPORT SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC dbc, SQLINTEGER attr, SQLPOINTER value,
                                                SQLINTEGER capacity, SQLINTEGER *length) {
  return OnDbc(dbc, [&](DbcHandle *d) -> SQLRETURN {
    return GetConnectAttr(d, attr, value, capacity, length);
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLSetConnectOption(SQLHDBC dbc, SQLUSMALLINT option, SQLULEN value) {
  return OnDbc(
      dbc, [&](DbcHandle *d) -> SQLRETURN { return SetConnectAttr(d, option, (SQLPOINTER)value); });
}

ODBC_EXPORT SQLRETURN SQL_API SQLGetConnectOption(SQLHDBC dbc, SQLUSMALLINT option,
                                                  SQLPOINTER value) {
  return OnDbc(dbc, [&](DbcHandle *d) -> SQLRETURN {
    // The ODBC 2 call has no buffer length, so 256 bytes is assumed; a catalog path longer than
    // 255 characters is cut with 01004.
    return GetConnectAttr(d, option, value, 256, nullptr);
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLEndTran(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT completion) {
  return EndTran(type, h, completion);
}

ODBC_EXPORT SQLRETURN SQL_API SQLTransact(SQLHENV env, SQLHDBC dbc, SQLUSMALLINT completion) {
  // A non-null connection handle takes precedence over the environment.
  if (dbc) return EndTran(SQL_HANDLE_DBC, dbc, (SQLSMALLINT)completion);
  return EndTran(SQL_HANDLE_ENV, env, (SQLSMALLINT)completion);
}

ODBC_EXPORT SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT record,
                                            SQLCHAR *state, SQLINTEGER *native, SQLCHAR *message,
                                            SQLSMALLINT capacity, SQLSMALLINT *length) {
  // The diagnostic calls run without OnEnv, OnDbc or OnStmt so that the records of the previous
  // call are not cleared first; an exception here yields a bare SQL_ERROR.
  return Guarded(nullptr, [&]() -> SQLRETURN {
    return GetDiagRec(type, h, record, state, native, message, capacity, length);
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT record,
                                              SQLSMALLINT field, SQLPOINTER value,
                                              SQLSMALLINT capacity, SQLSMALLINT *length) {
  return Guarded(nullptr, [&]() -> SQLRETURN {
    DiagList *diags = DiagsOf(type, h);
    if (!diags) return SQL_INVALID_HANDLE;
    // Record 0 means the header fields, which describe the whole list rather than one record.
    if (record == 0) {
      switch (field) {
        case SQL_DIAG_NUMBER:
          if (value) *(SQLINTEGER *)value = (SQLINTEGER)diags->records.size();
          return SQL_SUCCESS;
        case SQL_DIAG_RETURNCODE:
          if (value) *(SQLRETURN *)value = diags->returnCode;
          return SQL_SUCCESS;
        case SQL_DIAG_ROW_COUNT:
          // Only a statement has a row count; AsStmt cannot return null here, because DiagsOf has
          // already checked the handle as a statement.
          if (type != SQL_HANDLE_STMT) return SQL_ERROR;
          if (value) *(SQLLEN *)value = (SQLLEN)AsStmt(h)->rowCount;
          return SQL_SUCCESS;
        case SQL_DIAG_CURSOR_ROW_COUNT:
          // -1 says the number of rows in the cursor is not known.
          if (value) *(SQLLEN *)value = -1;
          return SQL_SUCCESS;
        default:
          return SQL_ERROR;
      }
    }
    if (record < 0) return SQL_ERROR;
    if ((size_t)record > diags->records.size()) return SQL_NO_DATA;
    const DiagRecord &r = diags->records[(size_t)record - 1];
    std::string text;
    switch (field) {
      case SQL_DIAG_SQLSTATE:
        text = r.sqlstate;
        break;
      case SQL_DIAG_MESSAGE_TEXT:
        text = r.message;
        break;
      case SQL_DIAG_CLASS_ORIGIN:
      case SQL_DIAG_SUBCLASS_ORIGIN:
        // rfind with a position of 0 tests for a prefix: "IM" states are ODBC's own, and all
        // others are reported as ISO 9075.
        text = r.sqlstate.rfind("IM", 0) == 0 ? "ODBC 3.0" : "ISO 9075";
        break;
      case SQL_DIAG_SERVER_NAME:
      case SQL_DIAG_CONNECTION_NAME:
        text = "";
        break;
      case SQL_DIAG_NATIVE:
        if (value) *(SQLINTEGER *)value = r.native;
        return SQL_SUCCESS;
      case SQL_DIAG_ROW_NUMBER:
      case SQL_DIAG_COLUMN_NUMBER:
        // No record is tied to a row or column, so both fields report SQL_NO_ROW_NUMBER.
        if (value) *(SQLLEN *)value = SQL_NO_ROW_NUMBER;
        return SQL_SUCCESS;
      default:
        return SQL_ERROR;
    }
    // Text fields go through CopyOut; a cut value only changes the return code.
    return CopyOut(text, (SQLCHAR *)value, capacity, length) ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLError(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, SQLCHAR *state,
                                       SQLINTEGER *native, SQLCHAR *message, SQLSMALLINT capacity,
                                       SQLSMALLINT *length) {
  return Guarded(nullptr, [&]() -> SQLRETURN {
    // The most specific non-null handle is the one read: statement, then connection, then
    // environment.
    DiagList *diags = stmt  ? DiagsOf(SQL_HANDLE_STMT, stmt)
                      : dbc ? DiagsOf(SQL_HANDLE_DBC, dbc)
                            : DiagsOf(SQL_HANDLE_ENV, env);
    if (!diags) return SQL_INVALID_HANDLE;
    // nextForSqlError carries over between calls, so each SQLError returns the next record once.
    // Past the last record, the state is "00000" and the result SQL_NO_DATA.
    if (diags->nextForSqlError >= diags->records.size()) {
      if (state) memcpy(state, "00000", 6);
      return SQL_NO_DATA;
    }
    const DiagRecord &r = diags->records[diags->nextForSqlError++];
    if (state) memcpy(state, r.sqlstate.c_str(), 6);
    if (native) *native = r.native;
    return CopyOut(r.message, message, capacity, length) ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
  });
}

// Answers from the table of FindInfo: text cut with 01004 when the buffer
// is short, numbers of the size the information type has.
ODBC_EXPORT SQLRETURN SQL_API SQLGetInfo(SQLHDBC dbc, SQLUSMALLINT type, SQLPOINTER value,
                                         SQLSMALLINT capacity, SQLSMALLINT *length) {
  return OnDbc(dbc, [&](DbcHandle *d) -> SQLRETURN {
    const InfoAnswer *answer = FindInfo(type);
    if (!answer)
      return Fail(d->diags, "HY096", "Information type out of range: " + std::to_string(type));
    // Holds the answer of a Text row; the connection-dependent kinds below replace it.
    std::string text = answer->text ? answer->text : "";
    switch (answer->kind) {
      case InfoKind::Short:
        // A Short row's value is narrowed to 16 bits here, so a null value buffer still gets its
        // length.
        if (value) *(SQLUSMALLINT *)value = (SQLUSMALLINT)answer->number;
        if (length) *length = sizeof(SQLUSMALLINT);
        return SQL_SUCCESS;
      case InfoKind::Int:
        if (value) *(SQLUINTEGER *)value = answer->number;
        if (length) *length = sizeof(SQLUINTEGER);
        return SQL_SUCCESS;
      case InfoKind::DatabaseName:
        // The file's name as the connection shows it, taken from the connection rather than from
        // the table.
        text = d->db.shownPath;
        break;
      case InfoKind::DataSourceReadOnly:
        text = d->db.readOnly ? "Y" : "N";
        break;
      case InfoKind::Text:
        break;
    }
    // Text answers, whether from the table or from the connection, are cut with 01004 when the
    // buffer is short.
    if (!CopyOut(text, (SQLCHAR *)value, capacity, length)) {
      AddDiag(d->diags, "01004", "String data, right truncated");
      return SQL_SUCCESS_WITH_INFO;
    }
    return SQL_SUCCESS;
  });
}
