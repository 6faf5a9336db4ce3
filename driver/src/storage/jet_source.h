// A genuine Access file (Jet 3 or Jet 4) as a connection's database: its
// tables served in place through the Jet reader (jet/), and converted into
// the driver's own format at the first write that changes something.
#ifndef TALLIX_DRIVER_SRC_STORAGE_JET_SOURCE_H
#define TALLIX_DRIVER_SRC_STORAGE_JET_SOURCE_H
#include "storage/storage.h"

// Opens the Jet file at d.path for d: reads its header and catalogue (the
// user tables' definitions and field properties), nothing more, and makes
// d.db an in-memory database whose tables are the file's, read where they
// lie (jet/jet_vtab.h), with the driver's catalog describing them; sets
// d.jetSource and d.jet. For a file with a database password, password
// (Windows-1252) must equal it, letter case counting; otherwise throws
// DriverError HY000 "Not a valid password.". Throws DriverError 08001 naming
// the file when it cannot be read or its catalogue is damaged.
void OpenJetSource(Database &d, const std::string &password);

// Replaces the served tables of d (a Jet source) by an in-memory copy in
// the driver's shape, rows, keys and rules included, on which a write can
// be tried and which ConvertJetFile writes out. Sets d.jetUnconvertible when
// the copy cannot stand for the file (text Windows-1252 cannot hold, a
// database password). Does nothing when the copy is made already. Throws
// DriverError HY000 naming the file and page where the file is damaged.
void CopyJetSource(Database &d);

// Turns the Jet file at d.path into a file of the driver's format holding
// the copy (CopyJetSource): the original is kept beside it as
// "<name>.access-original" (or ".access-original-N" when that exists), the
// new file is written under "<name>.converting" in the same folder (open to
// its owner alone until then), given the original's permissions and renamed
// over the original; d is then reopened on it. On any failure the original
// stays as it was and DriverError HY000 explains. Safe against a second
// process converting the same file at the same time.
void ConvertJetFile(Database &d);

#endif
