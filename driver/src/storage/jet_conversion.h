// Genuine Access files (Jet 3 and Jet 4), read through libmdb.
#ifndef TALLIX_DRIVER_SRC_STORAGE_JET_CONVERSION_H
#define TALLIX_DRIVER_SRC_STORAGE_JET_CONVERSION_H
#include "storage/storage.h"

// Reads every user table of the Jet file at d.path into a new in-memory
// database of the driver's shape (d.db, d.tables) and sets d.jetSource.
// Text is converted to Windows-1252. libmdb runs in the reader program
// (jet_reader.h) beside the driver's module, which is given a time scaled
// with the file's size, so a damaged file that makes it crash or loop fails
// the connection instead. For a file with a database password, password
// (Windows-1252) must equal it; otherwise throws DriverError HY000 "Not a
// valid password.". A protected file is read but
// never converted. Throws DriverError 08001 naming the file when it cannot
// be read.
void ImportJetFile(Database &d, const std::string &password);

// Turns the Jet file at d.path into a file of the driver's format holding
// the imported contents: the original is kept beside it as
// "<name>.access-original" (or ".access-original-N" when that exists), the
// new file is written under "<name>.converting" in the same folder (open to
// its owner alone until then), given the original's permissions and renamed
// over the original; d is then reopened on it. On any failure the original
// stays as it was and DriverError HY000 explains. Safe against a second
// process converting the same file at the same time.
void ConvertJetFile(Database &d);

#endif
