// The connection string that names a snippet database file to the Access
// driver. Portable: the driver's tools and benchmark connect with the same
// string as the program.
#ifndef TALLIX_DATA_CONNECTION_STRING_H
#define TALLIX_DATA_CONNECTION_STRING_H

#include <string>

// "DBQ=" + path + ";DRIVER={Microsoft Access Driver (*.mdb)}", then
// ";PWD=" + password when a database password is given. A value that holds
// ";", "{" or "}" is written as an ODBC braced value, {...} with each "}"
// doubled, so that a file name or password cannot add or end attributes;
// every other value goes in unchanged ("=" needs no braces: a value runs to
// the next ";"). Blanks at either end of an unbraced value are the driver's
// to trim, as Windows trims them from a file name.
std::string MakeConnectionString(const std::string &path, const std::string &password = "");

#endif
