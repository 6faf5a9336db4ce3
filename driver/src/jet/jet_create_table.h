// Making a user table in a genuine Access file (Jet 4), as the engine lays
// a new one out: its definition, its usage maps, an empty primary key, its
// row in the catalogue and the permissions new tables take. The changes
// stay in the connection's open transaction (JetFile::changed) until it
// commits (jet_journal.h).
#ifndef TALLIX_DRIVER_SRC_JET_JET_CREATE_TABLE_H
#define TALLIX_DRIVER_SRC_JET_JET_CREATE_TABLE_H
#include <string>

#include "common/access_types.h"
#include "jet/jet_table.h"

// Adds the empty table definition.name with definition.columns (names
// Windows-1252, in that order) to file, and an index "PrimaryKey" on the
// field named primaryKey ("" for none). Text fields are kept compressed
// and sorted in the General order, as Access 2000 makes them. New pages are
// added at the end of the file. Returns the table as ReadJetTable reads it.
// Throws DriverError HY000 for a Jet 3 file, a field marked NOT NULL that is
// not the primary key (Access keeps that rule in properties this driver
// does not write) or a definition that would not fit the format's limits,
// 42S01 when the catalogue lists the name already, 42000 for a name Access
// refuses; on a throw the transaction may hold part of the table and must
// be rolled back.
JetTable JetCreateTable(JetFile &file, const TableDef &definition, const std::string &primaryKey);

#endif
