#include "common/access_types.h"

#include <strings.h>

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
