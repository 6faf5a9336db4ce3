// ODBC connection strings and the file paths they name.
#ifndef TALLIX_DRIVER_SRC_ODBC_CONNECTION_STRING_H
#define TALLIX_DRIVER_SRC_ODBC_CONNECTION_STRING_H
#include <map>
#include <string>

// Parses "KEY=value;KEY={value};..." into upper-case keys. A value in
// braces may hold ';' and '=', and "}}" inside it stands for '}'. Returns
// false (with a message) for a brace that is never closed.
bool ParseConnectionString(const std::string &text, std::map<std::string, std::string> &out,
                           std::string &error);

// Writes a value for a connection string: as is, or in braces when it holds
// ';', '{', '}' or leading/trailing blanks (spaces or tabs).
std::string QuoteConnectionValue(const std::string &value);

// Maps a DBQ path to a Linux path. "X:\dir\file" and "X:/dir/file" go
// through $WINEPREFIX/dosdevices/x: (default ~/.wine), as Wine does, with
// backslashes as slashes, "." and ".." resolved within the drive, names
// converted from Windows-1252 (the program's code page) to UTF-8 as Wine
// stores them, and each name matched without case (Windows-1252 letters)
// when no exact one exists. A Unix path is returned unchanged. Returns false for forms
// that have no Linux counterpart (UNC paths, a drive Wine does not map),
// with a message.
bool MapDatabasePath(const std::string &dbq, std::string &path, std::string &error);

#endif
