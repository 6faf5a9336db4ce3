// A genuine Access file (Jet 3 or Jet 4) as a connection's database: its
// tables read and written in place through the Jet engine (jet/). It stays
// an Access file: nothing converts it.
#ifndef TALLIX_DRIVER_SRC_STORAGE_JET_SOURCE_H
#define TALLIX_DRIVER_SRC_STORAGE_JET_SOURCE_H
#include "storage/storage.h"

// Opens the Jet file at d.path for d (for writing too unless d.readOnly):
// plays back a journal a writer that died left (jet/jet_journal.h; a
// journal of another file is set aside and d.notice says so), reads the
// header and catalogue (the user tables' definitions and field
// properties), nothing more, and makes d.db an in-memory database whose
// tables are the file's, read and written where they lie (jet/jet_vtab.h),
// with the driver's catalog describing them; sets d.jetSource, d.jet and
// the file's identity (d.fileDevice, d.fileInode, d.fileSize). For a file with a database password,
// password (Windows-1252) must equal it, letter case counting; otherwise throws DriverError HY000
// "Not a valid password.". Throws DriverError 08001 naming the file when it cannot be read or its
// catalogue is damaged.
void OpenJetSource(Database &d, const std::string &password);

// Called before each statement on a Jet source: plays back a journal left
// by a writer that died (d.notice says when one was set aside) and makes
// the pages another connection's commit added readable. Returns whether
// the path still names the file opened, whole; when not (a restore or a
// sync tool replaced it, or it was cut back), the caller opens the file now
// there (ReopenIfChanged), so that a write never reaches the replaced one.
bool RefreshJetSource(Database &d);

// Makes the table in the Jet file of d (jet/jet_create_table.h) and
// commits it at once through the journal, outside the connection's
// transaction; then opens the file again so that the table is served like
// the others (another connection sees it when it connects again). Throws
// DriverError HY000 while a cursor of the connection is open or its
// transaction has changes (commit or roll them back first), and as
// JetCreateTable and JetCommit do; the file is then unchanged.
void CreateJetTable(Database &d, const TableDef &table, const std::string &primaryKey);

#endif
