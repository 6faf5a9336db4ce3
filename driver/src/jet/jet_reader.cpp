#include "jet/jet_reader.h"

#include <cstdlib>
#include <cstring>
#include <mdbtools.h>
#include <vector>

#include "common/access_dates.h"
#include "common/codepage.h"
#include "common/driver_error.h"
#include "storage/storage.h"

namespace {

struct MdbCloser {
  MdbHandle *mdb;
  ~MdbCloser() {
    if (mdb) mdb_close(mdb);
  }
};

struct TableCloser {
  MdbTableDef *table;
  ~TableCloser() {
    if (table) mdb_free_tabledef(table);
  }
};

std::string Quoted(const Database &d) { return "'" + d.shownPath + "'"; }

// The Access type of a libmdb column, or false for kinds the driver cannot
// carry (OLE objects, attachments).
bool MapColumn(MdbHandle *mdb, MdbColumn *col, ColumnDef &out) {
  out.name = col->name;
  out.size = 255;
  switch (col->col_type) {
    case MDB_BOOL:
      out.type = AccessType::YesNo;
      return true;
    case MDB_BYTE:
      out.type = AccessType::Byte;
      return true;
    case MDB_INT:
      out.type = AccessType::Integer;
      return true;
    case MDB_LONGINT:
      out.type = col->is_long_auto ? AccessType::Counter : AccessType::Long;
      return true;
    case MDB_MONEY:
      out.type = AccessType::Currency;
      return true;
    case MDB_FLOAT:
      out.type = AccessType::Single;
      return true;
    case MDB_DOUBLE:
    case MDB_NUMERIC:
      out.type = AccessType::Double;
      return true;
    case MDB_DATETIME:
      out.type = AccessType::DateTime;
      return true;
    case MDB_MEMO:
      out.type = AccessType::Memo;
      return true;
    case MDB_REPID:
      out.type = AccessType::Text;
      out.size = 38;
      return true;
    case MDB_TEXT: {
      int chars = IS_JET3(mdb) ? col->col_size : col->col_size / 2;
      out.type = AccessType::Text;
      out.size = chars < 1 ? 1 : chars > 255 ? 255 : chars;
      return true;
    }
    default:
      return false;
  }
}

// The default of a number or Yes/No field from its Jet DefaultValue
// property; anything but a plain number (an expression) is dropped when
// the table is made (see ColumnDef).
std::string DefaultNumber(const char *value, AccessType type) {
  std::string text = value ? value : "";
  if (type == AccessType::YesNo) {
    std::string lower = Lower(text[0] == '=' ? text.substr(1) : text);
    if (lower == "yes" || lower == "true" || lower == "on" || lower == "-1") return "1";
    return "0";  // a Yes/No field is never NULL: No unless told otherwise
  }
  return IsNumericType(type) && type != AccessType::Counter ? text : "";
}

// Makes the table's primary key and unique indexes unique in the copy (the
// primary key's fields also never NULL). cols are the carried columns of
// the Jet table by position, nullptr for those not carried.
void ImportKeys(Database &d, MdbTableDef *table, const std::vector<const ColumnDef *> &cols,
                TableDef &def, bool afterRows) {
  for (unsigned i = 0; i < table->num_idxs; ++i) {
    MdbIndex *index = (MdbIndex *)g_ptr_array_index(table->indices, i);
    bool primary = index->index_type == 1;
    if (!primary && !(index->flags & MDB_IDX_UNIQUE)) continue;
    std::vector<std::string> names;
    for (unsigned k = 0; k < index->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
      int at = index->key_col_num[k] - 1;
      if (at < 0 || (size_t)at >= cols.size() || !cols[(size_t)at]) {
        names.clear();
        break;
      }
      names.push_back(cols[(size_t)at]->name);
    }
    if (names.empty()) continue;
    if (!afterRows) {
      if (primary)
        for (ColumnDef &c : def.columns)
          for (const std::string &name : names)
            if (c.name == name) c.notNull = true;
      continue;
    }
    // An autonumber alone is unique already (it is the rowid).
    if (names.size() == 1)
      for (const ColumnDef &c : def.columns)
        if (c.name == names[0] && c.type == AccessType::Counter) names.clear();
    if (names.empty()) continue;
    std::string sql = "CREATE UNIQUE INDEX " +
                      QuoteName("tallix_key_" + def.name + "_" + std::to_string(i)) + " ON " +
                      QuoteName(def.name) + " (";
    for (size_t k = 0; k < names.size(); ++k) sql += (k ? ", " : "") + QuoteName(names[k]);
    sql += ")";
    if (sqlite3_exec(d.db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      ThrowSqliteError(d, sqlite3_extended_errcode(d.db));
  }
}

// Copies one Jet table into the open in-memory database.
void ImportTable(Database &d, MdbHandle *mdb, MdbCatalogEntry *entry) {
  MdbTableDef *table = mdb_read_table(entry);
  if (!table)
    throw DriverError(
        "08001", "Could not read table '" + std::string(entry->object_name) + "' of " + Quoted(d));
  TableCloser closer{table};
  mdb_read_columns(table);
  mdb_read_indices(table);
  TableDef def;
  def.name = entry->object_name;
  std::vector<bool> carried;
  bool hasMemo = false;
  for (unsigned i = 0; i < table->num_cols; ++i) {
    MdbColumn *col = (MdbColumn *)g_ptr_array_index(table->columns, i);
    ColumnDef c;
    bool ok = MapColumn(mdb, col, c);
    carried.push_back(ok);
    if (!ok) {
      d.jetUnconvertible = "column '" + std::string(col->name) + "' of table '" + def.name +
                           "' holds data this driver cannot carry over (OLE object or attachment)";
      continue;
    }
    if (c.type == AccessType::Memo) hasMemo = true;
    const char *required = mdb_col_get_prop(col, "Required");
    c.notNull = c.type == AccessType::YesNo || (required && required[0] == 'y');
    c.defaultNumber = DefaultNumber(mdb_col_get_prop(col, "DefaultValue"), c.type);
    def.columns.push_back(c);
  }
  if (def.columns.empty()) return;
  std::vector<const ColumnDef *> byPosition;
  for (size_t i = 0, at = 0; i < carried.size(); ++i)
    byPosition.push_back(carried[i] ? &def.columns[at++] : nullptr);
  ImportKeys(d, table, byPosition, def, false);
  CreateTable(d, def, "");
  const TableDef *created = FindTable(d, def.name);

  // Memo text is read as UTF-8 of up to limit bytes. libmdb cuts a longer
  // value short without a word, maybe a character or so before its buffer
  // ends: the buffer has room beyond the limit, and a value reaching into it
  // is one that cannot be read whole.
  const size_t limit = hasMemo ? (1u << 20) : 4096, bindSize = limit + 8;
  mdb_set_bind_size(mdb, bindSize);
  std::vector<std::vector<char>> buffers(table->num_cols);
  std::vector<int> lengths(table->num_cols, 0);
  for (unsigned i = 0; i < table->num_cols; ++i) {
    if (!carried[i]) continue;
    buffers[i].assign(bindSize + 1, 0);
    mdb_bind_column(table, (int)i + 1, buffers[i].data(), &lengths[i]);
  }
  std::string sql = "INSERT INTO " + QuoteName(created->name) + " VALUES (";
  for (size_t i = 0; i < created->columns.size(); ++i) sql += i ? ", ?" : "?";
  sql += ")";
  sqlite3_stmt *st = nullptr;
  if (sqlite3_prepare_v2(d.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
    ThrowSqliteError(d, sqlite3_errcode(d.db));
  mdb_rewind_table(table);
  while (mdb_fetch_row(table)) {
    int index = 0;
    for (unsigned i = 0; i < table->num_cols; ++i) {
      if (!carried[i]) continue;
      const ColumnDef &c = created->columns[(size_t)index];
      ++index;
      const char *text = buffers[i].data();
      size_t length = lengths[i] > 0 ? (size_t)lengths[i] : strlen(text);
      if (length > limit)
        throw DriverError("08001", "A value in '" + def.name + "." + c.name + "' of " + Quoted(d) +
                                       " is longer than the driver can read");
      // libmdb hands out NULL and empty text alike; Access keeps
      // empty fields as NULL unless told otherwise, and a field that
      // may not be NULL held empty text.
      if (length == 0 && c.type != AccessType::YesNo) {
        if (c.notNull && (c.type == AccessType::Text || c.type == AccessType::Memo))
          sqlite3_bind_text(st, index, "", 0, SQLITE_STATIC);
        else
          sqlite3_bind_null(st, index);
        continue;
      }
      std::string value(text, length);
      switch (c.type) {
        case AccessType::Text:
        case AccessType::Memo: {
          std::string ansi = Utf8ToCp1252(value.data(), value.size());
          // A character Windows-1252 has no place for reads as '?'; the
          // file is then never converted, which would keep the '?'.
          if (d.jetUnconvertible.empty() && Cp1252ToUtf8(ansi) != value)
            d.jetUnconvertible = "field '" + c.name + "' of table '" + def.name +
                                 "' holds characters that Windows-1252, the driver's text, "
                                 "cannot hold";
          sqlite3_bind_text(st, index, ansi.data(), (int)ansi.size(), SQLITE_TRANSIENT);
          break;
        }
        case AccessType::DateTime: {
          std::string canonical;
          if (ParseAccessDate(value, canonical))
            sqlite3_bind_text(st, index, canonical.data(), (int)canonical.size(), SQLITE_TRANSIENT);
          else
            throw DriverError("08001", "Unreadable date '" + value + "' in '" + def.name + "." +
                                           c.name + "' of " + Quoted(d));
          break;
        }
        case AccessType::Single:
        case AccessType::Double:
        case AccessType::Currency:
          sqlite3_bind_double(st, index, strtod(value.c_str(), nullptr));
          break;
        case AccessType::YesNo:
          sqlite3_bind_int(st, index, atoi(value.c_str()) != 0);
          break;
        default:
          sqlite3_bind_int64(st, index, strtoll(value.c_str(), nullptr, 10));
      }
    }
    StepInsertRow(d, st);
  }
  sqlite3_finalize(st);
  ImportKeys(d, table, byPosition, def, true);
}

// Reads the Jet file into the (empty, open) SQLite database d.db.
void ReadJetInto(Database &d) {
  MdbHandle *mdb = mdb_open(d.path.c_str(), MDB_NOFLAGS);
  if (!mdb)
    throw DriverError("08001",
                      "Could not open " + Quoted(d) + ": libmdb cannot read the Access file");
  MdbCloser closer{mdb};
  mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
  mdb_set_boolean_fmt_numbers(mdb);
  if (!mdb_read_catalog(mdb, MDB_TABLE))
    throw DriverError("08001",
                      "Could not open " + Quoted(d) + ": the Access file's catalog is unreadable");
  sqlite3_extended_result_codes(d.db, 1);
  sqlite3_exec(d.db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr,
               nullptr);
  InitializeSchema(d.db);
  LoadCatalog(d);
  sqlite3_exec(d.db, "BEGIN", nullptr, nullptr, nullptr);
  for (unsigned i = 0; i < mdb->num_catalog; ++i) {
    MdbCatalogEntry *entry = (MdbCatalogEntry *)g_ptr_array_index(mdb->catalog, i);
    if (entry->object_type != MDB_TABLE || !mdb_is_user_table(entry)) continue;
    ImportTable(d, mdb, entry);
  }
  if (sqlite3_exec(d.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    ThrowSqliteError(d, sqlite3_errcode(d.db));
}

}  // namespace

std::string ReadJetFile(const std::string &path, const std::string &shownPath,
                        const std::string &temp) {
  Database d;
  d.path = path;
  d.shownPath = shownPath;
  std::string report;
  try {
    if (sqlite3_open_v2(temp.c_str(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
      throw DriverError("08001", "Could not open " + Quoted(d) +
                                     ": cannot write the temporary file '" + temp + "'");
    ReadJetInto(d);
    report = "OK " + d.jetUnconvertible;
  } catch (const DriverError &e) {
    // What the driver would refuse in a file of its own (a field defined
    // twice, a value out of range) means the Access file is damaged.
    if (e.sqlstate == "08001")
      report = "ERR 08001 " + std::string(e.what());
    else
      report = "ERR 08001 Could not open " + Quoted(d) + ": the Access file is damaged (" +
               e.what() + ")";
  } catch (...) {
    report = "ERR 08001 Could not open " + Quoted(d) + ": the Access file is damaged";
  }
  sqlite3_close(d.db);
  return report;
}
