// The snippet table and the making of database files through the driver.
#ifndef TALLIX_DRIVER_TOOLS_SNIPPET_DB_H
#define TALLIX_DRIVER_TOOLS_SNIPPET_DB_H

#include "odbc_client.h"

#include <cstddef>
#include <functional>
#include <string>

// The statement that makes the empty `Table1` of every snippet database.
// Text columns hold what the program's results list shows (255 characters),
// the body is long text.
extern const char *const kCreateSnippetTable;

// The empty Access 2000 database (Jet 4) new snippet databases start from,
// as the engine made it.
extern const unsigned char kEmptyJet4[];
extern const size_t kEmptyJet4Size;

// What a database file is made as: a genuine Access 2000 file (Jet 4), as
// the program's template is, or the driver's own format (an empty file,
// which the driver takes as a new database of its own).
enum class DatabaseFormat { Access, Driver };

// Makes a database file at `path` in one step: the empty database of
// `format` under a temporary name beside it, the snippet table made in it
// through the driver, then `fill` on the open link, then a rename over
// `path`. On any failure the temporary file is removed, `path` is left as
// it was and `error` says why. `fill` returns false with its own error.
bool MakeDatabaseFile(const std::string &path,
                      const std::function<bool(OdbcLink &, std::string *)> &fill,
                      std::string *error, DatabaseFormat format = DatabaseFormat::Access);

// An Access date literal as the program writes one: #mm/dd/yy hh:mm:ss#.
// Years 2000 to 2029 only, which the engine reads back from two digits.
std::string FormatDateLiteral(int year, int month, int day, int hour, int minute, int second);

#endif
