// A consistency check of a whole Jet file, for the tests of everything
// that writes one in place: the pages each table, index, long value and
// usage map owns, the rows, the figures the file keeps about them and the
// index entries, checked against each other.
#ifndef TALLIX_DRIVER_SRC_JET_JET_CHECK_H
#define TALLIX_DRIVER_SRC_JET_JET_CHECK_H
#include <cstddef>
#include <string>
#include <vector>

#include "jet/jet_file.h"

struct JetCheckReport {
  // One line per problem, "page N: table T: what" (or "page N: what" for a
  // page no table owns), in the order found.
  std::vector<std::string> problems;
  size_t tables = 0;             // tables checked, Access's own included
  size_t rows = 0;               // live rows found
  size_t pages = 0;              // pages of the file
  size_t indexEntries = 0;       // leaf entries of every index
  size_t entriesNotChecked = 0;  // entries whose key no encoder here can form
};

// Checks every table of file (user tables and MSysObjects and the other
// system tables) and returns the problems found; a file without any is
// consistent. What holds in a consistent file:
// - Each page has one owner at most: the header (page 0), the map of free
//   pages (page 1), a table's definition pages, its data pages (as its
//   usage map marks them), an index's pages (as its tree reaches them and
//   its usage map marks them), a table's long-value pages (as its rows
//   reach them), the pages holding usage maps; a page the map of free pages
//   marks has none. A data or index page that names a table but that
//   nothing owns is a problem unless marked free. (A long-value page that
//   nothing owns is not: the engine leaves the parts of values it deleted
//   where they lie until the file is compacted.)
// - A data page names its table; its free-space figure equals the page's
//   size less its header, its table of rows and the bytes of every row
//   slot (deleted ones included: the engine reclaims their space only when
//   it rewrites the page).
// - Every live row is reached once: a moved row's new place only through
//   its pointer, from a data page of the same table. The definition's row
//   count equals the live rows (but for MSysACEs, whose count the engine
//   keeps loosely). Every field of every row reads.
// - A long value's chain ends (next pointer 0) without a loop and holds
//   exactly the length its head states; every live row of a long-value
//   page is one part of one value, used once; the field's usage map marks
//   the page.
// - Each index's entries, along its chain of leaves, are in strictly
//   ascending order (key bytes, then row pointer); each names a live row of
//   the table, every live row has exactly one entry (but rows whose key
//   fields are all null in an index that ignores nulls, which have none),
//   and the entry's key is the one the row's values make, where the key
//   encoders (jet_index.h) can form it (whole numbers, General-order text;
//   other entries are counted in entriesNotChecked, never as problems). A
//   unique index has no two entries with one key (but for null fields). A
//   node's entries each equal the last entry of the child they lead to,
//   each page names the index's table, and the prev/next links of each
//   level follow the tree (leaves may continue past the tree's last one:
//   the engine adds leaves at the end without updating the nodes).
// Not checked: the index's row count statistics, the maps of pages with
// room for rows (beyond marking only pages the table owns), the catalogue's
// other objects (queries, relationships), text keys of sort orders other
// than General, keys of other types. Damage that stops a part from being
// read (a table's definition, a page's table of rows) is a problem naming
// its page, and the check goes on with the next part; nothing is thrown.
JetCheckReport CheckJetFile(const JetFile &file);

#endif
