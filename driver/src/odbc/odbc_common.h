// Helpers shared by the files that implement the ODBC entry points.
#ifndef TALLIX_DRIVER_SRC_ODBC_ODBC_COMMON_H
#define TALLIX_DRIVER_SRC_ODBC_ODBC_COMMON_H
#include <cstring>
#include <sql.h>
#include <sqlext.h>
#include <string>

#include "common/driver_error.h"
#include "common/type_facts.h"
#include "odbc/odbc_handles.h"

// Entry points keep C names and are the only symbols the module exports.
#define ODBC_EXPORT extern "C" __attribute__((visibility("default")))

inline EnvHandle *AsEnv(SQLHANDLE h) {
  auto *e = static_cast<EnvHandle *>(h);
  return e && e->magic == kEnvMagic ? e : nullptr;
}
inline DbcHandle *AsDbc(SQLHANDLE h) {
  auto *d = static_cast<DbcHandle *>(h);
  return d && d->magic == kDbcMagic ? d : nullptr;
}
inline StmtHandle *AsStmt(SQLHANDLE h) {
  auto *s = static_cast<StmtHandle *>(h);
  return s && s->magic == kStmtMagic ? s : nullptr;
}

// Records an error and returns SQL_ERROR.
inline SQLRETURN Fail(DiagList &diags, const char *state, const std::string &message) {
  AddDiag(diags, state, message);
  return SQL_ERROR;
}

inline SQLRETURN Fail(DiagList &diags, const DriverError &e) {
  AddDiag(diags, e.sqlstate, e.what());
  return SQL_ERROR;
}

// Copies text into an ODBC output buffer of capacity bytes with a
// terminator; stores the full length in *length. Returns false when it was
// cut (the caller reports 01004).
inline bool CopyOut(const std::string &text, SQLCHAR *buffer, SQLLEN capacity,
                    SQLSMALLINT *length) {
  if (length) *length = (SQLSMALLINT)text.size();
  if (!buffer || capacity <= 0) return text.empty();
  size_t n = text.size() < (size_t)capacity - 1 ? text.size() : (size_t)capacity - 1;
  memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return n == text.size();
}

inline std::string InputText(SQLCHAR *text, SQLINTEGER length) {
  if (!text) return "";
  if (length == SQL_NTS) return (const char *)text;
  if (length < 0) return "";
  return std::string((const char *)text, (size_t)length);
}

// The ODBC SQL type of a column of an Access type (FactsOf), dates as
// ODBC 2 names them for an ODBC 2 application.
SQLSMALLINT SqlTypeOf(AccessType t, bool odbc3);

// SQL_DESC_TYPE, SQL_DATA_TYPE: the SQL type, but SQL_DATETIME for dates
// in either ODBC version.
SQLSMALLINT VerboseTypeOf(AccessType t);

// Column size as ODBC defines it per type (characters for text).
SQLULEN ColumnSizeOf(const ResultColumn &c);

// Bytes a value fills in its default C type (BUFFER_LENGTH, octet length).
SQLLEN TransferLengthOf(const ResultColumn &c);

// Characters of the column's longest value as text.
SQLLEN DisplaySizeOf(const ResultColumn &c);

// The data source's name for a type, as SQLGetTypeInfo lists it.
const char *TypeNameOf(AccessType t);

// Makes st (prepared, not yet stepped) the statement's open cursor with
// those result columns, standing before its first row. On failure st is
// finalized and the error (as ThrowSqliteError words it for d) recorded.
SQLRETURN OpenCursor(StmtHandle *s, sqlite3_stmt *st, std::vector<ResultColumn> columns,
                     Database &d);

// Closes the statement's cursor, if any.
void CloseCursor(StmtHandle *s);

// Frees a statement and unlinks it from its connection.
void DropStatement(StmtHandle *s);

#endif
