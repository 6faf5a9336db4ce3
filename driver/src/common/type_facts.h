// What ODBC is told about each Access type: one row per type, read by every
// function that describes a type or a column (SQLGetTypeInfo, SQLDescribeCol,
// SQLColAttribute, SQLColumns) and by SQLGetData's default conversion, so
// that they cannot disagree. Numbers are ODBC's (sqlext.h); kNone stands for
// "does not apply" (NULL in a catalog row).
#ifndef TALLIX_DRIVER_SRC_COMMON_TYPE_FACTS_H
#define TALLIX_DRIVER_SRC_COMMON_TYPE_FACTS_H
#include <cstddef>

#include "common/access_types.h"

constexpr int kNone = -1;

struct TypeFacts {
  AccessType type;
  const char *typeName;       // TYPE_NAME, a name CREATE TABLE takes for the type
  int sqlType;                // the ODBC 3 concise type (dates SQL_TYPE_TIMESTAMP)
  int cType;                  // what SQL_C_DEFAULT reads a value as
  long columnSize;            // digits, or characters (Text: the largest a field takes)
  bool sizedByField;          // Text: a field's column size is its own size
  long transferLength;        // bytes of cType a value fills; for text and bytes
                              // (kNone) the column size
  long displaySize;           // characters of the longest value as text (sizedByField: the size)
  const char *literalPrefix;  // quotes of a literal in SQL text; nullptr: no literal
  const char *literalSuffix;
  const char *createParams;  // what CREATE TABLE takes in parentheses
  int searchable;            // SQL_SEARCHABLE, or SQL_LIKE_ONLY for long values
  int nullable;              // SQL_NULLABLE, or SQL_NO_NULLS for a type never NULL
  int decimalDigits;         // the scale, or kNone
  int radix;                 // 10 for numbers, or kNone
  int isUnsigned;            // SQL_TRUE or SQL_FALSE for numbers, or kNone
  bool autoUnique;           // the engine assigns values (read-only in a row)
  bool fixedPrecScale;       // an exact number of fixed scale
};

// The row of a type; every AccessType has one.
const TypeFacts &FactsOf(AccessType type);

// Every row, count of them in *count, in the order of AccessType.
const TypeFacts *AllTypeFacts(size_t *count);

#endif
