// Seeks through a Jet index: the rows whose key starts with a given value,
// found by walking from the index's root to its leaves instead of reading
// the table.
#ifndef TALLIX_DRIVER_SRC_JET_JET_INDEX_H
#define TALLIX_DRIVER_SRC_JET_JET_INDEX_H
#include <cstdint>
#include <string>
#include <vector>

#include "jet/jet_table.h"

// The key bytes of a whole number in a field of column's type, as an index
// stores them (a flag byte, then the number big-endian with its sign bit
// turned over, so that the bytes sort as the numbers do; every byte turned
// over when descending). False when the column is no whole-number field or
// the number does not fit it, so that no row can hold it.
bool JetEncodeWholeNumberKey(const JetColumn &column, bool ascending, int64_t value,
                             std::string &key);

// Collects into rows the rows whose index entries in index start with key
// (each as page << 8 | row, in index order). Returns false, leaving rows
// empty, when the index is not one this reader can walk (its root is not an
// index page); the caller then reads the table instead. Throws DriverError
// HY000 naming the page when an index page is damaged.
bool JetSeekIndex(const JetFile &file, const JetRealIndex &index, const std::string &key,
                  std::vector<uint32_t> &rows);

// An entry of an index's leaves: its key bytes and the row it names.
struct JetIndexEntry {
  std::string key;
  uint32_t row = 0;  // page << 8 | row
};

// Every entry of the index's leaves in index order, from its first leaf
// along the chain of leaves. Returns false, leaving entries empty, when the
// index's root is no index page. Throws DriverError HY000 naming the page
// when an index page is damaged.
bool JetReadIndexEntries(const JetFile &file, const JetRealIndex &index,
                         std::vector<JetIndexEntry> &entries);

#endif
