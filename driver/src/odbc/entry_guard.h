// The one way into the driver: every exported entry point runs its work
// through these guards, so that no exception unwinds into the calling C
// (which would end the host program). A failed allocation becomes SQLSTATE
// HY001, a DriverError its own state, anything else HY000, each recorded on
// the handle the call was made on.
#ifndef TALLIX_DRIVER_SRC_ODBC_ENTRY_GUARD_H
#define TALLIX_DRIVER_SRC_ODBC_ENTRY_GUARD_H
#include <mutex>

#include "odbc/odbc_common.h"

// Records the exception being handled on diags (none when null) and returns
// SQL_ERROR. Called only from a catch block. When even the record cannot be
// made for want of memory, SQL_ERROR alone tells.
SQLRETURN FailFromException(DiagList *diags) noexcept;

// Returns body(), or FailFromException(diags) when it throws.
template <class Body>
SQLRETURN Guarded(DiagList *diags, Body &&body) noexcept {
  try {
    return body();
  } catch (...) {
    return FailFromException(diags);
  }
}

// Runs body(e) on a valid environment handle with its diagnostics cleared
// first; SQL_INVALID_HANDLE for anything else.
template <class Body>
SQLRETURN OnEnv(SQLHANDLE h, Body &&body) noexcept {
  EnvHandle *e = AsEnv(h);
  if (!e) return SQL_INVALID_HANDLE;
  return Guarded(&e->diags, [&] {
    ClearDiags(e->diags);
    return body(e);
  });
}

// Runs body(d) on a valid connection handle, one call at a time on the
// connection, its diagnostics cleared first; SQL_INVALID_HANDLE for
// anything else.
template <class Body>
SQLRETURN OnDbc(SQLHANDLE h, Body &&body) noexcept {
  DbcHandle *d = AsDbc(h);
  if (!d) return SQL_INVALID_HANDLE;
  return Guarded(&d->diags, [&] {
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    ClearDiags(d->diags);
    return body(d);
  });
}

// Runs body(s) on a valid statement handle, one call at a time on its
// connection, its diagnostics cleared first; SQL_INVALID_HANDLE for
// anything else. body may free the statement, if it throws nothing after.
template <class Body>
SQLRETURN OnStmt(SQLHANDLE h, Body &&body) noexcept {
  StmtHandle *s = AsStmt(h);
  if (!s) return SQL_INVALID_HANDLE;
  return Guarded(&s->diags, [&] {
    std::lock_guard<std::recursive_mutex> lock(s->dbc->mutex);
    ClearDiags(s->diags);
    return body(s);
  });
}

#endif
