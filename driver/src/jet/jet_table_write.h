// Writing a table of a genuine Access file in place: a row and every entry
// of the table's indexes together, the indexes' rules (unique keys) kept.
// The changes stay in the connection's open transaction (JetFile::changed)
// until it commits (jet_journal.h).
#ifndef TALLIX_DRIVER_SRC_JET_JET_TABLE_WRITE_H
#define TALLIX_DRIVER_SRC_JET_JET_TABLE_WRITE_H
#include <cstdint>
#include <vector>

#include "jet/jet_rows.h"

// The values of every field of the row at pointer (page << 8 | row), in
// the order of table.columns. Throws DriverError HY000 when there is no
// such row or it is damaged. *lossy, when given, tells for each field
// whether its text held a character Windows-1252 lacks (read as '?', it
// must not be written back).
std::vector<JetValue> JetReadRowValues(const JetFile &file, const JetTable &table, uint32_t pointer,
                                       std::vector<bool> *lossy);

// Adds a row of values (one per table.columns entry; an autonumber given
// Null takes the table's next number, written back into values) and its
// index entries. Returns the row's pointer. Throws DriverError 23000 when
// a unique index already holds its key, HY000 when a key cannot be formed
// exactly as the Access engine would (the caller's transaction then holds
// part of the write: the statement must be rolled back).
uint32_t JetInsertTableRow(JetFile &file, JetTable &table, std::vector<JetValue> &values);

// Replaces the values of the row at pointer, moving its index entries
// whose keys change; errors as JetInsertTableRow.
void JetUpdateTableRow(JetFile &file, JetTable &table, uint32_t pointer,
                       const std::vector<JetValue> &values);

// Deletes the row at pointer and its index entries.
void JetDeleteTableRow(JetFile &file, JetTable &table, uint32_t pointer);

#endif
