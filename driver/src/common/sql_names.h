// Names in generated SQL.
#ifndef TALLIX_DRIVER_SRC_COMMON_SQL_NAMES_H
#define TALLIX_DRIVER_SRC_COMMON_SQL_NAMES_H
#include <string>

// Quotes a name for generated SQL: "name" with embedded quotes doubled.
std::string QuoteName(const std::string &name);

// The name with its ASCII letters in lower case, as names are compared.
std::string Lower(const std::string &text);

#endif
