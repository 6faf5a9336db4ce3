/*
 * Turns the exception currently being handled into a diagnostic record and SQL_ERROR, nesting a
 * second try so that a failure while recording cannot leave this noexcept function.
 */
#include "odbc/entry_guard.h"

#include <new>

SQLRETURN FailFromException(DiagList *diags) noexcept {
  if (!diags) return SQL_ERROR;
  try {
    try {
      // Rethrows the active exception so the handlers below can sort it by type.
      throw;
    } catch (const std::bad_alloc &) {
      AddDiag(*diags, "HY001", "Memory allocation error");
    } catch (const DriverError &e) {
      AddDiag(*diags, e.sqlstate, e.what());
    } catch (const std::exception &e) {
      AddDiag(*diags, "HY000", std::string("General error in the driver: ") + e.what());
    } catch (...) {
      AddDiag(*diags, "HY000", "General error in the driver");
    }
  } catch (const std::bad_alloc &) {
    // No memory for the record: try the shortest one, else say nothing.
    try {
      AddDiag(*diags, "HY001", "Memory allocation error");
    } catch (...) {
    }
  } catch (...) {
  }
  return SQL_ERROR;
}
