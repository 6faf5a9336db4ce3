// Seeks through a Jet index: the rows whose key starts with a given value,
// found by walking from the index's root to its leaves instead of reading
// the table.
#ifndef TALLIX_DRIVER_SRC_JET_JET_INDEX_H
#define TALLIX_DRIVER_SRC_JET_JET_INDEX_H
#include <cstdint>
#include <string>
#include <vector>

#include "jet/jet_table.h"

// Where an index page of a version keeps its parts: the header (free
// space, the table's definition page, the previous and next page of its
// level, the last leaf under a node), the length of the entries' shared
// prefix (one byte in Jet 3, two in Jet 4), the level (0 on a leaf), the
// mask of where entries end and the first entry.
struct JetIndexLayout {
  size_t freeSpace, parentPage, previousPage, nextPage, tailPage, prefixLength, prefixLengthSize,
      level, entryMask, firstEntry;
};
const JetIndexLayout &JetIndexLayoutOf(const JetFile &file);

// Index page types.
constexpr unsigned kJetIndexNode = 0x03, kJetIndexLeaf = 0x04;

// The entries of an index page (node or leaf) in order, each made whole
// (the shared prefix put back in front). Throws DriverError HY000 naming
// the page when they run past it.
std::vector<std::string> JetIndexPageEntries(const JetBytes &page);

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
