// ODBC catalog functions: SQLTables and SQLColumns over the file's tables,
// which general-purpose clients (query tools, spreadsheets) call first, and
// SQLGetTypeInfo over the Access types.
#include <algorithm>
#include <initializer_list>
#include <optional>

#include "common/codepage.h"
#include "odbc/entry_guard.h"

namespace {

// One cell of a catalog result: NULL, a number or text.
struct Value {
  enum Kind { Null, Number, Text } kind = Null;
  long long number = 0;
  std::string text;
};

Value Num(long long n) { return Value{Value::Number, n, ""}; }
Value Txt(const std::string &t) { return Value{Value::Text, 0, t}; }

// A column of a catalog function's result.
struct CatalogColumn {
  const char *name;
  AccessType type;
};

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

// A number of the type's facts, NULL where it does not apply.
Value FactOrNull(int fact) { return fact == kNone ? Value() : Num(fact); }

// SQL_DATETIME_SUB of a type: the code of a timestamp for dates.
Value DatetimeSubOf(AccessType t) {
  return VerboseTypeOf(t) == SQL_DATETIME ? Num(SQL_CODE_TIMESTAMP) : Value();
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
  // Nothing below allocates in C++ while mem is open, so nothing throws
  // past it.
  const std::string insertSql = "INSERT INTO r VALUES (" + values + ")";
  int rc = sqlite3_open_v2(":memory:", &mem, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(mem, create.c_str(), nullptr, nullptr, nullptr);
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
    const TypeFacts &f = FactsOf(c.type);
    // Text and bytes have an octet length, the transfer length of their size.
    const bool octets = f.transferLength == kNone;
    rows.push_back({Txt(catalog), Value(), Txt(t.name), Txt(c.name), Num(SqlTypeOf(c.type, odbc3)),
                    Txt(f.typeName), Num((long long)ColumnSizeOf(r)), Num(TransferLengthOf(r)),
                    FactOrNull(f.decimalDigits), FactOrNull(f.radix),
                    Num(c.notNull ? SQL_NO_NULLS : SQL_NULLABLE), Value(), Value(),
                    Num(VerboseTypeOf(c.type)), DatetimeSubOf(c.type),
                    octets ? Num(TransferLengthOf(r)) : Value(), Num((long long)i + 1),
                    Txt(c.notNull ? "NO" : "YES")});
  }
}

// Runs a catalog function on statement h: with no cursor open (24000
// otherwise), list fills the rows, which become the statement's cursor of
// those columns.
template <class List>
SQLRETURN ListCatalog(SQLHSTMT h, std::initializer_list<CatalogColumn> columns, List &&list) {
  return OnStmt(h, [&](StmtHandle *s) -> SQLRETURN {
    if (s->cursorOpen) return Fail(s->diags, "24000", "Invalid cursor state");
    std::vector<std::vector<Value>> rows;
    list(s, rows);
    std::vector<ResultColumn> described;
    for (const CatalogColumn &c : columns) described.push_back(Column(c.name, c.type));
    return OpenRows(s, std::move(described), rows);
  });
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
  const std::initializer_list<CatalogColumn> columns = {{"TABLE_CAT", AccessType::Text},
                                                        {"TABLE_SCHEM", AccessType::Text},
                                                        {"TABLE_NAME", AccessType::Text},
                                                        {"TABLE_TYPE", AccessType::Text},
                                                        {"REMARKS", AccessType::Text}};
  return ListCatalog(h, columns, [&](StmtHandle *s, std::vector<std::vector<Value>> &rows) {
    const auto catalog = Argument(catalogName, catalogLength),
               schema = Argument(schemaName, schemaLength);
    const auto table = Argument(tableName, tableLength), types = Argument(tableType, typeLength);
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
  const std::initializer_list<CatalogColumn> columns = {
      {"TABLE_CAT", AccessType::Text},           {"TABLE_SCHEM", AccessType::Text},
      {"TABLE_NAME", AccessType::Text},          {"COLUMN_NAME", AccessType::Text},
      {"DATA_TYPE", AccessType::Integer},        {"TYPE_NAME", AccessType::Text},
      {"COLUMN_SIZE", AccessType::Long},         {"BUFFER_LENGTH", AccessType::Long},
      {"DECIMAL_DIGITS", AccessType::Integer},   {"NUM_PREC_RADIX", AccessType::Integer},
      {"NULLABLE", AccessType::Integer},         {"REMARKS", AccessType::Text},
      {"COLUMN_DEF", AccessType::Text},          {"SQL_DATA_TYPE", AccessType::Integer},
      {"SQL_DATETIME_SUB", AccessType::Integer}, {"CHAR_OCTET_LENGTH", AccessType::Long},
      {"ORDINAL_POSITION", AccessType::Long},    {"IS_NULLABLE", AccessType::Text}};
  return ListCatalog(h, columns, [&](StmtHandle *s, std::vector<std::vector<Value>> &rows) {
    const auto table = Argument(tableName, tableLength),
               column = Argument(columnName, columnLength);
    for (const TableDef *t : TablesOf(s->dbc->db))
      if (MatchesPattern(t->name, table.value_or("%")))
        AddColumnRows(s, s->dbc->db.shownPath, *t, column.value_or("%"), rows);
  });
}

// One row per Access type (FactsOf) of the SQL type asked for, or of all,
// in the order of DATA_TYPE and then TYPE_NAME.
ODBC_EXPORT SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT h, SQLSMALLINT type) {
  const std::initializer_list<CatalogColumn> columns = {
      {"TYPE_NAME", AccessType::Text},
      {"DATA_TYPE", AccessType::Integer},
      {"COLUMN_SIZE", AccessType::Long},
      {"LITERAL_PREFIX", AccessType::Text},
      {"LITERAL_SUFFIX", AccessType::Text},
      {"CREATE_PARAMS", AccessType::Text},
      {"NULLABLE", AccessType::Integer},
      {"CASE_SENSITIVE", AccessType::Integer},
      {"SEARCHABLE", AccessType::Integer},
      {"UNSIGNED_ATTRIBUTE", AccessType::Integer},
      {"FIXED_PREC_SCALE", AccessType::Integer},
      {"AUTO_UNIQUE_VALUE", AccessType::Integer},
      {"LOCAL_TYPE_NAME", AccessType::Text},
      {"MINIMUM_SCALE", AccessType::Integer},
      {"MAXIMUM_SCALE", AccessType::Integer},
      {"SQL_DATA_TYPE", AccessType::Integer},
      {"SQL_DATETIME_SUB", AccessType::Integer},
      {"NUM_PREC_RADIX", AccessType::Long},
      {"INTERVAL_PRECISION", AccessType::Integer}};
  return ListCatalog(h, columns, [&](StmtHandle *s, std::vector<std::vector<Value>> &rows) {
    const bool odbc3 = s->dbc->env->odbcVersion >= (SQLINTEGER)SQL_OV_ODBC3;
    size_t count;
    const TypeFacts *all = AllTypeFacts(&count);
    std::vector<const TypeFacts *> listed;
    for (size_t i = 0; i < count; ++i)
      if (type == SQL_ALL_TYPES || type == SqlTypeOf(all[i].type, odbc3)) listed.push_back(&all[i]);
    std::sort(listed.begin(), listed.end(), [&](const TypeFacts *a, const TypeFacts *b) {
      const SQLSMALLINT ta = SqlTypeOf(a->type, odbc3), tb = SqlTypeOf(b->type, odbc3);
      return ta != tb ? ta < tb : strcmp(a->typeName, b->typeName) < 0;
    });
    auto text = [](const char *v) { return v ? Txt(v) : Value(); };
    for (const TypeFacts *f : listed) {
      const bool number = IsNumericType(f->type);
      rows.push_back({Txt(f->typeName), Num(SqlTypeOf(f->type, odbc3)), Num(f->columnSize),
                      text(f->literalPrefix), text(f->literalSuffix), text(f->createParams),
                      Num(f->nullable), Num(SQL_FALSE), Num(f->searchable),
                      FactOrNull(f->isUnsigned), Num(f->fixedPrecScale ? SQL_TRUE : SQL_FALSE),
                      number ? Num(f->autoUnique ? SQL_TRUE : SQL_FALSE) : Value(), Value(),
                      FactOrNull(f->decimalDigits), FactOrNull(f->decimalDigits),
                      Num(VerboseTypeOf(f->type)), DatetimeSubOf(f->type), FactOrNull(f->radix),
                      Value()});
    }
  });
}
