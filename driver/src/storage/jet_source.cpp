#include "storage/jet_source.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/codepage.h"
#include "common/driver_error.h"
#include "jet/jet_catalog.h"
#include "jet/jet_rows.h"
#include "jet/jet_vtab.h"
#include "storage/engine_functions.h"

namespace {

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

std::string Quoted(const Database &d) { return "'" + d.shownPath + "'"; }

// Syncs a file or folder to disk.
bool SyncPath(const std::string &path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// Keeps the original under a free name beside it; returns that name.
std::string KeepOriginal(const std::string &path) {
  for (int n = 1; n < 1000; ++n) {
    std::string name = path + ".access-original" + (n == 1 ? "" : "-" + std::to_string(n));
    if (link(path.c_str(), name.c_str()) == 0) return name;
    if (errno == EEXIST) continue;
    throw DriverError("HY000", "cannot keep the original as '" + name + "': " + strerror(errno));
  }
  throw DriverError("HY000", "cannot find a free name to keep the original");
}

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

// The names of the fields of each index that keeps its keys unique (the
// primary key's and the unique indexes), one list per index; an
// autonumber alone is unique already, as the copy's rowid.
std::vector<std::vector<std::string>> UniqueKeysOf(const JetTable &table, const TableDef &def) {
  std::vector<std::vector<std::string>> keys;
  for (const JetIndex &index : table.indexes) {
    const JetRealIndex &real = table.realIndexes[index.realIndex];
    if (index.kind != 1 && !(real.flags & 0x01)) continue;
    std::vector<std::string> names;
    for (const JetRealIndex::Key &key : real.keys)
      for (size_t i = 0; i < table.columns.size(); ++i)
        if (table.columns[i].number == key.columnNumber) names.push_back(def.columns[i].name);
    if (names.size() != real.keys.size() || names.empty()) continue;
    if (names.size() == 1)
      for (const ColumnDef &c : def.columns)
        if (c.name == names[0] && c.type == AccessType::Counter) names.clear();
    if (!names.empty()) keys.push_back(names);
  }
  return keys;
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

// Copies the rows of one table into the table of the same name in d.db.
void CopyRows(Database &d, const JetFile &file, const JetTable &table, const TableDef &def) {
  std::string sql = "INSERT INTO " + QuoteName(def.name) + " VALUES (";
  for (size_t i = 0; i < def.columns.size(); ++i) sql += i ? ", ?" : "?";
  sql += ")";
  sqlite3_stmt *st = nullptr;
  if (sqlite3_prepare_v2(d.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
    ThrowSqliteError(d, sqlite3_errcode(d.db));
  try {
    JetScan scan;
    JetStartScan(scan, file, table);
    JetRow row;
    while (JetNextRow(scan, row)) {
      for (size_t i = 0; i < table.columns.size(); ++i) {
        bool lossy = false;
        const JetValue v = JetReadField(file, row, table.columns[i], &lossy);
        // A character Windows-1252 has no place for reads as '?'; the file
        // is then never converted, which would keep the '?'.
        if (lossy && d.jetUnconvertible.empty())
          d.jetUnconvertible = "field '" + def.columns[i].name + "' of table '" + def.name +
                               "' holds characters that Windows-1252, the driver's text, "
                               "cannot hold";
        const int at = (int)i + 1;
        switch (v.kind) {
          case JetValue::Null:
            sqlite3_bind_null(st, at);
            break;
          case JetValue::Integer:
            sqlite3_bind_int64(st, at, v.integer);
            break;
          case JetValue::Real:
            sqlite3_bind_double(st, at, v.real);
            break;
          case JetValue::Text:
            sqlite3_bind_text64(st, at, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT,
                                SQLITE_UTF8);
            break;
          case JetValue::Blob:
            sqlite3_bind_blob64(st, at, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT);
            break;
        }
      }
      try {
        StepInsertRow(d, st);
      } catch (const DriverError &e) {
        st = nullptr;  // finalized by StepInsertRow as it failed
        // A row its own table's rules refuse (a text longer than its field,
        // no value in a key field) is the file's fault, not the statement's.
        if (e.sqlstate != "22001" && e.sqlstate != "23000") throw;
        ThrowJetDamaged(file, row.bytes.page,
                        "a row of table '" + def.name + "' breaks its rules: " + e.what());
      }
    }
  } catch (...) {
    sqlite3_finalize(st);
    throw;
  }
  sqlite3_finalize(st);
}

}  // namespace

void OpenJetSource(Database &d, const std::string &password) {
  struct stat st;
  if (stat(d.path.c_str(), &st) != 0)
    throw DriverError("08001", "Could not open " + Quoted(d) + ": " + strerror(errno));
  std::shared_ptr<JetFile> file = OpenJetFile(d.path, d.shownPath);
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
    int rc = RegisterJetTables(d.db, file, tables);
    if (rc != SQLITE_OK) ThrowSqliteError(d, rc);
    Exec(d, "BEGIN");
    for (size_t i = 0; i < tables.size(); ++i) {
      Exec(d, "CREATE VIRTUAL TABLE " + QuoteName(tables[i].name) + " USING " + kJetModuleName +
                  "(" + std::to_string(i) + ")");
      AddToCatalog(d, definitions[i]);
    }
    Exec(d, "COMMIT");
    LoadCatalog(d);
  } catch (const DriverError &e) {
    sqlite3_close_v2(d.db);
    d.db = nullptr;
    if (e.sqlstate == "08001") throw;
    throw DriverError("08001", "Could not open " + Quoted(d) + ": " + e.what());
  }
  if (!stored.empty())
    d.jetUnconvertible =
        "it is protected by a database password, which the driver's format cannot keep";
  d.jetSource = true;
  d.jet = file;
  d.jetSize = st.st_size;
  d.jetModified = ModifiedNs(st);
}

void CopyJetSource(Database &d) {
  if (!d.jet) return;
  const JetFile &file = *d.jet;
  Database copy;
  copy.path = d.path;
  copy.shownPath = d.shownPath;
  copy.jetUnconvertible = d.jetUnconvertible;
  try {
    OpenMemoryDatabase(copy);
    Exec(copy, "BEGIN");
    for (const JetCatalogEntry &entry : ReadJetCatalog(file)) {
      const JetTable table = ReadJetTable(file, entry.definitionPage, entry.name);
      const TableDef def =
          DefinitionOf(file, table, ReadFieldProperties(file.header.version, entry.properties));
      CreateTable(copy, def, "");
      CopyRows(copy, file, table, def);
      int n = 0;
      for (const std::vector<std::string> &names : UniqueKeysOf(table, def)) {
        std::string sql = "CREATE UNIQUE INDEX " +
                          QuoteName("tallix_key_" + def.name + "_" + std::to_string(n++)) + " ON " +
                          QuoteName(def.name) + " (";
        for (size_t k = 0; k < names.size(); ++k) sql += (k ? ", " : "") + QuoteName(names[k]);
        Exec(copy, sql + ")");
      }
    }
    Exec(copy, "COMMIT");
  } catch (...) {
    sqlite3_close_v2(copy.db);
    throw;
  }
  sqlite3_close_v2(d.db);
  d.db = copy.db;
  d.tables = std::move(copy.tables);
  d.jetUnconvertible = copy.jetUnconvertible;
  d.jet.reset();
}

void ConvertJetFile(Database &d) {
  const std::string fail =
      "Could not convert the Access file " + Quoted(d) + " to the driver's format";
  if (!d.jetUnconvertible.empty())
    throw DriverError(
        "HY000", fail + ": " + d.jetUnconvertible + "; the file is unchanged and can only be read");
  if (!sqlite3_get_autocommit(d.db))
    throw DriverError("HY000", fail + ": a transaction is open; the file is unchanged");
  // One converter at a time, locked on the folder. No descriptor of the
  // file itself is opened and closed here: once another connection has
  // converted it, closing one would drop every lock this process's
  // connections hold on the new file, and another process could then
  // checkpoint and remove a journal they still write into.
  Fd lock{open(FolderOf(d.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (lock.fd < 0 || flock(lock.fd, LOCK_EX) != 0)
    throw DriverError("HY000", fail + ": cannot lock its folder (" + strerror(errno) +
                                   "); the file is unchanged");
  struct stat st;
  unsigned char header[16] = {};
  if (stat(d.path.c_str(), &st) != 0 || ReadFileHead(d.path, header, (int)sizeof header) < 0)
    throw DriverError("HY000", fail + ": it can no longer be read (" + strerror(errno) + ")");
  std::string path = d.path, shown = d.shownPath;
  bool autocommit = d.autocommit;
  if (memcmp(header, "SQLite format 3", 16) == 0) {
    // Another connection converted it meanwhile: continue on its result.
    CloseDatabase(d);
    d = Database();
    d.autocommit = autocommit;
    OpenDatabase(d, path, shown);
    return;
  }
  if (st.st_size != d.jetSize || ModifiedNs(st) != d.jetModified)
    throw DriverError(
        "HY000",
        fail + ": it was changed by another program since it was opened; the file is unchanged");

  const std::string temp = path + ".converting";
  std::string original;
  bool madeTemp = false;
  try {
    struct stat tst;
    if (lstat(temp.c_str(), &tst) == 0) {
      // Left by a conversion that died; we hold the lock, so it is stale.
      if (!S_ISREG(tst.st_mode) || unlink(temp.c_str()) != 0)
        throw DriverError("HY000", "cannot remove '" + temp + "'");
    }
    {
      // Made private before SQLite writes into it: made by SQLite, it would
      // be readable to others (as the umask allows) until the chmod below.
      Fd made{open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
      if (made.fd < 0)
        throw DriverError("HY000", "cannot create '" + temp + "': " + strerror(errno));
      madeTemp = true;
    }
    sqlite3_stmt *vacuum = nullptr;
    int rc = sqlite3_prepare_v2(d.db, "VACUUM INTO ?1", -1, &vacuum, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(vacuum, 1, temp.c_str(), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(vacuum);
    }
    madeTemp = lstat(temp.c_str(), &tst) == 0 && S_ISREG(tst.st_mode);
    std::string message = sqlite3_errmsg(d.db);
    sqlite3_finalize(vacuum);
    if (rc != SQLITE_DONE) throw DriverError("HY000", "cannot write '" + temp + "': " + message);
    // The new file keeps the original's group (and owner, where we may
    // give it), so that those who shared the file still can. Where the
    // group cannot be kept, conversion stops if its members had rights
    // others lack.
    const uid_t owner = geteuid() == 0 ? st.st_uid : (uid_t)-1;
    if (chown(temp.c_str(), owner, st.st_gid) != 0 && ((st.st_mode >> 3) & 7) != (st.st_mode & 7))
      throw DriverError("HY000", "cannot give '" + temp +
                                     "' the original's group, whose members would lose their "
                                     "access (" +
                                     strerror(errno) + ")");
    // The new file takes the original's permissions, so that a private
    // file does not become readable to others by being converted.
    if (chmod(temp.c_str(), st.st_mode & 07777) != 0)
      throw DriverError("HY000",
                        "cannot set the permissions of '" + temp + "': " + strerror(errno));
    if (!SyncPath(temp, O_RDONLY)) throw DriverError("HY000", "cannot sync '" + temp + "'");
    original = KeepOriginal(path);
    if (rename(temp.c_str(), path.c_str()) != 0)
      throw DriverError("HY000", "cannot replace it: " + std::string(strerror(errno)));
    madeTemp = false;
    SyncPath(FolderOf(path), O_RDONLY | O_DIRECTORY);
  } catch (const DriverError &e) {
    if (madeTemp) unlink(temp.c_str());
    if (!original.empty()) unlink(original.c_str());
    throw DriverError("HY000", fail + ": " + e.what() + "; the file is unchanged");
  }
  CloseDatabase(d);
  d = Database();
  d.autocommit = autocommit;
  try {
    OpenDatabase(d, path, shown);
  } catch (const DriverError &e) {
    throw DriverError("HY000", "The Access file " + Quoted(d) +
                                   " was converted (original kept as '" + original +
                                   "') but cannot be reopened: " + e.what());
  }
}
