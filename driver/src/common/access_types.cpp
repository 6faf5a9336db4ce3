/*
 * Maps AccessType values to the names kept in the schema and back, and classifies types by numeric
 * kind and by SQLite storage class. It also turns a column's default into an SQL literal. Both
 * name lookups share the one table, so a row added there works in both directions.
 */
#include "common/access_types.h"

#include <cstdlib>
#include <strings.h>

#include "common/access_numbers.h"

namespace {
const struct {
  AccessType type;
  const char *name;
} kNames[] = {
    {AccessType::Counter, "COUNTER"},   {AccessType::Text, "TEXT"},
    {AccessType::Memo, "MEMO"},         {AccessType::Byte, "BYTE"},
    {AccessType::Integer, "SHORT"},     {AccessType::Long, "LONG"},
    {AccessType::Single, "SINGLE"},     {AccessType::Double, "DOUBLE"},
    {AccessType::Currency, "CURRENCY"}, {AccessType::DateTime, "DATETIME"},
    {AccessType::YesNo, "YESNO"},       {AccessType::Binary, "LONGBINARY"},
};
}  // namespace

const char *AccessTypeName(AccessType type) {
  for (const auto &n : kNames)
    if (n.type == type) return n.name;
  // Reached only for a value outside the enum, since every enumerator has a row in the table.
  return "TEXT";
}

bool AccessTypeFromName(const std::string &name, AccessType &type) {
  for (const auto &n : kNames)
    if (strcasecmp(n.name, name.c_str()) == 0) {
      type = n.type;
      return true;
    }
  return false;
}

bool IsNumericType(AccessType type) {
  switch (type) {
    case AccessType::Counter:
    case AccessType::Byte:
    case AccessType::Integer:
    case AccessType::Long:
    case AccessType::Single:
    case AccessType::Double:
    case AccessType::Currency:
    case AccessType::YesNo:
      return true;
    default:
      return false;
  }
}

const char *StorageClassOf(AccessType type) {
  switch (type) {
    case AccessType::Text:
    case AccessType::Memo:
    case AccessType::DateTime:
      return "TEXT";
    case AccessType::Single:
    case AccessType::Double:
      return "REAL";
    case AccessType::Currency:
      return "";
    case AccessType::Binary:
      return "BLOB";
    default:
      return "INTEGER";
  }
}

namespace {

// Whether text is a decimal number and nothing else, so that it may stand
// in generated SQL as it is.
bool IsPlainNumber(const std::string &text) {
  // The character filter refuses "inf", "nan" and hexadecimal before strtod, which would accept
  // them; strtod must then consume everything, so "1-2" fails.
  if (text.empty() || text.find_first_not_of("0123456789.-+eE") != std::string::npos) return false;
  char *end = nullptr;
  strtod(text.c_str(), &end);
  return *end == 0;
}

}  // namespace

std::string DefaultLiteral(const ColumnDef &c) {
  long long scaled;
  if (c.type == AccessType::Currency)
    return ParseCurrency(c.defaultNumber.data(), c.defaultNumber.size(), scaled) ==
                   CurrencyParse::Ok
               ? std::to_string(scaled)
               : "";
  return IsPlainNumber(c.defaultNumber) ? c.defaultNumber : "";
}
