#include "jet/jet_vtab.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/driver_error.h"
#include "common/sql_names.h"
#include "jet/jet_index.h"
#include "jet/jet_rows.h"

const char kJetModuleName[] = "tallix_jet";

namespace {

struct JetSource {
  std::shared_ptr<const JetFile> file;
  std::vector<JetTable> tables;
};

struct JetVtab {
  sqlite3_vtab base;
  const JetSource *source;
  const JetTable *table;
};

struct JetCursor {
  sqlite3_vtab_cursor base;
  bool seeking = false;        // walking the rows an index seek found
  std::vector<uint32_t> hits;  // page << 8 | row
  size_t nextHit = 0;
  JetScan scan;
  JetRow row;
  JetBytes page;  // the page holding row's slot (a seek's)
  sqlite3_int64 rowid = 0;
  bool eof = true;
};

const JetFile &FileOf(const JetVtab *v) { return *v->source->file; }

// Hands a DriverError to SQLite as a message the storage layer turns back
// into its SQLSTATE.
int Fail(sqlite3_vtab *vtab, const DriverError &e) {
  sqlite3_free(vtab->zErrMsg);
  vtab->zErrMsg = sqlite3_mprintf("[%s] %s", e.sqlstate.c_str(), e.what());
  return SQLITE_ERROR;
}

int Connect(sqlite3 *db, void *aux, int argc, const char *const *argv, sqlite3_vtab **out,
            char **error) {
  const JetSource *source = (const JetSource *)aux;
  const size_t at = argc > 3 ? strtoul(argv[3], nullptr, 10) : source->tables.size();
  if (at >= source->tables.size()) {
    *error = sqlite3_mprintf("no such Access table");
    return SQLITE_ERROR;
  }
  const JetTable &table = source->tables[at];
  std::string ddl = "CREATE TABLE x(";
  for (size_t i = 0; i < table.columns.size(); ++i)
    ddl += (i ? ", " : "") + QuoteName(table.columns[i].name) + " " +
           StorageClassOf(JetAccessType(table.columns[i]));
  ddl += ")";
  int rc = sqlite3_declare_vtab(db, ddl.c_str());
  if (rc != SQLITE_OK) return rc;
  JetVtab *v = new JetVtab();
  v->source = source;
  v->table = &table;
  *out = &v->base;
  return SQLITE_OK;
}

int Disconnect(sqlite3_vtab *vtab) {
  delete (JetVtab *)vtab;
  return SQLITE_OK;
}

bool WholeNumberType(unsigned type) {
  return type == kJetByte || type == kJetInt || type == kJetLong;
}

// idxNum 0 reads the table; i + 1 seeks through real index i with the one
// argument, an equality on the index's first field.
int BestIndex(sqlite3_vtab *vtab, sqlite3_index_info *info) {
  const JetTable &t = *((JetVtab *)vtab)->table;
  int chosen = -1, chosenIndex = -1;
  for (int i = 0; i < info->nConstraint && chosen < 0; ++i) {
    const auto &c = info->aConstraint[i];
    if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ || c.iColumn < 0) continue;
    const JetColumn &column = t.columns[(size_t)c.iColumn];
    if (!WholeNumberType(column.type)) continue;
    for (size_t r = 0; r < t.realIndexes.size(); ++r) {
      const JetRealIndex &index = t.realIndexes[r];
      if (index.keys.empty() || index.keys[0].columnNumber != column.number) continue;
      if (chosenIndex < 0 || index.keys.size() < t.realIndexes[(size_t)chosenIndex].keys.size())
        chosenIndex = (int)r;
    }
    if (chosenIndex >= 0) chosen = i;
  }
  const double rows = t.rowCount > 0 ? (double)t.rowCount : 1.0;
  if (chosen < 0) {
    info->idxNum = 0;
    info->estimatedCost = 1000.0 + 10.0 * rows;
    info->estimatedRows = (sqlite3_int64)rows;
    return SQLITE_OK;
  }
  const JetRealIndex &index = t.realIndexes[(size_t)chosenIndex];
  const bool unique = (index.flags & 0x01) && index.keys.size() == 1;
  info->idxNum = chosenIndex + 1;
  info->aConstraintUsage[chosen].argvIndex = 1;
  info->aConstraintUsage[chosen].omit = 0;  // SQLite checks the value as it compares
  info->estimatedCost = 10.0 + std::log2(rows + 1);
  info->estimatedRows = unique ? 1 : 10;
  if (unique) info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
  return SQLITE_OK;
}

int Open(sqlite3_vtab *, sqlite3_vtab_cursor **out) {
  *out = &(new JetCursor())->base;
  return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor *cursor) {
  delete (JetCursor *)cursor;
  return SQLITE_OK;
}

// Moves to the next row that is there (a seek's hits may name rows since
// deleted).
void Advance(JetCursor *c, const JetVtab *v) {
  const JetFile &file = FileOf(v);
  if (!c->seeking) {
    c->eof = !JetNextRow(c->scan, c->row);
    if (!c->eof) c->rowid = (sqlite3_int64)c->scan.page.page << 8 | (c->scan.nextRow - 1);
    return;
  }
  while (c->nextHit < c->hits.size()) {
    const uint32_t hit = c->hits[c->nextHit++];
    c->page = JetPageBytes(file, hit >> 8);
    if (!JetPageOfTable(c->page, *v->table))
      ThrowJetDamaged(file, c->page.page, "an index entry leads to a page of another table");
    if (JetOpenRow(file, *v->table, c->page, JetRowAt(c->page, hit & 0xFF), c->row)) {
      c->rowid = hit;
      c->eof = false;
      return;
    }
  }
  c->eof = true;
}

// The whole number an equality on a whole-number field compares with, or
// false when the value leaves the seek to a read of the table (text, which
// SQLite converts as it compares). *none is set when no row can match.
bool SeekValue(sqlite3_value *value, int64_t &number, bool &none) {
  none = false;
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      number = sqlite3_value_int64(value);
      return true;
    case SQLITE_FLOAT: {
      const double d = sqlite3_value_double(value);
      if (d != std::floor(d) || std::fabs(d) > 9.0e15) {
        none = true;
        return true;
      }
      number = (int64_t)d;
      return true;
    }
    case SQLITE_NULL:
      none = true;
      return true;
    default:
      return false;
  }
}

int Filter(sqlite3_vtab_cursor *cursor, int idxNum, const char *, int argc, sqlite3_value **argv) {
  JetCursor *c = (JetCursor *)cursor;
  const JetVtab *v = (const JetVtab *)cursor->pVtab;
  const JetFile &file = FileOf(v);
  try {
    if (!JetFileIntact(file))
      throw DriverError("HY000", "The Access file '" + file.shownPath +
                                     "' was cut short by another program while this connection "
                                     "read it; connect again");
    c->seeking = false;
    c->hits.clear();
    c->nextHit = 0;
    if (idxNum > 0 && argc == 1) {
      const JetRealIndex &index = v->table->realIndexes[(size_t)idxNum - 1];
      const JetColumn *column = nullptr;
      for (const JetColumn &col : v->table->columns)
        if (col.number == index.keys[0].columnNumber) column = &col;
      int64_t number;
      bool none;
      std::string key;
      if (column && SeekValue(argv[0], number, none)) {
        c->seeking = true;
        if (!none && JetEncodeWholeNumberKey(*column, index.keys[0].ascending, number, key)) {
          JetCheckPointer(file, index.rootPage, v->table->definitionPage);
          c->seeking = JetSeekIndex(file, index, key, c->hits);
        }
      }
    }
    if (!c->seeking) JetStartScan(c->scan, file, *v->table);
    Advance(c, v);
    return SQLITE_OK;
  } catch (const DriverError &e) {
    c->eof = true;
    return Fail(cursor->pVtab, e);
  }
}

int Next(sqlite3_vtab_cursor *cursor) {
  JetCursor *c = (JetCursor *)cursor;
  try {
    Advance(c, (const JetVtab *)cursor->pVtab);
    return SQLITE_OK;
  } catch (const DriverError &e) {
    c->eof = true;
    return Fail(cursor->pVtab, e);
  }
}

int Eof(sqlite3_vtab_cursor *cursor) { return ((JetCursor *)cursor)->eof; }

int Column(sqlite3_vtab_cursor *cursor, sqlite3_context *context, int i) {
  JetCursor *c = (JetCursor *)cursor;
  const JetVtab *v = (const JetVtab *)cursor->pVtab;
  try {
    const JetValue value = JetReadField(FileOf(v), c->row, v->table->columns[(size_t)i], nullptr);
    switch (value.kind) {
      case JetValue::Null:
        sqlite3_result_null(context);
        break;
      case JetValue::Integer:
        sqlite3_result_int64(context, value.integer);
        break;
      case JetValue::Real:
        sqlite3_result_double(context, value.real);
        break;
      case JetValue::Text:
        sqlite3_result_text64(context, value.bytes.data(), value.bytes.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8);
        break;
      case JetValue::Blob:
        sqlite3_result_blob64(context, value.bytes.data(), value.bytes.size(), SQLITE_TRANSIENT);
        break;
    }
    return SQLITE_OK;
  } catch (const DriverError &e) {
    const std::string message = "[" + e.sqlstate + "] " + e.what();
    sqlite3_result_error(context, message.c_str(), (int)message.size());
    return SQLITE_ERROR;
  }
}

int Rowid(sqlite3_vtab_cursor *cursor, sqlite3_int64 *rowid) {
  *rowid = ((JetCursor *)cursor)->rowid;
  return SQLITE_OK;
}

sqlite3_module MakeModule() {
  sqlite3_module m = {};
  m.xCreate = Connect;
  m.xConnect = Connect;
  m.xBestIndex = BestIndex;
  m.xDisconnect = Disconnect;
  m.xDestroy = Disconnect;
  m.xOpen = Open;
  m.xClose = Close;
  m.xFilter = Filter;
  m.xNext = Next;
  m.xEof = Eof;
  m.xColumn = Column;
  m.xRowid = Rowid;
  return m;
}

const sqlite3_module kModule = MakeModule();

void FreeSource(void *source) { delete (JetSource *)source; }

}  // namespace

int RegisterJetTables(sqlite3 *db, std::shared_ptr<const JetFile> file,
                      std::vector<JetTable> tables) {
  JetSource *source = new JetSource{std::move(file), std::move(tables)};
  return sqlite3_create_module_v2(db, kJetModuleName, &kModule, source, FreeSource);
}
