#include "storage/storage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libgen.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/access_numbers.h"
#include "common/driver_error.h"
#include "storage/jet_source.h"
#include "storage/left_journal.h"
#include "storage/shared_map_vfs.h"
#include "storage/engine_functions.h"

namespace {

const char kCatalogDdl[] =
    "CREATE TABLE tallix_columns (tbl TEXT NOT NULL, pos INTEGER NOT NULL, name TEXT NOT NULL, "
    "type TEXT NOT NULL, size INTEGER NOT NULL, required INTEGER NOT NULL, PRIMARY KEY (tbl, pos))";

enum class FileKind { Empty, Sqlite, Jet };

// How much of a file the process maps. A 64-bit process maps the whole
// file: pages past the map are copied by read() into the page cache of
// each new connection (the program opens one per statement), which made a
// scan of a file past the map take twice its share of time and more. The
// map is shared and clean: its pages are the kernel's file cache, not the
// process's own memory. A 32-bit process keeps its short address space for
// the program.
constexpr long long kMapLimit = sizeof(void *) >= 8 ? 1LL << 40 : 256LL << 20;

std::string Describe(const Database &d) {
  return d.shownPath == d.path || d.path.empty() ? "'" + d.shownPath + "'"
                                                 : "'" + d.shownPath + "' (" + d.path + ")";
}

void Exec(sqlite3 *db, const char *sql) {
  char *error = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    const std::unique_ptr<char, void (*)(void *)> held(error, sqlite3_free);
    throw DriverError((rc & 0xFF) == SQLITE_NOMEM ? "HY001" : "HY000",
                      error ? error : sqlite3_errstr(rc));
  }
}

int PragmaInt(sqlite3 *db, const char *sql, int *rcOut) {
  sqlite3_stmt *st = nullptr;
  int value = 0;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      value = sqlite3_column_int(st, 0);
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE)
      rc = SQLITE_OK;
  }
  sqlite3_finalize(st);
  *rcOut = rc;
  return value;
}

std::string ColumnDdl(const ColumnDef &c, bool isKey) {
  std::string q = QuoteName(c.name);
  std::string ddl = q;
  // A Currency field has no affinity: INTEGER ten-thousandths, a REAL whole
  // units (engine_functions.h).
  if (c.type == AccessType::Counter && isKey)
    ddl += " INTEGER PRIMARY KEY AUTOINCREMENT";
  else if (*StorageClassOf(c.type))
    ddl += std::string(" ") + StorageClassOf(c.type);
  // A named check, so a violation can say which field was too small.
  if (c.type == AccessType::Text)
    ddl += " CONSTRAINT " + QuoteName("len:" + c.name) + " CHECK (length(CAST(" + q +
           " AS BLOB)) <= " + std::to_string(c.size) + ")";
  if (c.notNull && !(c.type == AccessType::Counter && isKey)) ddl += " NOT NULL";
  const std::string value = DefaultLiteral(c);
  return value.empty() ? ddl : ddl + " DEFAULT " + value;
}

// Whether this user (effective ids) may change the file: write it, and
// create and remove files beside it as SQLite's journal does.
bool MayChange(const std::string &path) {
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 &&
         faccessat(AT_FDCWD, FolderOf(path).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// A file name as an SQLite URI path: '%', '?', '#' and bytes outside
// printable ASCII escaped.
std::string UriPath(const std::string &path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (c <= ' ' || c >= 0x7F || c == '%' || c == '?' || c == '#') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += (char)c;
    }
  }
  return out;
}

}  // namespace

namespace {

// Opens the file at path read-only through SQLite's own file layer, which
// keeps the POSIX locks this process's connections hold on it (closing a
// descriptor of our own would drop them all), hands it to use (which
// throws nothing), and closes it. False when it cannot be opened.
template <typename Use>
bool WithFileThroughSqlite(const std::string &path, Use use) {
  sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
  if (!vfs) return false;
  // The name as SQLite hands it to its file layer: no URI parameters. Made
  // first: nothing may throw while file is held.
  const std::string name = path + std::string(4, '\0');
  sqlite3_file *file = (sqlite3_file *)sqlite3_malloc(vfs->szOsFile);
  if (!file) return false;
  int flags = 0;
  const bool opened = vfs->xOpen(vfs, name.c_str(), file,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags) == SQLITE_OK;
  if (opened) {
    use(file);
    file->pMethods->xClose(file);
  }
  sqlite3_free(file);
  return opened;
}

}  // namespace

int ReadFileHead(const std::string &path, unsigned char *buffer, int size) {
  int got = -1;
  WithFileThroughSqlite(path, [&](sqlite3_file *file) {
    sqlite3_int64 fileSize = 0;
    if (file->pMethods->xFileSize(file, &fileSize) != SQLITE_OK) return;
    got = fileSize < size ? (int)fileSize : size;
    if (got > 0 && file->pMethods->xRead(file, buffer, got, 0) != SQLITE_OK) got = -1;
  });
  return got;
}

bool ReservedLockHeld(const std::string &path) {
  int held = 1;
  WithFileThroughSqlite(path, [&](sqlite3_file *file) {
    if (file->pMethods->xCheckReservedLock(file, &held) != SQLITE_OK) held = 1;
  });
  return held != 0;
}

std::string FolderOf(const std::string &path) {
  std::vector<char> copy(path.begin(), path.end());
  copy.push_back(0);
  return dirname(copy.data());
}

namespace {

DriverError SqliteErrorOf(Database &d, int rc) {
  std::string message = d.db ? sqlite3_errmsg(d.db) : sqlite3_errstr(rc);
  int primary = rc & 0xFF;
  if (message.size() > 8 && message[0] == '[' && message[6] == ']')
    return DriverError(message.substr(1, 5).c_str(), message.substr(8));
  if (rc == SQLITE_BUSY_SNAPSHOT)
    return DriverError("40001", "Another process changed " + Describe(d) +
                                    " since this transaction began; roll back and try again");
  switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return DriverError("HYT00", "The database file " + Describe(d) +
                                      " is in use by another process; timeout expired");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return DriverError("HY000",
                         "The database file " + Describe(d) + " is damaged (" + message + ")");
    case SQLITE_FULL:
      return DriverError("HY000", "The disk is full; the statement was not carried out");
    case SQLITE_READONLY:
      return DriverError("HY000", "The database file " + Describe(d) + " is read-only");
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
      return DriverError("HY000", "Input/output error on " + Describe(d) + " (" + message + ")");
    case SQLITE_CONSTRAINT: {
      size_t at = message.find("len:");
      if (rc == SQLITE_CONSTRAINT_CHECK && at != std::string::npos)
        return DriverError("22001",
                           "The field '" + message.substr(at + 4) +
                               "' is too small to accept the amount of data you attempted to add");
      if (rc == SQLITE_CONSTRAINT_NOTNULL) {
        size_t dot = message.rfind('.');
        std::string field = dot == std::string::npos ? message : message.substr(dot + 1);
        return DriverError("23000", "The field '" + field + "' cannot contain a Null value");
      }
      return DriverError("23000",
                         "The changes were not made because they would create duplicate values in "
                         "the primary key (" +
                             message + ")");
    }
    case SQLITE_TOOBIG:
      return DriverError("22001", "A value is too big for the database");
    case SQLITE_NOMEM:
      return DriverError("HY001", "Out of memory");
    default:
      return DriverError("HY000", message);
  }
}

}  // namespace

[[noreturn]] void ThrowSqliteError(Database &d, int rc) {
  DriverError e = SqliteErrorOf(d, rc);
  // A full disk or an I/O error makes SQLite roll back the whole
  // transaction, not only the statement: a later commit must not seem to
  // keep what went before.
  if (d.transactionBegun && d.db && sqlite3_get_autocommit(d.db)) {
    d.transactionBegun = false;
    d.transactionLost = true;
    throw DriverError(e.sqlstate.c_str(),
                      std::string(e.what()) +
                          "; the transaction was rolled back: nothing of it since the last "
                          "commit is kept");
  }
  throw e;
}

void InitializeSchema(sqlite3 *db) {
  Exec(db, "BEGIN IMMEDIATE");
  try {
    // Another connection may have set the file up while we waited.
    int rc;
    if (PragmaInt(db, "PRAGMA application_id", &rc) == kTallixApplicationId) {
      Exec(db, "COMMIT");
      return;
    }
    Exec(db, ("PRAGMA application_id = " + std::to_string(kTallixApplicationId)).c_str());
    Exec(db, "PRAGMA user_version = 1");
    Exec(db, kCatalogDdl);
    Exec(db, "COMMIT");
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void LoadCatalog(Database &d) {
  sqlite3_stmt *raw = nullptr;
  int rc = sqlite3_prepare_v2(
      d.db, "SELECT tbl, name, type, size, required FROM tallix_columns ORDER BY tbl, pos", -1,
      &raw, nullptr);
  // Finalized however the reading ends: a statement left unfinished keeps
  // the file's read lock, and writers would wait on it.
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> st(raw, sqlite3_finalize);
  std::map<std::string, TableDef> tables;
  while (rc == SQLITE_OK && (rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    std::string table = (const char *)sqlite3_column_text(st.get(), 0);
    TableDef &t = tables[Lower(table)];
    t.name = table;
    ColumnDef c;
    c.name = (const char *)sqlite3_column_text(st.get(), 1);
    if (!AccessTypeFromName((const char *)sqlite3_column_text(st.get(), 2), c.type))
      c.type = AccessType::Memo;
    c.size = sqlite3_column_int(st.get(), 3);
    // A Yes/No field is never NULL; one made before that held (it reads as No).
    c.notNull = sqlite3_column_int(st.get(), 4) != 0 || c.type == AccessType::YesNo;
    const char *declared = nullptr;
    if (c.type == AccessType::Currency &&
        sqlite3_table_column_metadata(d.db, "main", table.c_str(), c.name.c_str(), &declared,
                                      nullptr, nullptr, nullptr, nullptr) == SQLITE_OK)
      c.currencyAsReal = declared && strcasecmp(declared, "REAL") == 0;
    t.columns.push_back(c);
    rc = SQLITE_OK;
  }
  st.reset();  // the step's message stays for ThrowSqliteError
  if (rc != SQLITE_DONE) ThrowSqliteError(d, rc);
  d.tables = std::move(tables);
}

namespace {

// Closes d unless dismissed: an open that fails, for want of memory too,
// leaves no connection behind.
struct CloseUnlessOpened {
  Database &d;
  bool opened = false;
  ~CloseUnlessOpened() {
    if (!opened) CloseDatabase(d);
  }
};

// Sets d.path to the whole name of the file at path, links followed, and
// fills st; throws 08001 for a name that is missing or names no plain file.
void ResolveDatabasePath(Database &d, const std::string &path, struct stat &st) {
  d.path = path;
  if (stat(path.c_str(), &st) != 0)
    throw DriverError("08001", "Could not find file " + Describe(d) + ": " + strerror(errno));
  if (S_ISDIR(st.st_mode))
    throw DriverError("08001", "Could not open " + Describe(d) + ": it is a folder");
  if (!S_ISREG(st.st_mode))
    throw DriverError("08001", "Could not open " + Describe(d) + ": it is not a file");
  // A relative name is made whole first: the engine reads a name that
  // begins with "file:" as a URI, which names another file.
  if (d.path[0] != '/') {
    char *folder = getcwd(nullptr, 0);
    if (!folder)
      throw DriverError("08001", "Could not open file " + Describe(d) + ": " + strerror(errno));
    d.path = std::string(folder) + "/" + d.path;
    free(folder);
  }
  // A symbolic link is followed here, once: SQLite's file layer refuses to
  // open a link it has not resolved itself.
  struct stat link;
  if (lstat(d.path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char *real = realpath(d.path.c_str(), nullptr);
    if (!real)
      throw DriverError("08001", "Could not open file " + Describe(d) + ": " + strerror(errno));
    d.path = real;
    free(real);
  }
}

// The kind of file d.path is, from its size and its first got bytes;
// throws 08001 for a file this driver cannot read.
FileKind KindOfFile(const Database &d, const struct stat &st, const unsigned char *header,
                    int got) {
  if (st.st_size == 0) return FileKind::Empty;
  if (got >= 16 && memcmp(header, "SQLite format 3", 16) == 0) return FileKind::Sqlite;
  if (got >= 21 && memcmp(header + 4, "Standard Jet DB", 16) == 0) return FileKind::Jet;
  throw DriverError(
      "08001",
      "Could not open " + Describe(d) +
          ": not a database file this driver can read (unrecognised format or damaged header)");
}

// What to do with a journal a dead writer left beside d.path: one written
// for another file is set aside by a writer (reported in d.notice); one of
// this file that a reader may not play back refuses the connection.
LeftJournal HandleLeftJournal(Database &d, FileKind kind) {
  // A journal left by a writer that died goes back into the file it was
  // written for, never into another file put at the path since.
  const LeftJournal left =
      kind == FileKind::Sqlite ? ExamineLeftJournal(d.path) : LeftJournal::None;
  if (left == LeftJournal::Foreign && !d.readOnly) {
    const std::string aside = SetJournalAside(d.path);
    if (aside.empty())
      throw DriverError("08001", "Could not open " + Describe(d) +
                                     ": a journal left beside it by a crash was written for "
                                     "another file, and it cannot be set aside (" +
                                     strerror(errno) + ")");
    d.notice = "A journal left beside " + Describe(d) +
               " by a program that stopped while writing was written for another file that stood "
               "there before; it was not applied and was set aside as '" +
               aside + "'";
  }
  if (left == LeftJournal::Ours && d.readOnly)
    throw DriverError("08001", "Could not open " + Describe(d) +
                                   ": a program stopped while writing it; open it once as a user "
                                   "who may change it, so that the change is undone");
  return left;
}

// Opens d.db on the driver's own file d.path, read-only when d.readOnly.
// Returns SQLite's result code; d.db may be set even when it fails.
int OpenSqliteFile(Database &d, FileKind kind, const struct stat &st, const unsigned char *header,
                   int got, LeftJournal left) {
  if (!d.readOnly)
    return sqlite3_open_v2(d.path.c_str(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                           SharedMapVfsName());
  // A reader that may not write creates nothing beside the file. A file
  // with a rollback journal is read with the writers' locks, which need
  // nothing beside it, so that no commit is seen half-made. A file an
  // earlier version left in WAL mode would need a -shm file beside it:
  // without a writer's -wal file nobody is writing it, and it is read as
  // it stands, without locks.
  struct stat wal;
  const bool walMode = kind == FileKind::Sqlite && got >= 20 && header[18] == 2;
  bool writerThere = !walMode || stat((d.path + "-wal").c_str(), &wal) == 0;
  if (left == LeftJournal::Foreign) writerThere = false;  // its journal must not be applied
  std::string uri = "file:" + UriPath(d.path) + "?mode=ro" + (writerThere ? "" : "&immutable=1");
  if (left == LeftJournal::Foreign)
    d.notice =
        "A journal beside " + Describe(d) + " was written for another file; it was not applied";
  d.asItStood = !writerThere;
  d.fileSize = (long long)st.st_size;
  d.fileModified = ModifiedNs(st);
  return sqlite3_open_v2(uri.c_str(), &d.db,
                         SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                         SharedMapVfsName());
}

// Sets up the connection d.db just opened on a file of kind: the engine's
// functions, the schema of an empty file, the journal mode, the map, the
// catalogue. Throws for a file that is not the driver's own.
void PrepareConnection(Database &d, FileKind kind) {
  sqlite3_extended_result_codes(d.db, 1);
  sqlite3_busy_timeout(d.db, 10000);
  RegisterAccessFunctions(d.db);
  int prc;
  if (kind == FileKind::Empty) InitializeSchema(d.db);
  // Another program's SQLite file is refused before anything writes.
  int appId = PragmaInt(d.db, "PRAGMA application_id", &prc);
  if (prc != SQLITE_OK) ThrowSqliteError(d, prc);
  if (appId != kTallixApplicationId)
    throw DriverError("08001", "Could not open " + Describe(d) +
                                   ": an SQLite file that is not a database of this driver");
  // A rollback journal: once a commit returns, the file alone holds
  // every committed row (users copy and mail their library file by
  // itself), and a killed process leaves every finished statement. A file
  // that an earlier version left in WAL mode changes over at the first
  // connection that has it alone; while another has it open, it stays.
  if (!d.readOnly) {
    PragmaInt(d.db, "PRAGMA journal_mode = DELETE", &prc);
    if (prc != SQLITE_OK && (prc & 0xFF) != SQLITE_READONLY && (prc & 0xFF) != SQLITE_BUSY)
      ThrowSqliteError(d, prc);
    Exec(d.db, "PRAGMA synchronous = FULL");
  }
  // Reads map the file instead of copying each page out of the kernel;
  // writes still go through write() and the journal. The map is the
  // process's, kept from one connection to the next (shared_map_vfs.h).
  Exec(d.db, ("PRAGMA mmap_size = " + std::to_string(kMapLimit)).c_str());
  LoadCatalog(d);
}

}  // namespace

void OpenDatabase(Database &d, const std::string &path, const std::string &shownPath,
                  const std::string &password) {
  CloseUnlessOpened guard{d};
  d.shownPath = shownPath;
  struct stat st;
  ResolveDatabasePath(d, path, st);
  unsigned char header[32] = {};
  int got = ReadFileHead(d.path, header, sizeof header);
  if (got < 0)
    throw DriverError("08001", "Could not open file " + Describe(d) + ": " + strerror(errno));
  const FileKind kind = KindOfFile(d, st, header, got);
  d.readOnly = !MayChange(d.path);
  if (kind == FileKind::Jet) {
    OpenJetSource(d, password);
    guard.opened = true;
    return;
  }
  if (d.readOnly && kind == FileKind::Empty)
    throw DriverError("08001",
                      "Could not open " + Describe(d) + ": the file is empty and read-only");
  d.fileDevice = (long long)st.st_dev;
  d.fileInode = (long long)st.st_ino;
  const LeftJournal left = HandleLeftJournal(d, kind);
  const int rc = OpenSqliteFile(d, kind, st, header, got, left);
  try {
    if (rc != SQLITE_OK) ThrowSqliteError(d, rc);
    PrepareConnection(d, kind);
  } catch (const DriverError &e) {
    if (e.sqlstate == "08001" || e.sqlstate == "HY001") throw;
    throw DriverError("08001", "Could not open " + Describe(d) + ": " + e.what());
  }
  guard.opened = true;
}

void CloseDatabase(Database &d) {
  if (!d.db) return;
  if (!sqlite3_get_autocommit(d.db)) sqlite3_exec(d.db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(d.db);
  d.db = nullptr;
  d.tables.clear();
  d.ldb.reset();
  d.jet.reset();
}

long long ModifiedNs(const struct stat &st) {
  return (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

void ReopenIfChanged(Database &d, bool cursorOpen) {
  if (!d.db) return;
  bool whole = true;  // a Jet file not cut back since it was opened
  if (d.jetSource)
    whole = RefreshJetSource(d);
  else if (d.readOnly && !d.asItStood)
    return;
  struct stat st;
  const bool there = stat(d.path.c_str(), &st) == 0;
  std::string held;  // why the file cannot be opened again now
  if (d.asItStood) {
    struct stat wal;
    if (there && (long long)st.st_ino == d.fileInode && (long long)st.st_size == d.fileSize &&
        ModifiedNs(st) == d.fileModified && stat((d.path + "-wal").c_str(), &wal) != 0)
      return;
    if (cursorOpen)
      held =
          " was changed by another program while this connection read it; close the "
          "connection's open cursors and run the statement again";
  } else {
    if (there && whole && (long long)st.st_dev == d.fileDevice &&
        (long long)st.st_ino == d.fileInode)
      return;
    if (!there)
      held = " was removed or renamed by another program; nothing written now would reach it";
    else if (cursorOpen || !sqlite3_get_autocommit(d.db))
      held =
          " was replaced by another program while this connection had it open; close the "
          "connection's open cursors and end its transaction, then run the statement again";
  }
  if (!held.empty()) throw DriverError("HY000", "The file " + Describe(d) + held);
  Database now;
  now.autocommit = d.autocommit;
  OpenDatabase(now, d.path, d.shownPath, d.password);
  CloseDatabase(d);
  d = std::move(now);
}

const TableDef *FindTable(Database &d, const std::string &name) {
  auto it = d.tables.find(Lower(name));
  if (it != d.tables.end()) return &it->second;
  if (d.jetSource) return nullptr;
  LoadCatalog(d);
  it = d.tables.find(Lower(name));
  return it == d.tables.end() ? nullptr : &it->second;
}

void CreateTable(Database &d, const TableDef &table, const std::string &primaryKey) {
  std::string lower = Lower(table.name);
  if (lower.rfind("tallix_", 0) == 0 || lower.rfind("sqlite_", 0) == 0)
    throw DriverError("42000", "The name '" + table.name + "' is reserved");
  if (FindTable(d, table.name))
    throw DriverError("42S01", "Table '" + table.name + "' already exists");
  if (table.columns.empty()) throw DriverError("42000", "A table needs at least one field");
  int counters = 0;
  std::vector<std::string> seen;
  for (const ColumnDef &c : table.columns) {
    for (const std::string &s : seen)
      if (s == Lower(c.name))
        throw DriverError("42S21", "Field '" + c.name + "' is defined more than once");
    seen.push_back(Lower(c.name));
    if (c.type == AccessType::Counter) ++counters;
  }
  if (counters > 1) throw DriverError("42000", "A table can have only one AutoNumber field");
  bool keyFound = primaryKey.empty();
  for (const ColumnDef &c : table.columns)
    if (Lower(c.name) == Lower(primaryKey)) keyFound = true;
  if (!keyFound)
    throw DriverError("42S22", "The primary key names no field of the table: '" + primaryKey + "'");
  if (d.jetSource) return CreateJetTable(d, table, primaryKey);

  std::string ddl = "CREATE TABLE " + QuoteName(table.name) + " (";
  bool counterIsKey = false;
  for (const ColumnDef &c : table.columns)
    if (c.type == AccessType::Counter) counterIsKey = true;  // autonumber is the rowid
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const ColumnDef &c = table.columns[i];
    if (i) ddl += ", ";
    ddl += ColumnDdl(c, c.type == AccessType::Counter);
    bool isKey = !primaryKey.empty() && Lower(primaryKey) == Lower(c.name);
    if (isKey && c.type != AccessType::Counter)
      ddl += counterIsKey ? " NOT NULL UNIQUE" : " PRIMARY KEY";
  }
  ddl += ")";
  // A savepoint, so that this also works inside a manual-commit transaction.
  Exec(d.db, "SAVEPOINT tallix_ddl");
  try {
    Exec(d.db, ddl.c_str());
    AddToCatalog(d, table);
    Exec(d.db, "RELEASE tallix_ddl");
  } catch (...) {
    sqlite3_exec(d.db, "ROLLBACK TO tallix_ddl; RELEASE tallix_ddl", nullptr, nullptr, nullptr);
    throw;
  }
  LoadCatalog(d);
}

void AddToCatalog(Database &d, const TableDef &table) {
  sqlite3_stmt *st = nullptr;
  int rc = sqlite3_prepare_v2(d.db, "INSERT INTO tallix_columns VALUES (?, ?, ?, ?, ?, ?)", -1, &st,
                              nullptr);
  if (rc != SQLITE_OK) ThrowSqliteError(d, rc);
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const ColumnDef &c = table.columns[i];
    sqlite3_bind_text(st, 1, table.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, (int)i);
    sqlite3_bind_text(st, 3, c.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, AccessTypeName(c.type), -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 5, c.type == AccessType::Text ? c.size : 0);
    sqlite3_bind_int(st, 6, c.notNull || c.type == AccessType::Counter);
    StepInsertRow(d, st);
  }
  sqlite3_finalize(st);
}

void DropTable(Database &d, const std::string &name) {
  const TableDef *t = FindTable(d, name);
  if (!t) throw DriverError("42S02", "Table '" + name + "' does not exist");
  if (d.jetSource)
    throw DriverError("HY000", "Tables of the Access file " + Describe(d) +
                                   " cannot be removed by this driver; the file is unchanged");
  std::string real = t->name;
  Exec(d.db, "SAVEPOINT tallix_ddl");
  try {
    Exec(d.db, ("DROP TABLE " + QuoteName(real)).c_str());
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(d.db, "DELETE FROM tallix_columns WHERE tbl = ?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, real.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) ThrowSqliteError(d, rc);
    Exec(d.db, "RELEASE tallix_ddl");
  } catch (...) {
    sqlite3_exec(d.db, "ROLLBACK TO tallix_ddl; RELEASE tallix_ddl", nullptr, nullptr, nullptr);
    throw;
  }
  LoadCatalog(d);
}

void PrepareForWrite(Database &d) {
  if (d.readOnly)
    throw DriverError(
        "HY000", "Cannot update. Database or object is read-only. (" + Describe(d) +
                     " was opened read-only: this user may not change the file or its folder.)");
}

void StepInsertRow(Database &d, sqlite3_stmt *st) {
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) {
    sqlite3_finalize(st);
    ThrowSqliteError(d, rc);
  }
}
