// The tables of a Jet file as SQLite virtual tables, so that the driver's
// SQL (the Access dialect, LIKE, dates, errors) runs on a genuine Access
// file as on a file of its own, reading the pages each statement needs.
#ifndef TALLIX_DRIVER_SRC_JET_JET_VTAB_H
#define TALLIX_DRIVER_SRC_JET_JET_VTAB_H
#include <memory>
#include <sqlite3.h>
#include <vector>

#include "common/access_types.h"
#include "jet/jet_table.h"

// The module's name: "CREATE VIRTUAL TABLE name USING tallix_jet(i)" then
// serves tables[i] of the registration below.
extern const char kJetModuleName[];

// Registers the module on db for the tables of file, each described by
// the definition of the same place (the Access types, sizes, required
// fields and defaults the driver serves). Each table's fields are declared
// with the storage class of their Access type (JetAccessType) and their
// default; a statement with "field = value" on the first field of an index
// seeks through that index. Inserts, updates and deletes write the file in
// place (jet_table_write.h), the rules of the file's relationships kept
// (jet_relations.h), inside SQLite's transactions and savepoints:
// the first write of a transaction takes the file's write lock, its commit
// goes through the journal (jet_journal.h). A damaged page fails the
// statement with "[HY000] " and a message naming the file and page, as does
// a file cut short since it was opened; a refused write with its SQLSTATE
// in the same form. Returns an SQLite code.
int RegisterJetTables(sqlite3 *db, std::shared_ptr<JetFile> file, std::vector<JetTable> tables,
                      std::vector<TableDef> definitions);

#endif
