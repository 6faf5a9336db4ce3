// Reading a Jet file through libmdb. This runs only in the reader program
// (tallix-jet-reader), never inside the host of the driver: libmdb trusts
// what it reads, and a damaged file may make it crash or loop.
#ifndef TALLIX_DRIVER_SRC_JET_JET_READER_H
#define TALLIX_DRIVER_SRC_JET_JET_READER_H
#include <string>

// Reads every user table of the Jet file at path into the new, empty SQLite
// file temp, in the driver's shape (catalog tallix_columns, Windows-1252
// text). Returns the report the driver reads: "OK <why the file cannot be
// converted, or nothing>" or "ERR <SQLSTATE> <message>". Every failure,
// a damaged catalogue included, is reported as 08001 naming shownPath.
std::string ReadJetFile(const std::string &path, const std::string &shownPath,
                        const std::string &temp);

#endif
