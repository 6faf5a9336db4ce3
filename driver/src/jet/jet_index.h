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

// The key bytes that lead a seek to the rows whose text or memo field
// column reads as text (Windows-1252, letter case not counting), as an index
// of file stores them (see JetEncodeTextKey). False when no key can: the
// field's sort order is not the General one this driver knows (Access 97's,
// or Access 2000-2007's in Jet 4), the encoder refuses the text, or, in
// Jet 4, the text holds '?', which also stands for each character of a row
// that Windows-1252 lacks.
bool JetEncodeTextSeekKey(const JetFile &file, const JetColumn &column, bool ascending,
                          const std::string &text, std::string &key);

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

// An index page as stored: a node (type 3) or a leaf (type 4), its
// neighbours on its level, and its entries made whole (the shared prefix
// put back). A leaf entry is the key, then the row it names (three bytes
// of page, one of row); a node entry holds the last entry of a child page,
// then that page's number (four bytes, big-endian).
struct JetIndexPage {
  unsigned type = 0;
  uint32_t table = 0;  // the definition page of the index's table
  uint32_t prev = 0, next = 0, tail = 0;
  std::vector<std::string> entries;
};

// Reads index page page. Throws DriverError HY000 naming the page when it
// is no index page or its entries are damaged.
JetIndexPage ReadJetIndexPage(const JetFile &file, uint32_t page);

#endif
