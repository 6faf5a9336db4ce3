// ODBC catalog functions: SQLTables and SQLColumns over the file's tables,
// which general-purpose clients (query tools, spreadsheets) call first.
#include <functional>
#include <optional>

#include "common/codepage.h"
#include "odbc/odbc_common.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// One cell of a catalog result: NULL, a number or text.
struct Value {
  enum Kind { Null, Number, Text } kind = Null;
  long long number = 0;
  std::string text;
};

Value Num(long long n) { return Value{Value::Number, n, ""}; }
Value Txt(const std::string &t) { return Value{Value::Text, 0, t}; }
Value NumOrNull(const std::optional<long long> &n) { return n ? Num(*n) : Value(); }

ResultColumn Column(const char *name, AccessType type) {
  ResultColumn c;
  c.name = name;
  c.type = type;
  c.size = 128;
  return c;
}

// An argument of a catalog function: nullopt for a null pointer.
std::optional<std::string> Argument(SQLCHAR *text, SQLSMALLINT length) {
  if (!text) return std::nullopt;
  return InputText(text, length);
}

// Whether name matches an ODBC search pattern: '%' any run, '_' one
// character, '\' taking the next one literally; letters match without case
// (Windows-1252), as Access names do. Backtracks only to the last '%', so
// the cost is at most the name's length times the pattern's.
bool MatchesPattern(const std::string &name, const std::string &pattern) {
  struct Token {
    int kind;
    unsigned char c;
  };  // 0 literal, 1 one, 2 any run
  std::vector<Token> tokens;
  for (size_t i = 0; i < pattern.size(); ++i) {
    unsigned char c = (unsigned char)pattern[i];
    if (c == '\\' && i + 1 < pattern.size())
      tokens.push_back({0, (unsigned char)pattern[++i]});
    else if (c == '%')
      tokens.push_back({2, 0});
    else if (c == '_')
      tokens.push_back({1, 0});
    else
      tokens.push_back({0, c});
  }
  size_t n = 0, t = 0, starToken = std::string::npos, starName = 0;
  while (n < name.size()) {
    if (t < tokens.size() && tokens[t].kind == 2) {
      starToken = t++;
      starName = n;
    } else if (t < tokens.size() &&
               (tokens[t].kind == 1 ||
                kFoldCp1252[tokens[t].c] == kFoldCp1252[(unsigned char)name[n]])) {
      ++t;
      ++n;
    } else if (starToken != std::string::npos) {
      t = starToken + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (t < tokens.size() && tokens[t].kind == 2) ++t;
  return t == tokens.size();
}

// Whether a table type list ("TABLE", "'TABLE','VIEW'", empty for all)
// asks for user tables, the only kind the file holds.
bool AsksForTables(const std::optional<std::string> &types) {
  if (!types || types->empty() || *types == "%") return true;
  std::string item;
  for (size_t i = 0; i <= types->size(); ++i) {
    char c = i < types->size() ? (*types)[i] : ',';
    if (c == ',') {
      size_t a = item.find_first_not_of(" '"), b = item.find_last_not_of(" '");
      if (a != std::string::npos && Lower(item.substr(a, b - a + 1)) == "table") return true;
      item.clear();
    } else {
      item += c;
    }
  }
  return false;
}

// The file's tables in name order (the catalog read afresh, so that tables
// other connections made show).
std::vector<const TableDef *> TablesOf(Database &d) {
  if (!d.jetSource) LoadCatalog(d);
  std::vector<const TableDef *> tables;
  for (const auto &entry : d.tables) tables.push_back(&entry.second);
  return tables;  // the map is keyed by the lower-case name
}

// Bytes of the C type a column of this type reads into by default.
long long BufferLengthOf(const ResultColumn &c) {
  switch (c.type) {
    case AccessType::Counter:
    case AccessType::Long:
    case AccessType::Single:
      return 4;
    case AccessType::Integer:
      return 2;
    case AccessType::Byte:
    case AccessType::YesNo:
      return 1;
    case AccessType::Double:
      return 8;
    case AccessType::Currency:
      return 21;
    case AccessType::DateTime:
      return 16;
    default:
      return (long long)ColumnSizeOf(c);
  }
}

std::optional<long long> DecimalDigitsOf(AccessType t) {
  switch (t) {
    case AccessType::Counter:
    case AccessType::Long:
    case AccessType::Integer:
    case AccessType::Byte:
    case AccessType::YesNo:
    case AccessType::DateTime:
      return 0;
    case AccessType::Currency:
      return 4;
    default:
      return std::nullopt;
  }
}

std::optional<long long> RadixOf(AccessType t) {
  if (t == AccessType::Single || t == AccessType::Double) return 2;
  if (IsNumericType(t) && t != AccessType::YesNo) return 10;
  return std::nullopt;
}

// Opens the rows as the statement's cursor. They live in an SQLite
// database of their own, closed at once and freed with the cursor, so the
// file and its transaction are untouched.
SQLRETURN OpenRows(StmtHandle *s, std::vector<ResultColumn> columns,
                   const std::vector<std::vector<Value>> &rows) {
  sqlite3 *mem = nullptr;
  sqlite3_stmt *insert = nullptr;
  sqlite3_stmt *select = nullptr;
  std::string create = "CREATE TABLE r (", values;
  for (size_t i = 0; i < columns.size(); ++i) {
    create += (i ? ", c" : "c") + std::to_string(i);
    values += i ? ", ?" : "?";
  }
  create += ")";
  int rc = sqlite3_open_v2(":memory:", &mem, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(mem, create.c_str(), nullptr, nullptr, nullptr);
  const std::string insertSql = "INSERT INTO r VALUES (" + values + ")";
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(mem, insertSql.c_str(), -1, &insert, nullptr);
  for (size_t r = 0; rc == SQLITE_OK && r < rows.size(); ++r) {
    for (size_t i = 0; i < rows[r].size(); ++i) {
      const Value &v = rows[r][i];
      if (v.kind == Value::Number)
        sqlite3_bind_int64(insert, (int)i + 1, v.number);
      else if (v.kind == Value::Text)
        sqlite3_bind_text(insert, (int)i + 1, v.text.data(), (int)v.text.size(), SQLITE_TRANSIENT);
      else
        sqlite3_bind_null(insert, (int)i + 1);
    }
    rc = sqlite3_step(insert) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(mem, "SELECT * FROM r ORDER BY rowid", -1, &select, nullptr);
  sqlite3_close_v2(mem);  // lives on until select is finalized
  if (rc != SQLITE_OK) {
    sqlite3_finalize(select);
    return Fail(s->diags, "HY001", "Memory allocation error while listing the catalog");
  }
  return OpenCursor(s, select, std::move(columns), s->dbc->db);
}

// The table's columns as SQLColumns lists them.
void AddColumnRows(StmtHandle *s, const std::string &catalog, const TableDef &t,
                   const std::string &pattern, std::vector<std::vector<Value>> &rows) {
  const bool odbc3 = s->dbc->env->odbcVersion >= (SQLINTEGER)SQL_OV_ODBC3;
  for (size_t i = 0; i < t.columns.size(); ++i) {
    const ColumnDef &c = t.columns[i];
    if (!MatchesPattern(c.name, pattern)) continue;
    ResultColumn r;
    r.type = c.type;
    r.size = c.size;
    const SQLSMALLINT type = SqlTypeOf(c.type, odbc3);
    const bool text = c.type == AccessType::Text || c.type == AccessType::Memo;
    const bool dates = c.type == AccessType::DateTime;
    rows.push_back({Txt(catalog), Value(), Txt(t.name), Txt(c.name), Num(type),
                    Txt(TypeNameOf(c.type)), Num((long long)ColumnSizeOf(r)),
                    Num(BufferLengthOf(r)), NumOrNull(DecimalDigitsOf(c.type)),
                    NumOrNull(RadixOf(c.type)), Num(c.notNull ? SQL_NO_NULLS : SQL_NULLABLE),
                    Value(), Value(), Num(dates ? SQL_DATETIME : type),
                    dates ? Num(SQL_CODE_TIMESTAMP) : Value(),
                    text ? Num((long long)ColumnSizeOf(r)) : Value(), Num((long long)i + 1),
                    Txt(c.notNull ? "NO" : "YES")});
  }
}

// Runs a catalog function on statement h: with no cursor open (24000
// otherwise), list fills the rows, which become the statement's cursor.
SQLRETURN ListCatalog(
    SQLHSTMT h, const std::vector<ResultColumn> &columns,
    const std::function<void(StmtHandle *, std::vector<std::vector<Value>> &)> &list) {
  StmtHandle *s = AsStmt(h);
  if (!s) return SQL_INVALID_HANDLE;
  Lock lock(s->dbc->mutex);
  ClearDiags(s->diags);
  if (s->cursorOpen) return Fail(s->diags, "24000", "Invalid cursor state");
  std::vector<std::vector<Value>> rows;
  try {
    list(s, rows);
  } catch (const DriverError &e) {
    return Fail(s->diags, e);
  }
  return OpenRows(s, columns, rows);
}

}  // namespace

// Lists the file's tables matching the name pattern and type list; with
// catalog "%" and the rest empty, the one catalog (the file); with schema
// "%" and the rest empty, no schemas; with type "%" and the rest empty,
// the table types. Access files have no schemas; TABLE_CAT is the file.
ODBC_EXPORT SQLRETURN SQL_API SQLTables(SQLHSTMT h, SQLCHAR *catalogName, SQLSMALLINT catalogLength,
                                        SQLCHAR *schemaName, SQLSMALLINT schemaLength,
                                        SQLCHAR *tableName, SQLSMALLINT tableLength,
                                        SQLCHAR *tableType, SQLSMALLINT typeLength) {
  const auto catalog = Argument(catalogName, catalogLength),
             schema = Argument(schemaName, schemaLength);
  const auto table = Argument(tableName, tableLength), types = Argument(tableType, typeLength);
  const std::vector<ResultColumn> columns = {
      Column("TABLE_CAT", AccessType::Text), Column("TABLE_SCHEM", AccessType::Text),
      Column("TABLE_NAME", AccessType::Text), Column("TABLE_TYPE", AccessType::Text),
      Column("REMARKS", AccessType::Text)};
  return ListCatalog(h, columns, [&](StmtHandle *s, std::vector<std::vector<Value>> &rows) {
    auto empty = [](const std::optional<std::string> &v) { return v && v->empty(); };
    const std::string file = s->dbc->db.shownPath;
    if (catalog && *catalog == "%" && empty(schema) && empty(table)) {
      rows.push_back({Txt(file), Value(), Value(), Value(), Value()});
    } else if (schema && *schema == "%" && empty(catalog) && empty(table)) {
      // no schemas
    } else if (types && *types == "%" && empty(catalog) && empty(schema) && empty(table)) {
      rows.push_back({Value(), Value(), Value(), Txt("TABLE"), Value()});
    } else if (AsksForTables(types)) {
      for (const TableDef *t : TablesOf(s->dbc->db))
        if (MatchesPattern(t->name, table.value_or("%")))
          rows.push_back({Txt(file), Value(), Txt(t->name), Txt("TABLE"), Value()});
    }
  });
}

// Lists the columns of the tables matching the table name pattern whose
// names match the column name pattern, in table order and then position.
ODBC_EXPORT SQLRETURN SQL_API SQLColumns(SQLHSTMT h, SQLCHAR *catalogName,
                                         SQLSMALLINT catalogLength, SQLCHAR *schemaName,
                                         SQLSMALLINT schemaLength, SQLCHAR *tableName,
                                         SQLSMALLINT tableLength, SQLCHAR *columnName,
                                         SQLSMALLINT columnLength) {
  (void)catalogName, (void)catalogLength, (void)schemaName,
      (void)schemaLength;  // one file, no schemas
  const auto table = Argument(tableName, tableLength), column = Argument(columnName, columnLength);
  const std::vector<ResultColumn> columns = {Column("TABLE_CAT", AccessType::Text),
                                             Column("TABLE_SCHEM", AccessType::Text),
                                             Column("TABLE_NAME", AccessType::Text),
                                             Column("COLUMN_NAME", AccessType::Text),
                                             Column("DATA_TYPE", AccessType::Integer),
                                             Column("TYPE_NAME", AccessType::Text),
                                             Column("COLUMN_SIZE", AccessType::Long),
                                             Column("BUFFER_LENGTH", AccessType::Long),
                                             Column("DECIMAL_DIGITS", AccessType::Integer),
                                             Column("NUM_PREC_RADIX", AccessType::Integer),
                                             Column("NULLABLE", AccessType::Integer),
                                             Column("REMARKS", AccessType::Text),
                                             Column("COLUMN_DEF", AccessType::Text),
                                             Column("SQL_DATA_TYPE", AccessType::Integer),
                                             Column("SQL_DATETIME_SUB", AccessType::Integer),
                                             Column("CHAR_OCTET_LENGTH", AccessType::Long),
                                             Column("ORDINAL_POSITION", AccessType::Long),
                                             Column("IS_NULLABLE", AccessType::Text)};
  return ListCatalog(h, columns, [&](StmtHandle *s, std::vector<std::vector<Value>> &rows) {
    for (const TableDef *t : TablesOf(s->dbc->db))
      if (MatchesPattern(t->name, table.value_or("%")))
        AddColumnRows(s, s->dbc->db.shownPath, *t, column.value_or("%"), rows);
  });
}
