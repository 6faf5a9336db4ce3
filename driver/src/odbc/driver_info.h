// What SQLGetInfo answers: one row per information type, each true of what
// the driver does (forward-only cursors, one table a statement, no ODBC
// escape functions, ...). The answers that depend on the connection (the
// file's name, whether it is read-only) are the connection's to give.
#ifndef TALLIX_DRIVER_SRC_ODBC_DRIVER_INFO_H
#define TALLIX_DRIVER_SRC_ODBC_DRIVER_INFO_H
#include <sql.h>
#include <sqlext.h>

enum class InfoKind {
  Text,               // text
  Short,              // SQLUSMALLINT
  Int,                // SQLUINTEGER (a bitmask or a number)
  DatabaseName,       // the connection's file, as it was named
  DataSourceReadOnly  // "Y" or "N": whether the connection's file is read-only
};

struct InfoAnswer {
  SQLUSMALLINT type;
  InfoKind kind;
  const char *text;    // for Text
  SQLUINTEGER number;  // for Short and Int
};

// The row of an information type, or nullptr for one the driver does not
// know (HY096).
const InfoAnswer *FindInfo(SQLUSMALLINT type);

#endif
