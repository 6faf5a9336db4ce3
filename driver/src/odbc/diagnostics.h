// ODBC diagnostic records kept on every handle.
#ifndef TALLIX_DRIVER_SRC_ODBC_DIAGNOSTICS_H
#define TALLIX_DRIVER_SRC_ODBC_DIAGNOSTICS_H
#include <string>
#include <vector>

struct DiagRecord {
  std::string sqlstate;
  std::string message;  // with the driver's "[Tallix][mdb driver]" prefix
  int native = 0;
};

struct DiagList {
  std::vector<DiagRecord> records;
  size_t nextForSqlError = 0;  // SQLError hands out each record once
  long long rowCount = 0;      // SQL_DIAG_ROW_COUNT
  short returnCode = 0;        // SQL_DIAG_RETURNCODE
};

// Empties the list; called on entry of every ODBC function, so the common
// case (nothing to clear) stays inline.
void ClearDiagsSlow(DiagList &list);
inline void ClearDiags(DiagList &list) {
  if (!list.records.empty() || list.nextForSqlError) ClearDiagsSlow(list);
}
void AddDiag(DiagList &list, const std::string &sqlstate, const std::string &message,
             int native = 0);

#endif
