// Rows of a genuine Access table inserted, deleted and updated in place,
// as the engine lays them out: on the table's data pages, in its usage
// maps, with its long values, its row count and its autonumber. Index
// entries are the caller's. Every change goes through the open
// transaction's pages (JetChangePage, JetAllocatePage).
#ifndef TALLIX_DRIVER_SRC_JET_JET_ROW_WRITE_H
#define TALLIX_DRIVER_SRC_JET_JET_ROW_WRITE_H
#include <cstdint>
#include <vector>

#include "jet/jet_rows.h"

// Inserts a row into table; values has one JetValue per table.columns
// entry. An autonumber column given Null gets the table's next number
// (written back into values); given a number, keeps it and raises the
// next number past it as the engine does. A GUID autonumber given Null
// gets a new random GUID (written back). Places the row on the first page
// of the table with room (its map of pages with room) or on a page added
// at the end of the file, marked in the table's maps; writes memo and OLE
// values inline when small (kJetMostInlineLongValue), else on long-value
// pages; raises the definition's row count. Returns the new row's pointer
// (page << 8 | row). Index entries are NOT touched (the caller does them).
// Throws DriverError: 22001, 22003, 22007, 22018 for a value its field
// cannot hold (JetEncodeField), HY000 for a row larger than a page or a
// full file, with the file's pages unchanged by the call in the first cases.
uint32_t JetInsertRow(JetFile &file, JetTable &table, std::vector<JetValue> &values);

// Marks the row deleted as the engine marks it (its offset flagged deleted
// and moved, its bytes given back to the page), frees its long values and
// a moved row's second place, marks the pages as having room and lowers
// the row count. Throws DriverError HY000 when row is not a live row of
// table.
void JetDeleteRow(JetFile &file, JetTable &table, uint32_t row);

// Replaces the row's values (one per table.columns entry; an autonumber
// given Null keeps the row's number). In place when it fits the page where
// the row started; else the row moves to a page with room, as the engine
// moves rows, its first place keeping a pointer to it (a row that moved
// and fits its first place again goes back there). Old long values are
// freed, new ones written. The pointer stays the row's. Throws DriverError
// as JetInsertRow does, and HY000 when row is not a live row of table.
void JetUpdateRow(JetFile &file, JetTable &table, uint32_t row,
                  const std::vector<JetValue> &values);

#endif
