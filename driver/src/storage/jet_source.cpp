#include "storage/jet_source.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "common/codepage.h"
#include "common/driver_error.h"
#include "jet/jet_catalog.h"
#include "jet/jet_create_table.h"
#include "jet/jet_journal.h"
#include "jet/jet_locks.h"
#include "jet/jet_rows.h"
#include "jet/jet_vtab.h"
#include "storage/engine_functions.h"

namespace {

std::string Quoted(const Database &d) { return "'" + d.shownPath + "'"; }

// The default of a number or Yes/No field from its DefaultValue property;
// anything but a plain number (an expression) is dropped when the table is
// made (see ColumnDef).
std::string DefaultNumber(const std::string &value, AccessType type) {
  if (type == AccessType::YesNo) {
    std::string lower = Lower(!value.empty() && value[0] == '=' ? value.substr(1) : value);
    if (lower == "yes" || lower == "true" || lower == "on" || lower == "-1") return "1";
    return "0";  // a Yes/No field is never NULL: No unless told otherwise
  }
  return IsNumericType(type) && type != AccessType::Counter ? value : "";
}

// The table as the driver describes it: the Access types, sizes and rules
// of its fields (the primary key's fields, required ones and Yes/No fields
// never NULL).
TableDef DefinitionOf(const JetFile &file, const JetTable &table,
                      const std::map<std::string, JetFieldProperties> &properties) {
  TableDef def;
  def.name = table.name;
  for (const JetColumn &c : table.columns) {
    ColumnDef column;
    column.name = c.name;
    column.type = JetAccessType(c);
    column.size = column.type == AccessType::Text ? JetTextSize(file, c) : 255;
    auto found = properties.find(c.name);
    const JetFieldProperties none;
    const JetFieldProperties &p = found == properties.end() ? none : found->second;
    column.notNull = column.type == AccessType::YesNo || p.required;
    column.defaultNumber = DefaultNumber(p.defaultValue, column.type);
    for (const JetIndex &index : table.indexes) {
      if (index.kind != 1) continue;
      for (const JetRealIndex::Key &key : table.realIndexes[index.realIndex].keys)
        if (key.columnNumber == c.number) column.notNull = true;
    }
    def.columns.push_back(column);
  }
  return def;
}

void Exec(Database &d, const std::string &sql) {
  if (sqlite3_exec(d.db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    ThrowSqliteError(d, sqlite3_extended_errcode(d.db));
}

// An in-memory database for d with the driver's functions and catalog.
void OpenMemoryDatabase(Database &d) {
  if (sqlite3_open_v2(":memory:", &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK)
    throw DriverError("HY001", "Out of memory");
  sqlite3_extended_result_codes(d.db, 1);
  RegisterAccessFunctions(d.db);
  InitializeSchema(d.db);
}

}  // namespace

void OpenJetSource(Database &d, const std::string &password) {
  struct stat st;
  if (stat(d.path.c_str(), &st) != 0)
    throw DriverError("08001", "Could not open " + Quoted(d) + ": " + strerror(errno));
  // A journal left by a writer that died is played back before anything
  // reads the file; one not written for this file is set aside.
  const std::string notice = RecoverJetJournal(d.path, d.shownPath);
  if (!notice.empty()) d.notice = notice;
  std::shared_ptr<JetFile> file = OpenJetFile(d.path, d.shownPath, !d.readOnly);
  // The database password, compared exactly (letter case counts), as the
  // Access engine does before it reads anything; a file without one
  // takes no notice of a password given.
  const std::string stored = JetDatabasePassword(file->map->base);
  if (!stored.empty() && stored != Cp1252ToUtf8(password))
    throw DriverError("HY000", "Not a valid password.");
  try {
    std::vector<JetTable> tables;
    std::vector<TableDef> definitions;
    for (const JetCatalogEntry &entry : ReadJetCatalog(*file)) {
      tables.push_back(ReadJetTable(*file, entry.definitionPage, entry.name));
      definitions.push_back(DefinitionOf(
          *file, tables.back(), ReadFieldProperties(file->header.version, entry.properties)));
    }
    OpenMemoryDatabase(d);
    int rc = RegisterJetTables(d.db, file, tables, definitions);
    if (rc != SQLITE_OK) ThrowSqliteError(d, rc);
    Exec(d, "BEGIN");
    for (size_t i = 0; i < tables.size(); ++i) {
      Exec(d, "CREATE VIRTUAL TABLE " + QuoteName(tables[i].name) + " USING " + kJetModuleName +
                  "(" + std::to_string(i) + ")");
      AddToCatalog(d, definitions[i]);
    }
    Exec(d, "COMMIT");
    LoadCatalog(d);
    // The catalog keeps no defaults: the fields' defaults come from the
    // file's properties, as read.
    for (const TableDef &def : definitions) {
      auto served = d.tables.find(Lower(def.name));
      if (served == d.tables.end()) continue;
      for (size_t i = 0; i < def.columns.size() && i < served->second.columns.size(); ++i)
        served->second.columns[i].defaultNumber = def.columns[i].defaultNumber;
    }
  } catch (const DriverError &e) {
    sqlite3_close_v2(d.db);
    d.db = nullptr;
    if (e.sqlstate == "08001" || e.sqlstate == "HY001") throw;
    throw DriverError("08001", "Could not open " + Quoted(d) + ": " + e.what());
  }
  // Announced to the Access engine's users as one of them.
  if (file->writable) d.ldb = JetJoinLdb(*file);
  d.jetSource = true;
  d.jet = file;
  d.password = password;
  d.fileDevice = (long long)st.st_dev;
  d.fileInode = (long long)st.st_ino;
  d.fileSize = (long long)st.st_size;
}

bool RefreshJetSource(Database &d) {
  const std::string notice = RecoverJetJournal(d.path, d.shownPath);
  if (!notice.empty()) d.notice = notice;
  struct stat st;
  if (stat(d.path.c_str(), &st) != 0 || (long long)st.st_dev != d.fileDevice ||
      (long long)st.st_ino != d.fileInode || st.st_size < d.jet->map->size)
    return false;
  // Grown by another connection's commit: its new pages become readable.
  if (st.st_size != d.jet->map->size && d.jet->changed.empty()) JetMapGrownFile(*d.jet);
  d.fileSize = (long long)st.st_size;
  return true;
}

void CreateJetTable(Database &d, const TableDef &table, const std::string &primaryKey) {
  JetFile &file = *d.jet;
  // The connection is opened again below: nothing of it may be in use.
  if (sqlite3_next_stmt(d.db, nullptr))
    throw DriverError("HY000", "A table cannot be made in the Access file " + Quoted(d) +
                                   " while a cursor of this connection is open; close it first");
  if (!file.changed.empty() || file.pageCount != file.filePages)
    throw DriverError("HY000", "A table cannot be made in the Access file " + Quoted(d) +
                                   " while this connection's transaction has changes; commit "
                                   "or roll them back first");
  JetLockWrite(file);
  try {
    JetCreateTable(file, table, primaryKey);
    JetCommit(file);
  } catch (...) {
    JetRollback(file);
    throw;
  }
  Database now;
  now.autocommit = d.autocommit;
  OpenDatabase(now, d.path, d.shownPath, d.password);
  CloseDatabase(d);
  d = std::move(now);
}
