// One database file per connection. The driver's own format is an SQLite
// database (application_id kTallixApplicationId) holding the data tables
// and the catalog table tallix_columns with each column's Access type. A
// genuine Access file (Jet 3/4) is served through an in-memory database of
// the same shape whose tables read the file in place, and converted into
// the driver's format on the first write (jet_source.h).
#ifndef TALLIX_DRIVER_SRC_STORAGE_STORAGE_H
#define TALLIX_DRIVER_SRC_STORAGE_STORAGE_H
#include <functional>
#include <map>
#include <sqlite3.h>
#include <string>

#include "common/access_types.h"
#include "common/sql_names.h"
#include "jet/jet_file.h"
#include "jet/jet_locks.h"

constexpr int kTallixApplicationId = 0x54784462;  // "TxDb"

struct Database {
  sqlite3 *db = nullptr;
  std::string path;              // the file on disk, a symbolic link followed
  std::string shownPath;         // the path as the caller wrote it, for messages
  bool jetSource = false;        // db serves a Jet file (see jet_source.h)
  std::shared_ptr<JetFile> jet;  // the Jet file its tables read and write
  std::shared_ptr<JetLdbEntry> ldb;  // its entry in the Access engine's .ldb, when writing
  std::string password;          // the Jet file's database password given, to open it again
  bool readOnly = false;         // this user may not change the file (see OpenDatabase)
  bool asItStood = false;        // read without locks, as it stood when opened
  long long fileDevice = 0, fileInode = 0;   // the file opened, to tell a replaced one
  long long fileSize = 0, fileModified = 0;  // the file then, when asItStood
  std::string notice;  // what the connection says when it opens (01000), if anything
  bool autocommit = true;
  bool transactionBegun = false;           // a manual-commit transaction the driver began is open
  bool transactionLost = false;            // the engine rolled that one back after an error (see
                                           // ThrowSqliteError); its end must not claim a commit
  std::map<std::string, TableDef> tables;  // keyed by lower-case name
};

// Opens the file at path (already mapped from any Windows form) for a
// connection. A zero-length file becomes an empty database of the driver's
// format; a Jet file is served in place, checking its database password
// against password (see OpenJetSource). Never creates a file. A file this user may
// not change (the file, its folder or its medium read-only) is opened
// read-only (d.readOnly) and nothing is created beside it: read without
// locks as it stands unless a writer's "-wal" file is there, then through
// the writer's files. Throws DriverError 08001 naming shownPath when the
// file is missing, unreadable, of another format or damaged, or empty and
// read-only; HY001 (or std::bad_alloc) when memory runs out. A failed open
// leaves no connection in d. A symbolic link is followed to the file it
// names (d.path).
void OpenDatabase(Database &d, const std::string &path, const std::string &shownPath,
                  const std::string &password = "");

// Closes the connection (rolling back an open transaction).
void CloseDatabase(Database &d);

// A file's last change, in nanoseconds, for telling whether it changed.
long long ModifiedNs(const struct stat &st);

// Called before each statement. A genuine Access file first gets a
// journal a dead writer left played back and another connection's new
// pages mapped (RefreshJetSource). A file read as it stood (d.asItStood)
// that another program has changed since, or that a writer has opened, is
// opened again, so that it is read as it is now: the engine, told the file
// never changes, would mix old and new pages and call it damaged. A file of
// the driver's own or an Access file that another program replaced at its
// path (a restore, a sync tool) is opened again too, so that writes go into the file now
// there and never into the one replaced. Throws DriverError HY000 instead
// when cursorOpen (a cursor of the connection is still reading it) or a
// transaction is open, or when the file is no longer at its path, and
// 08001 when it can no longer be opened (d is then left as it was).
void ReopenIfChanged(Database &d, bool cursorOpen);

// The table of that name (any letter case), reloading the catalog once when
// another connection may have created it; nullptr when there is none.
const TableDef *FindTable(Database &d, const std::string &name);

// Creates a table and its catalog rows in one transaction; in a genuine
// Access file, through the Jet engine (CreateJetTable). Throws
// DriverError 42S01 when it exists, 42000 for an invalid definition.
void CreateTable(Database &d, const TableDef &table, const std::string &primaryKey);

// Adds the catalog rows that describe table (made already) to d.db.
void AddToCatalog(Database &d, const TableDef &table);

// Drops a table and its catalog rows. Throws 42S02 when there is none,
// HY000 for a table of a genuine Access file, which this driver does not
// remove.
void DropTable(Database &d, const std::string &name);

// Checks that the database may be written before a write: throws
// DriverError HY000 with Access's "Cannot update. Database or object is
// read-only." for a read-only file.
void PrepareForWrite(Database &d);

// Creates the catalog and marks an empty SQLite database as the driver's.
void InitializeSchema(sqlite3 *db);

// Registers functions and reads the catalog of an open SQLite connection.
void LoadCatalog(Database &d);

// Turns an SQLite failure into a DriverError with an ODBC SQLSTATE:
// our functions' "[SQLSTATE] " messages, busy (HYT00), damaged (HY000),
// constraint failures (22001, 23000) and the rest (HY000). When the failure
// rolled back the manual-commit transaction as a whole (a full disk, an I/O
// error), the message says so and d.transactionLost is set.
[[noreturn]] void ThrowSqliteError(Database &d, int rc);

// Runs one row of a prepared INSERT and resets it for the next; on failure
// finalizes the statement and throws as ThrowSqliteError does.
void StepInsertRow(Database &d, sqlite3_stmt *st);

// Reads up to size bytes from the start of the file into buffer; returns
// how many, or -1 (errno set) when it cannot be opened. Goes through
// SQLite's own file layer, which keeps the POSIX locks that other
// connections of this process hold on the file: closing a descriptor of
// our own would drop them all, making those connections look absent to
// other processes.
int ReadFileHead(const std::string &path, unsigned char *buffer, int size);

// Whether any connection (of any process) holds the reserved lock of the
// SQLite file at path, that is, is writing it; true when it cannot be told.
// Asked through SQLite's own file layer, as ReadFileHead reads.
bool ReservedLockHeld(const std::string &path);

// The folder holding path ("." for a bare name).
std::string FolderOf(const std::string &path);

#endif
