#include "jet/jet_vtab.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include "common/driver_error.h"
#include "common/sql_names.h"
#include "jet/jet_index.h"
#include "jet/jet_journal.h"
#include "jet/jet_locks.h"
#include "jet/jet_index_keys.h"
#include "jet/jet_relations.h"
#include "jet/jet_rows.h"
#include "jet/jet_table_write.h"

const char kJetModuleName[] = "tallix_jet";

namespace {

// The pages a transaction had changed when a savepoint began, to go back to.
struct JetSavepoint {
  int level = 0;
  std::map<uint32_t, std::vector<unsigned char>> changed;
  uint32_t pageCount = 0;
};

struct JetSource {
  std::shared_ptr<JetFile> file;
  std::vector<JetTable> tables;
  std::vector<TableDef> definitions;  // the tables as the driver describes them, rules included
  std::vector<JetRelationship> relationships;  // read as each write transaction begins
  int writers = 0;                             // tables taking part in the open write transaction
  int readers = 0;                             // open cursors, which hold the file's read lock
  std::vector<JetSavepoint> savepoints;
};

struct JetVtab {
  sqlite3_vtab base;
  JetSource *source;
  JetTable *table;
  const TableDef *definition;
};

struct JetCursor {
  sqlite3_vtab_cursor base;
  bool seeking = false;        // walking a list of rows (a seek's, or in a field's order)
  std::vector<uint32_t> hits;  // page << 8 | row
  size_t nextHit = 0;
  JetScan scan;
  JetRow row;
  JetBytes page;  // the page holding row's slot (a seek's)
  sqlite3_int64 rowid = 0;
  bool eof = true;
  // The current row's fields as read (SQLite asks for a field once for
  // every place a statement names it: a search names the code once a word).
  std::vector<JetValue> values;
  std::vector<bool> read;
};

// idxNum: the real index a seek goes through, plus one, in the low bits;
// the rows in a field's order with kOrdered (descending with kDescending),
// the field's number above kFieldShift.
constexpr int kIndexMask = 0xFFFF, kOrdered = 1 << 16, kDescending = 1 << 17, kFieldShift = 18;

const JetFile &FileOf(const JetVtab *v) { return *v->source->file; }

// The exception being handled as "[SQLSTATE] message" in SQLite's memory
// (sqlite3_free), which the storage layer turns back into its SQLSTATE: a
// DriverError's own, HY000 for anything else; nullptr for a failed
// allocation. Called only from a catch block.
char *ExceptionMessage() noexcept {
  try {
    throw;
  } catch (const DriverError &e) {
    return sqlite3_mprintf("[%s] %s", e.sqlstate.c_str(), e.what());
  } catch (const std::bad_alloc &) {
    return nullptr;
  } catch (const std::exception &e) {
    return sqlite3_mprintf("[HY000] %s", e.what());
  } catch (...) {
    return sqlite3_mprintf("[HY000] General error in the driver");
  }
}

// Hands an exception to SQLite, which must not see one unwind through it:
// as the table's error message (ExceptionMessage), SQLite's own
// out-of-memory error when there is none.
int Fail(sqlite3_vtab *vtab) {
  sqlite3_free(vtab->zErrMsg);
  vtab->zErrMsg = ExceptionMessage();
  return vtab->zErrMsg ? SQLITE_ERROR : SQLITE_NOMEM;
}

// As Fail, for the value of a column: the message goes on context.
int FailValue(sqlite3_context *context) {
  char *message = ExceptionMessage();
  if (!message) {
    sqlite3_result_error_nomem(context);
    return SQLITE_NOMEM;
  }
  sqlite3_result_error(context, message, -1);
  sqlite3_free(message);
  return SQLITE_ERROR;
}

int Connect(sqlite3 *db, void *aux, int argc, const char *const *argv, sqlite3_vtab **out,
            char **error) try {
  JetSource *source = (JetSource *)aux;
  const size_t at = argc > 3 ? strtoul(argv[3], nullptr, 10) : source->tables.size();
  if (at >= source->tables.size()) {
    *error = sqlite3_mprintf("no such Access table");
    return SQLITE_ERROR;
  }
  JetTable &table = source->tables[at];
  const TableDef &definition = source->definitions[at];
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
  v->definition = &definition;
  *out = &v->base;
  return SQLITE_OK;
} catch (const std::bad_alloc &) {
  return SQLITE_NOMEM;
}

int Disconnect(sqlite3_vtab *vtab) {
  delete (JetVtab *)vtab;
  return SQLITE_OK;
}

bool WholeNumberType(unsigned type) {
  return type == kJetByte || type == kJetInt || type == kJetLong;
}

// Whether an equality on a text field under collation can seek: texts it
// finds equal have the same index key (which counts neither letter case nor
// trailing spaces).
bool TextSeekable(unsigned type, const char *collation) {
  if (type != kJetText && type != kJetMemo) return false;
  for (const char *known : {"BINARY", "NOCASE", "RTRIM", "TXGENERAL"})
    if (collation && sqlite3_stricmp(collation, known) == 0) return true;
  return false;
}

// idxNum 0 reads the table; i + 1 seeks through real index i with the one
// argument, an equality on the index's first field (a whole number or text).
int BestIndex(sqlite3_vtab *vtab, sqlite3_index_info *info) {
  const JetTable &t = *((JetVtab *)vtab)->table;
  int chosen = -1, chosenIndex = -1;
  for (int i = 0; i < info->nConstraint && chosen < 0; ++i) {
    const auto &c = info->aConstraint[i];
    if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ || c.iColumn < 0) continue;
    const JetColumn &column = t.columns[(size_t)c.iColumn];
    if (!WholeNumberType(column.type) &&
        !TextSeekable(column.type, sqlite3_vtab_collation(info, i)))
      continue;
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
    // ORDER BY one whole-number field: the rows come in its order (through
    // an index that lists them all, or sorted by the field alone), so that
    // SQLite does not sort whole rows.
    if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn >= 0) {
      const JetColumn &column = t.columns[(size_t)info->aOrderBy[0].iColumn];
      if (WholeNumberType(column.type)) {
        info->idxNum = kOrdered | (info->aOrderBy[0].desc ? kDescending : 0) |
                       info->aOrderBy[0].iColumn << kFieldShift;
        info->orderByConsumed = 1;
      }
    }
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

// A cursor reads under the file's read lock, taken by the first of the
// connection's cursors and given back by the last, so that no commit of
// another connection changes pages under it.
int Open(sqlite3_vtab *vtab, sqlite3_vtab_cursor **out) {
  JetSource &source = *((JetVtab *)vtab)->source;
  try {
    if (source.readers == 0) JetLockRead(*source.file);
  } catch (...) {
    return Fail(vtab);
  }
  JetCursor *cursor = new (std::nothrow) JetCursor();
  if (!cursor) {
    if (source.readers == 0) JetUnlockRead(*source.file);
    return SQLITE_NOMEM;
  }
  ++source.readers;
  *out = &cursor->base;
  return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor *cursor) {
  JetSource &source = *((JetVtab *)cursor->pVtab)->source;
  if (--source.readers == 0) JetUnlockRead(*source.file);
  delete (JetCursor *)cursor;
  return SQLITE_OK;
}

// Moves to the next row that is there (a seek's hits may name rows since
// deleted).
void Advance(JetCursor *c, const JetVtab *v) {
  const JetFile &file = FileOf(v);
  c->read.assign(v->table->columns.size(), false);
  c->values.resize(v->table->columns.size());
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

// The table's rows in the order of one whole-number field, as c->hits.
// An index on the field alone that lists every row (one that leaves out
// NULLs does not, nor one whose count disagrees with the table's) gives
// the order as it stands; otherwise the rows are read for the field and
// sorted by it. NULL comes first, as SQLite orders it.
void OrderRows(JetCursor *c, const JetVtab *v, size_t at, bool descending) {
  const JetFile &file = FileOf(v);
  const JetTable &t = *v->table;
  const JetColumn &column = t.columns[at];
  for (const JetRealIndex &index : t.realIndexes) {
    if (index.keys.size() != 1 || index.keys[0].columnNumber != column.number ||
        (index.flags & 0x02))
      continue;
    std::vector<JetIndexEntry> entries;
    if (!JetReadIndexEntries(file, index, entries) || entries.size() != t.rowCount) continue;
    c->hits.clear();
    for (const JetIndexEntry &entry : entries) c->hits.push_back(entry.row);
    if (index.keys[0].ascending == descending) std::reverse(c->hits.begin(), c->hits.end());
    return;
  }
  struct Keyed {
    bool null;
    int64_t key;
    uint32_t row;
  };
  std::vector<Keyed> keyed;
  JetScan scan;
  JetStartScan(scan, file, t);
  JetRow row;
  while (JetNextRow(scan, row)) {
    const JetValue value = JetReadField(file, row, column, nullptr);
    keyed.push_back(
        {value.kind == JetValue::Null, value.integer, scan.page.page << 8 | (scan.nextRow - 1)});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
    return a.null != b.null ? a.null : !a.null && a.key < b.key;
  });
  if (descending) std::reverse(keyed.begin(), keyed.end());
  c->hits.clear();
  for (const Keyed &k : keyed) c->hits.push_back(k.row);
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
    if (idxNum & kOrdered) {
      OrderRows(c, v, (size_t)(idxNum >> kFieldShift), (idxNum & kDescending) != 0);
      c->seeking = true;
    } else if ((idxNum & kIndexMask) > 0 && argc == 1) {
      const JetRealIndex &index = v->table->realIndexes[(size_t)(idxNum & kIndexMask) - 1];
      const JetColumn *column = nullptr;
      for (const JetColumn &col : v->table->columns)
        if (col.number == index.keys[0].columnNumber) column = &col;
      int64_t number;
      bool none;
      std::string key;
      if (column && (column->type == kJetText || column->type == kJetMemo)) {
        // Text, else SQLite converts as it compares: a read of the table.
        const int type = sqlite3_value_type(argv[0]);
        if (type == SQLITE_NULL) c->seeking = true;
        if (type == SQLITE_TEXT &&
            JetEncodeTextSeekKey(file, *column, index.keys[0].ascending,
                                 std::string((const char *)sqlite3_value_text(argv[0]),
                                             (size_t)sqlite3_value_bytes(argv[0])),
                                 key))
          c->seeking = JetSeekIndex(file, index, key, c->hits);
      } else if (column && SeekValue(argv[0], number, none)) {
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
  } catch (...) {
    c->eof = true;
    return Fail(cursor->pVtab);
  }
}

int Next(sqlite3_vtab_cursor *cursor) {
  JetCursor *c = (JetCursor *)cursor;
  try {
    Advance(c, (const JetVtab *)cursor->pVtab);
    return SQLITE_OK;
  } catch (...) {
    c->eof = true;
    return Fail(cursor->pVtab);
  }
}

int Eof(sqlite3_vtab_cursor *cursor) { return ((JetCursor *)cursor)->eof; }

int Column(sqlite3_vtab_cursor *cursor, sqlite3_context *context, int i) {
  JetCursor *c = (JetCursor *)cursor;
  const JetVtab *v = (const JetVtab *)cursor->pVtab;
  try {
    // A field an update leaves as it is is not read: the write keeps it.
    if (sqlite3_vtab_nochange(context)) return SQLITE_OK;
    if (!c->read[(size_t)i]) {
      c->values[(size_t)i] = JetReadField(FileOf(v), c->row, v->table->columns[(size_t)i], nullptr);
      c->read[(size_t)i] = true;
    }
    const JetValue &value = c->values[(size_t)i];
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
  } catch (...) {
    return FailValue(context);
  }
}

int Rowid(sqlite3_vtab_cursor *cursor, sqlite3_int64 *rowid) {
  *rowid = ((JetCursor *)cursor)->rowid;
  return SQLITE_OK;
}

// The value SQLite hands a write for column, as the Jet writer takes it:
// the statement has converted it to the field's type already (sql/); what
// is left to refuse is what the field's rules refuse.
JetValue ValueFor(const JetColumn &column, const ColumnDef &definition, sqlite3_value *value) {
  JetValue v;
  const int type = sqlite3_value_type(value);
  if (type == SQLITE_NULL) {
    if (definition.notNull)
      throw DriverError("23000", "The field '" + definition.name + "' cannot contain a Null value");
    return v;
  }
  switch (JetAccessType(column)) {
    case AccessType::Text:
    case AccessType::Memo:
    case AccessType::DateTime:
      v.kind = JetValue::Text;
      v.bytes.assign((const char *)sqlite3_value_text(value), (size_t)sqlite3_value_bytes(value));
      if (definition.type == AccessType::Text && v.bytes.size() > (size_t)definition.size)
        throw DriverError("22001", "The field '" + definition.name +
                                       "' is too small to accept the amount of data you "
                                       "attempted to add");
      break;
    case AccessType::Single:
    case AccessType::Double:
      v.kind = JetValue::Real;
      v.real = sqlite3_value_double(value);
      break;
    case AccessType::Binary:
      v.kind = JetValue::Blob;
      v.bytes.assign((const char *)sqlite3_value_blob(value), (size_t)sqlite3_value_bytes(value));
      break;
    case AccessType::YesNo:
      v.kind = JetValue::Integer;
      v.integer = sqlite3_value_int64(value) != 0;
      break;
    default:  // whole numbers and Currency (ten-thousandths)
      if (type == SQLITE_FLOAT &&
          sqlite3_value_double(value) != std::floor(sqlite3_value_double(value)))
        throw DriverError(
            "22018", "Data type mismatch: the field '" + definition.name + "' holds whole numbers");
      v.kind = JetValue::Integer;
      v.integer = sqlite3_value_int64(value);
      break;
  }
  return v;
}

// Reads every table's definition again: the row counts and next numbers a
// write goes on from are the file's as it is now (another connection's
// commits, or a rolled-back part of this one, changed them).
void ReadTablesAgain(JetSource &source) {
  for (JetTable &table : source.tables)
    table = ReadJetTable(*source.file, table.definitionPage, table.name);
}

// A statement's insert (argv[0] NULL), update (argc > 1) or delete
// (argc == 1) of one row: the row's pointer is its rowid.
int Update(sqlite3_vtab *vtab, int argc, sqlite3_value **argv, sqlite3_int64 *rowid) {
  JetVtab *v = (JetVtab *)vtab;
  JetFile &file = *v->source->file;
  try {
    JetSource &source = *v->source;
    if (argc == 1) {
      JetDeleteRelatedRow(file, source.tables, source.relationships, *v->table,
                          (uint32_t)sqlite3_value_int64(argv[0]));
      return SQLITE_OK;
    }
    const bool insert = sqlite3_value_type(argv[0]) == SQLITE_NULL;
    const uint32_t pointer = insert ? 0 : (uint32_t)sqlite3_value_int64(argv[0]);
    std::vector<JetValue> before;  // the row as it is, for the fields an update keeps
    std::vector<bool> lossy;
    std::vector<JetValue> values;
    for (size_t i = 0; i < v->table->columns.size(); ++i) {
      const JetColumn &column = v->table->columns[i];
      sqlite3_value *given = argv[2 + i];
      if (!insert && sqlite3_value_nochange(given)) {
        if (before.empty()) before = JetReadRowValues(file, *v->table, pointer, &lossy);
        // Written back, the '?' read for a character Windows-1252 lacks
        // would replace that character for good.
        if (lossy[i])
          throw DriverError("HY000", "The row cannot be written in place: its field '" +
                                         column.name +
                                         "' holds characters that Windows-1252, the driver's "
                                         "text, cannot hold; the file is unchanged");
        // A kept text longer than its field is the file's fault, not the
        // statement's.
        if (before[i].kind == JetValue::Text && column.type == kJetText &&
            before[i].bytes.size() > (size_t)JetTextSize(file, column))
          ThrowJetDamaged(file, pointer >> 8,
                          "a row of table '" + v->table->name + "' breaks its rules: field '" +
                              column.name + "' holds a text longer than its size");
        values.push_back(before[i]);
        continue;
      }
      // An autonumber left out takes the table's next number.
      if (column.AutoNumber() && sqlite3_value_type(given) == SQLITE_NULL) {
        values.emplace_back();
        continue;
      }
      values.push_back(ValueFor(column, v->definition->columns[i], given));
    }
    if (insert) {
      *rowid = JetInsertRelatedRow(file, source.tables, source.relationships, *v->table, values);
      return SQLITE_OK;
    }
    if (sqlite3_value_int64(argv[0]) != sqlite3_value_int64(argv[1]))
      throw DriverError("HY000", "A row's place in an Access file cannot be changed");
    JetUpdateRelatedRow(file, source.tables, source.relationships, *v->table, pointer, values);
    return SQLITE_OK;
  } catch (...) {
    return Fail(vtab);
  }
}

// The write transaction: the first table written takes the file's write
// lock and reads the definitions and relationships as they are now; the changes stay in the
// connection (JetFile::changed) until the commit writes them through the
// journal; the last table leaving the transaction gives the lock back.
int Begin(sqlite3_vtab *vtab) {
  JetSource &source = *((JetVtab *)vtab)->source;
  try {
    if (source.writers == 0) {
      JetLockWrite(*source.file);
      try {
        ReadTablesAgain(source);
        source.relationships = ReadJetRelationships(*source.file);
      } catch (...) {
        JetUnlockWrite(*source.file);
        throw;
      }
    }
    ++source.writers;
    return SQLITE_OK;
  } catch (...) {
    return Fail(vtab);
  }
}

int Sync(sqlite3_vtab *vtab) {
  JetSource &source = *((JetVtab *)vtab)->source;
  try {
    JetFile &file = *source.file;
    if (file.changed.empty() && file.pageCount == file.filePages) return SQLITE_OK;
    JetCommit(file);
    // The commit gave up the file's read lock; cursors of other statements
    // still read.
    if (source.readers > 0) JetLockRead(file);
    return SQLITE_OK;
  } catch (...) {
    return Fail(vtab);
  }
}

void LeaveTransaction(JetSource &source) {
  if (source.writers > 0 && --source.writers == 0) {
    source.savepoints.clear();
    JetUnlockWrite(*source.file);
  }
}

int Commit(sqlite3_vtab *vtab) {
  LeaveTransaction(*((JetVtab *)vtab)->source);
  return SQLITE_OK;
}

int Rollback(sqlite3_vtab *vtab) {
  JetSource &source = *((JetVtab *)vtab)->source;
  try {
    if (!source.file->changed.empty() || source.file->pageCount != source.file->filePages) {
      JetRollback(*source.file);
      ReadTablesAgain(source);
    }
    LeaveTransaction(source);
    return SQLITE_OK;
  } catch (...) {
    LeaveTransaction(source);
    return Fail(vtab);
  }
}

// Savepoints (SQLite opens one for each statement of a longer transaction,
// so that a failed statement undoes itself alone): the changed pages as
// they stood, once for the whole file however many tables take part.
int Savepoint(sqlite3_vtab *vtab, int level) {
  JetSource &source = *((JetVtab *)vtab)->source;
  try {
    if (!source.savepoints.empty() && source.savepoints.back().level >= level) return SQLITE_OK;
    source.savepoints.push_back({level, source.file->changed, source.file->pageCount});
    return SQLITE_OK;
  } catch (...) {
    return Fail(vtab);
  }
}

int Release(sqlite3_vtab *vtab, int level) {
  JetSource &source = *((JetVtab *)vtab)->source;
  while (!source.savepoints.empty() && source.savepoints.back().level >= level)
    source.savepoints.pop_back();
  return SQLITE_OK;
}

int RollbackTo(sqlite3_vtab *vtab, int level) {
  JetSource &source = *((JetVtab *)vtab)->source;
  try {
    while (!source.savepoints.empty() && source.savepoints.back().level > level)
      source.savepoints.pop_back();
    if (source.savepoints.empty() || source.savepoints.back().level != level) return SQLITE_OK;
    source.file->changed = source.savepoints.back().changed;
    source.file->pageCount = source.savepoints.back().pageCount;
    ReadTablesAgain(source);
    return SQLITE_OK;
  } catch (...) {
    return Fail(vtab);
  }
}

sqlite3_module MakeModule() {
  sqlite3_module m = {};
  m.iVersion = 2;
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
  m.xUpdate = Update;
  m.xBegin = Begin;
  m.xSync = Sync;
  m.xCommit = Commit;
  m.xRollback = Rollback;
  m.xSavepoint = Savepoint;
  m.xRelease = Release;
  m.xRollbackTo = RollbackTo;
  return m;
}

const sqlite3_module kModule = MakeModule();

void FreeSource(void *source) { delete (JetSource *)source; }

}  // namespace

int RegisterJetTables(sqlite3 *db, std::shared_ptr<JetFile> file, std::vector<JetTable> tables,
                      std::vector<TableDef> definitions) {
  JetSource *source = new JetSource();
  source->file = std::move(file);
  source->tables = std::move(tables);
  source->definitions = std::move(definitions);
  return sqlite3_create_module_v2(db, kJetModuleName, &kModule, source, FreeSource);
}
