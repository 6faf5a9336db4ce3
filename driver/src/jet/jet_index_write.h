// Keeps a Jet index's tree right as rows come and go: entries added and
// removed in order, pages split as they fill and let go as they empty,
// through the open transaction's pages (jet_file.h), never the file.
#ifndef TALLIX_DRIVER_SRC_JET_JET_INDEX_WRITE_H
#define TALLIX_DRIVER_SRC_JET_JET_INDEX_WRITE_H
#include <cstdint>
#include <string>

#include "jet/jet_table.h"

// Adds the entry (key, as JetMakeIndexKey forms it, and the row pointer
// row = page << 8 | row) to the tree of table.realIndexes[realIndex] in
// order (by key, then row pointer): a full page splits in two (in half, or
// keeping a last page full when the entry goes after every other), up as
// many levels as needed; a full root moves its entries to two new pages
// and stays at its page, one level higher. New pages are appended to the
// file and marked in the index's usage map. Leaves the engine chained after
// the last one a node lists are listed first. Raises the index's counts in
// the table definition (its entries, and its distinct keys when the key is
// new). Throws DriverError HY000 "cannot be written in place" when the
// index's root is no index page or its usage map cannot mark a new page,
// HY000 naming the page when an index page is damaged.
void JetInsertIndexEntry(JetFile &file, const JetTable &table, unsigned realIndex,
                         const std::string &key, uint32_t row);

// Removes that entry, lowering the counts. A page left empty is taken out
// of its level's chain, its parent's entry and the index's usage map; an
// emptied root becomes an empty leaf. Pages are not merged. Throws
// DriverError HY000 naming the leaf as damage when the entry is not there.
void JetDeleteIndexEntry(JetFile &file, const JetTable &table, unsigned realIndex,
                         const std::string &key, uint32_t row);

// Whether an entry with this key names a row other than exceptRow (for
// unique indexes). A key with a null field never conflicts, as in Access.
// False when the index's root is no index page (nothing to conflict with).
bool JetIndexKeyTaken(const JetFile &file, const JetTable &table, unsigned realIndex,
                      const std::string &key, uint32_t exceptRow);

#endif
