#include "common/type_facts.h"

#include <sqlext.h>

namespace {

constexpr long kLongValue = 1073741823;  // the size of a Memo or OLE object

// Display sizes are the longest text ColumnText gives: a sign and the digits
// for whole numbers, "%.7g"/"%.15g" with an exponent for reals, the Currency
// minimum with four decimals, a hexadecimal digit pair per byte.
const TypeFacts kFacts[] = {
    // type, name, SQL type, C type, size, sized by field, transfer, display,
    // prefix, suffix, create params, searchable, nullable, digits, radix,
    // unsigned, auto unique, fixed scale
    {AccessType::Counter, "COUNTER", SQL_INTEGER, SQL_C_SLONG, 10, false, 4, 11, nullptr, nullptr,
     nullptr, SQL_SEARCHABLE, SQL_NULLABLE, 0, 10, SQL_FALSE, true, false},
    {AccessType::Text, "VARCHAR", SQL_VARCHAR, SQL_C_CHAR, 255, true, kNone, 255, "'", "'",
     "max length", SQL_SEARCHABLE, SQL_NULLABLE, kNone, kNone, kNone, false, false},
    {AccessType::Memo, "LONGCHAR", SQL_LONGVARCHAR, SQL_C_CHAR, kLongValue, false, kNone,
     kLongValue, "'", "'", nullptr, SQL_LIKE_ONLY, SQL_NULLABLE, kNone, kNone, kNone, false, false},
    {AccessType::Byte, "BYTE", SQL_TINYINT, SQL_C_UTINYINT, 3, false, 1, 3, nullptr, nullptr,
     nullptr, SQL_SEARCHABLE, SQL_NULLABLE, 0, 10, SQL_TRUE, false, false},
    {AccessType::Integer, "SMALLINT", SQL_SMALLINT, SQL_C_SSHORT, 5, false, 2, 6, nullptr, nullptr,
     nullptr, SQL_SEARCHABLE, SQL_NULLABLE, 0, 10, SQL_FALSE, false, false},
    {AccessType::Long, "INTEGER", SQL_INTEGER, SQL_C_SLONG, 10, false, 4, 11, nullptr, nullptr,
     nullptr, SQL_SEARCHABLE, SQL_NULLABLE, 0, 10, SQL_FALSE, false, false},
    {AccessType::Single, "REAL", SQL_REAL, SQL_C_FLOAT, 7, false, 4, 14, nullptr, nullptr, nullptr,
     SQL_SEARCHABLE, SQL_NULLABLE, kNone, 10, SQL_FALSE, false, false},
    {AccessType::Double, "DOUBLE", SQL_DOUBLE, SQL_C_DOUBLE, 15, false, 8, 22, nullptr, nullptr,
     nullptr, SQL_SEARCHABLE, SQL_NULLABLE, kNone, 10, SQL_FALSE, false, false},
    {AccessType::Currency, "CURRENCY", SQL_NUMERIC, SQL_C_CHAR, 19, false, 21, 21, nullptr, nullptr,
     nullptr, SQL_SEARCHABLE, SQL_NULLABLE, 4, 10, SQL_FALSE, false, true},
    {AccessType::DateTime, "DATETIME", SQL_TYPE_TIMESTAMP, SQL_C_TIMESTAMP, 19, false, 16, 19, "#",
     "#", nullptr, SQL_SEARCHABLE, SQL_NULLABLE, 0, kNone, kNone, false, false},
    {AccessType::YesNo, "BIT", SQL_BIT, SQL_C_BIT, 1, false, 1, 1, nullptr, nullptr, nullptr,
     SQL_SEARCHABLE, SQL_NO_NULLS, 0, kNone, SQL_FALSE, false, false},
    {AccessType::Binary, "LONGBINARY", SQL_LONGVARBINARY, SQL_C_BINARY, kLongValue, false, kNone,
     kLongValue, nullptr, nullptr, nullptr, SQL_LIKE_ONLY, SQL_NULLABLE, kNone, kNone, kNone, false,
     false},
};

}  // namespace

const TypeFacts &FactsOf(AccessType type) {
  for (const TypeFacts &f : kFacts)
    if (f.type == type) return f;
  return kFacts[1];  // unreachable: every type has a row
}

const TypeFacts *AllTypeFacts(size_t *count) {
  *count = sizeof kFacts / sizeof kFacts[0];
  return kFacts;
}
