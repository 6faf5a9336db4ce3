/*
 * Answers SQLGetInfo from one constant table of rows built by small constexpr helpers, which
 * FindInfo searches for the requested information type. A text row carries its string. A number
 * row carries its value tagged Short or Int, so that SQLGetInfo writes 16 or 32 bits. Two rows
 * carry no value at all: their kind (DatabaseName, DataSourceReadOnly) tells SQLGetInfo to take
 * the answer from the connection instead. A type missing from the table gets nullptr, which
 * SQLGetInfo reports as HY096.
 */
#include "odbc/driver_info.h"

namespace {

// Text answers.
constexpr InfoAnswer Says(SQLUSMALLINT type, const char *text) {
  // The number field is 0 and never read for a Text row; SQLGetInfo copies the string with a
  // terminator and reports 01004 when the buffer is short.
  return {type, InfoKind::Text, text, 0};
}
// Number answers of 16 and 32 bits.
constexpr InfoAnswer Short(SQLUSMALLINT type, SQLUINTEGER n) {
  // The value is held as a SQLUINTEGER like an Int row; SQLGetInfo narrows it to SQLUSMALLINT only
  // when it writes the answer, so it must fit 16 bits.
  return {type, InfoKind::Short, nullptr, n};
}
// An Int row is written as a full SQLUINTEGER, whether it holds a count or a bitmask of SQL_*
// flags ORed together.
constexpr InfoAnswer Int(SQLUSMALLINT type, SQLUINTEGER n) {
  return {type, InfoKind::Int, nullptr, n};
}

// A cursor of any type the driver takes (forward-only, static, keyset-driven)
// moves forward only; it honours SQL_ATTR_MAX_ROWS and takes read-only or
// value concurrency.
constexpr SQLUINTEGER kCursorMoves = SQL_CA1_NEXT;
// kCursorMoves and kCursorKeeps are shared by the forward-only, static and keyset rows below, so
// the three cursor types always report alike; the dynamic rows report 0 instead, and changing
// either mask here changes all three types at once.
constexpr SQLUINTEGER kCursorKeeps =
    SQL_CA2_READ_ONLY_CONCURRENCY | SQL_CA2_OPT_VALUES_CONCURRENCY | SQL_CA2_MAX_ROWS_SELECT;

// Row order does not matter to FindInfo except that, should a type appear twice, the first row
// wins. In the MAX_* rows, 0 means no limit or not known, as ODBC defines it; in a bitmask row it
// means none of the features are offered. "Y" and "N" are the ODBC spellings for the yes/no
// character answers.
constexpr InfoAnswer kAnswers[] = {
    // The driver and the data source.
    Says(SQL_DRIVER_NAME, "libtallixodbc.so"),
    Says(SQL_DRIVER_VER, "01.00.0000"),
    Says(SQL_DRIVER_ODBC_VER, "03.00"),
    Says(SQL_ODBC_VER, "03.00"),
    Says(SQL_DBMS_NAME, "ACCESS"),
    Says(SQL_DBMS_VER, "04.00.0000"),
    Says(SQL_SERVER_NAME, "ACCESS"),
    Says(SQL_DATA_SOURCE_NAME, ""),
    {SQL_DATABASE_NAME, InfoKind::DatabaseName, nullptr, 0},
    {SQL_DATA_SOURCE_READ_ONLY, InfoKind::DataSourceReadOnly, nullptr, 0},
    Says(SQL_USER_NAME, "admin"),
    Says(SQL_ACCESSIBLE_TABLES, "Y"),
    Says(SQL_ACCESSIBLE_PROCEDURES, "Y"),
    Short(SQL_MAX_DRIVER_CONNECTIONS, 0),
    Short(SQL_MAX_CONCURRENT_ACTIVITIES, 0),
    Short(SQL_ACTIVE_ENVIRONMENTS, 0),
    Int(SQL_ASYNC_MODE, SQL_AM_NONE),
    Int(SQL_MAX_ASYNC_CONCURRENT_STATEMENTS, 0),
    Short(SQL_FILE_USAGE, SQL_FILE_QUALIFIER),
    // Conformance.
    Int(SQL_ODBC_INTERFACE_CONFORMANCE, SQL_OIC_CORE),
    Int(SQL_SQL_CONFORMANCE, SQL_SC_SQL92_ENTRY),
    Short(SQL_ODBC_API_CONFORMANCE, SQL_OAC_LEVEL1),
    Short(SQL_ODBC_SQL_CONFORMANCE, SQL_OSC_MINIMUM),
    Short(SQL_ODBC_SAG_CLI_CONFORMANCE, SQL_OSCC_COMPLIANT),
    Int(SQL_STANDARD_CLI_CONFORMANCE, 0),
    // Names and their quoting.
    Says(SQL_IDENTIFIER_QUOTE_CHAR, "`"),
    Short(SQL_IDENTIFIER_CASE, SQL_IC_MIXED),
    Short(SQL_QUOTED_IDENTIFIER_CASE, SQL_IC_MIXED),
    Says(SQL_SEARCH_PATTERN_ESCAPE, "\\"),
    Says(SQL_SPECIAL_CHARACTERS, "~@#$%^&*_-+=\\}{\"';:?/><,.![]|"),
    Says(SQL_KEYWORDS, ""),
    Says(SQL_CATALOG_NAME_SEPARATOR, "."),
    Says(SQL_CATALOG_TERM, "DATABASE"),
    Says(SQL_CATALOG_NAME, "N"),
    Int(SQL_CATALOG_USAGE, 0),
    Says(SQL_SCHEMA_TERM, ""),
    Int(SQL_SCHEMA_USAGE, 0),
    Says(SQL_TABLE_TERM, "TABLE"),
    Says(SQL_PROCEDURE_TERM, "QUERY"),
    Says(SQL_PROCEDURES, "N"),
    Says(SQL_COLLATION_SEQ, "Windows-1252, case-insensitive"),
    // Limits: Access's for names and columns; none for the rest.
    Short(SQL_MAX_COLUMN_NAME_LEN, 64),
    Short(SQL_MAX_TABLE_NAME_LEN, 64),
    Short(SQL_MAX_CURSOR_NAME_LEN, 0),
    Short(SQL_MAX_SCHEMA_NAME_LEN, 0),
    Short(SQL_MAX_CATALOG_NAME_LEN, 0),
    Short(SQL_MAX_USER_NAME_LEN, 0),
    Short(SQL_MAX_PROCEDURE_NAME_LEN, 0),
    Short(SQL_MAX_COLUMNS_IN_SELECT, 255),
    Short(SQL_MAX_COLUMNS_IN_TABLE, 255),
    Short(SQL_MAX_COLUMNS_IN_ORDER_BY, 255),
    Short(SQL_MAX_COLUMNS_IN_GROUP_BY, 255),
    Short(SQL_MAX_COLUMNS_IN_INDEX, 255),
    Short(SQL_MAX_TABLES_IN_SELECT, 1),
    Int(SQL_MAX_STATEMENT_LEN, 0),
    Int(SQL_MAX_ROW_SIZE, 0),
    Says(SQL_MAX_ROW_SIZE_INCLUDES_LONG, "N"),
    Int(SQL_MAX_CHAR_LITERAL_LEN, 0),
    Int(SQL_MAX_BINARY_LITERAL_LEN, 0),
    Int(SQL_MAX_INDEX_SIZE, 0),
    // Transactions: DDL as well as DML, rolled back together; a commit or
    // rollback closes the connection's cursors.
    Short(SQL_TXN_CAPABLE, SQL_TC_ALL),
    Int(SQL_DEFAULT_TXN_ISOLATION, SQL_TXN_SERIALIZABLE),
    Int(SQL_TXN_ISOLATION_OPTION, SQL_TXN_SERIALIZABLE),
    Short(SQL_CURSOR_COMMIT_BEHAVIOR, SQL_CB_CLOSE),
    Short(SQL_CURSOR_ROLLBACK_BEHAVIOR, SQL_CB_CLOSE),
    Says(SQL_MULT_RESULT_SETS, "N"),
    Int(SQL_BATCH_SUPPORT, 0),
    Int(SQL_BATCH_ROW_COUNT, 0),
    Int(SQL_PARAM_ARRAY_ROW_COUNTS, 0),
    Int(SQL_PARAM_ARRAY_SELECTS, 0),
    // Cursors: SQLFetchScroll takes SQL_FETCH_NEXT alone, whatever the
    // cursor type; no positioned operations or bookmarks.
    Int(SQL_SCROLL_OPTIONS, SQL_SO_FORWARD_ONLY),
    Int(SQL_FETCH_DIRECTION, SQL_FD_FETCH_NEXT),
    Int(SQL_SCROLL_CONCURRENCY, SQL_SCCO_READ_ONLY | SQL_SCCO_OPT_VALUES),
    Int(SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1, kCursorMoves),
    Int(SQL_STATIC_CURSOR_ATTRIBUTES1, kCursorMoves),
    Int(SQL_KEYSET_CURSOR_ATTRIBUTES1, kCursorMoves),
    Int(SQL_DYNAMIC_CURSOR_ATTRIBUTES1, 0),
    Int(SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2, kCursorKeeps),
    Int(SQL_STATIC_CURSOR_ATTRIBUTES2, kCursorKeeps),
    Int(SQL_KEYSET_CURSOR_ATTRIBUTES2, kCursorKeeps),
    Int(SQL_DYNAMIC_CURSOR_ATTRIBUTES2, 0),
    Int(SQL_CURSOR_SENSITIVITY, SQL_INSENSITIVE),
    Int(SQL_STATIC_SENSITIVITY, 0),
    Int(SQL_POS_OPERATIONS, 0),
    Int(SQL_POSITIONED_STATEMENTS, 0),
    Int(SQL_LOCK_TYPES, 0),
    Int(SQL_BOOKMARK_PERSISTENCE, 0),
    Says(SQL_ROW_UPDATES, "N"),
    Int(SQL_GETDATA_EXTENSIONS, SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND),
    Says(SQL_NEED_LONG_DATA_LEN, "N"),
    Says(SQL_DESCRIBE_PARAMETER, "N"),
    // The statements: one table, no joins, groups, subqueries or unions;
    // ORDER BY takes expressions and fields not selected; COUNT(*) alone
    // of the aggregates.
    Says(SQL_COLUMN_ALIAS, "Y"),
    Short(SQL_CORRELATION_NAME, SQL_CN_NONE),
    Says(SQL_EXPRESSIONS_IN_ORDERBY, "Y"),
    Says(SQL_ORDER_BY_COLUMNS_IN_SELECT, "N"),
    Short(SQL_GROUP_BY, SQL_GB_NOT_SUPPORTED),
    Int(SQL_AGGREGATE_FUNCTIONS, SQL_AF_COUNT),
    Says(SQL_OUTER_JOINS, "N"),
    Int(SQL_OJ_CAPABILITIES, 0),
    Int(SQL_SQL92_RELATIONAL_JOIN_OPERATORS, 0),
    Int(SQL_SUBQUERIES, 0),
    Int(SQL_UNION, 0),
    Says(SQL_LIKE_ESCAPE_CLAUSE, "N"),
    Short(SQL_NULL_COLLATION, SQL_NC_LOW),
    Short(SQL_CONCAT_NULL_BEHAVIOR, SQL_CB_NON_NULL),
    Short(SQL_NON_NULLABLE_COLUMNS, SQL_NNC_NON_NULL),
    Says(SQL_INTEGRITY, "N"),
    Int(SQL_INSERT_STATEMENT, SQL_IS_INSERT_LITERALS),
    Int(SQL_CREATE_TABLE, SQL_CT_CREATE_TABLE | SQL_CT_COLUMN_CONSTRAINT | SQL_CT_TABLE_CONSTRAINT),
    Int(SQL_DROP_TABLE, SQL_DT_DROP_TABLE),
    Int(SQL_ALTER_TABLE, 0),
    Int(SQL_CREATE_VIEW, 0),
    Int(SQL_DROP_VIEW, 0),
    Int(SQL_DDL_INDEX, 0),
    Int(SQL_INDEX_KEYWORDS, 0),
    Int(SQL_INFO_SCHEMA_VIEWS, 0),
    Int(SQL_SQL92_GRANT, 0),
    Int(SQL_SQL92_REVOKE, 0),
    Int(SQL_SQL92_FOREIGN_KEY_DELETE_RULE, 0),
    Int(SQL_SQL92_FOREIGN_KEY_UPDATE_RULE, 0),
    Int(SQL_SQL92_PREDICATES, 0),
    Int(SQL_SQL92_VALUE_EXPRESSIONS, 0),
    Int(SQL_SQL92_ROW_VALUE_CONSTRUCTOR, 0),
    // No ODBC escape clauses: neither scalar functions, date literals nor
    // CONVERT.
    Int(SQL_STRING_FUNCTIONS, 0),
    Int(SQL_NUMERIC_FUNCTIONS, 0),
    Int(SQL_SYSTEM_FUNCTIONS, 0),
    Int(SQL_TIMEDATE_FUNCTIONS, 0),
    Int(SQL_TIMEDATE_ADD_INTERVALS, 0),
    Int(SQL_TIMEDATE_DIFF_INTERVALS, 0),
    Int(SQL_SQL92_STRING_FUNCTIONS, 0),
    Int(SQL_SQL92_NUMERIC_VALUE_FUNCTIONS, 0),
    Int(SQL_SQL92_DATETIME_FUNCTIONS, 0),
    Int(SQL_DATETIME_LITERALS, 0),
    Int(SQL_CONVERT_FUNCTIONS, 0),
    Int(SQL_CONVERT_CHAR, 0),
    Int(SQL_CONVERT_VARCHAR, 0),
    Int(SQL_CONVERT_LONGVARCHAR, 0),
    Int(SQL_CONVERT_INTEGER, 0),
    Int(SQL_CONVERT_SMALLINT, 0),
    Int(SQL_CONVERT_TINYINT, 0),
    Int(SQL_CONVERT_DOUBLE, 0),
    Int(SQL_CONVERT_REAL, 0),
    Int(SQL_CONVERT_NUMERIC, 0),
    Int(SQL_CONVERT_TIMESTAMP, 0),
    Int(SQL_CONVERT_BIT, 0),
    Int(SQL_CONVERT_BINARY, 0),
    Int(SQL_CONVERT_VARBINARY, 0),
    Int(SQL_CONVERT_LONGVARBINARY, 0),
    Int(SQL_CONVERT_DATE, 0),
    Int(SQL_CONVERT_TIME, 0),
    Int(SQL_CONVERT_DECIMAL, 0),
    Int(SQL_CONVERT_FLOAT, 0),
    Int(SQL_CONVERT_BIGINT, 0),
};

}  // namespace

// A linear scan over the table, done once per SQLGetInfo call; with a table of this size a map
// would buy nothing.
const InfoAnswer *FindInfo(SQLUSMALLINT type) {
  // Iterating by reference makes the returned pointer address the static table itself, so it stays
  // valid for the life of the program and is never freed by the caller.
  for (const InfoAnswer &a : kAnswers)
    if (a.type == type) return &a;
  // SQLGetInfo turns this into HY096 with the type number in the message.
  return nullptr;
}
