// The Access column types the driver keeps in its own schema, so that
// SQLDescribeCol answers honest types and values come back in Access form.
#ifndef TALLIX_DRIVER_SRC_COMMON_ACCESS_TYPES_H
#define TALLIX_DRIVER_SRC_COMMON_ACCESS_TYPES_H
#include <string>
#include <vector>

enum class AccessType {
  Counter,  // autonumber, assigned on insert
  Text,     // TEXT(n), n <= 255
  Memo,     // long text
  Byte,
  Integer,  // 16-bit
  Long,     // 32-bit
  Single,
  Double,
  Currency,
  DateTime,  // stored and returned as YYYY-MM-DD HH:MM:SS
  YesNo,     // stored 0/1, -1 in expressions as in Access
  Binary     // OLE object, bytes
};

struct ColumnDef {
  std::string name;
  AccessType type = AccessType::Text;
  int size = 255;  // characters for Text, otherwise unused
  bool notNull = false;
  std::string defaultNumber;    // stored when an insert names no value, if a plain number
  bool currencyAsReal = false;  // a CURRENCY field of REAL affinity, from files written
                                // before values were exact: written as whole units
};

struct TableDef {
  std::string name;
  std::vector<ColumnDef> columns;
};

// The name stored in the schema for a type ("COUNTER", "TEXT", ...), and back.
const char *AccessTypeName(AccessType type);
bool AccessTypeFromName(const std::string &name, AccessType &type);
bool IsNumericType(AccessType type);

// The SQLite storage class a field of the type keeps its values in
// ("INTEGER", "REAL", "TEXT" or "BLOB"): dates as text, Yes/No as 0 or 1;
// "" for Currency, declared without one (an INTEGER of ten-thousandths,
// or a REAL of whole units).
const char *StorageClassOf(AccessType type);

// The default number a field takes when an insert names no value, as an
// SQL literal, or "" when it has none: a Currency default as
// ten-thousandths; anything but a plain number (an expression) is left out.
std::string DefaultLiteral(const ColumnDef &column);

#endif
