// Table definitions (TDEF pages) of a Jet file and the usage maps that say
// which pages a table owns.
#ifndef TALLIX_DRIVER_SRC_JET_JET_TABLE_H
#define TALLIX_DRIVER_SRC_JET_JET_TABLE_H
#include <cstdint>
#include <string>
#include <vector>

#include "common/access_types.h"
#include "jet/jet_file.h"

// Column types as the file codes them.
enum JetColumnType : unsigned {
  kJetBool = 0x01,
  kJetByte = 0x02,
  kJetInt = 0x03,
  kJetLong = 0x04,
  kJetMoney = 0x05,
  kJetFloat = 0x06,
  kJetDouble = 0x07,
  kJetDateTime = 0x08,
  kJetBinary = 0x09,
  kJetText = 0x0A,
  kJetOle = 0x0B,
  kJetMemo = 0x0C,
  kJetGuid = 0x0F,
  kJetNumeric = 0x10,
};

struct JetColumn {
  std::string name;                   // Windows-1252
  unsigned type = 0;                  // JetColumnType, or another code this reader does not know
  unsigned number = 0;                // its place in a row's null mask (deleted columns leave gaps)
  unsigned varIndex = 0;              // its entry in a row's table of variable fields
  unsigned fixedOffset = 0;           // where it lies among a row's fixed fields
  unsigned length = 0;                // bytes (0 for memo and OLE)
  unsigned flags = 0;                 // 0x01 fixed length, 0x04 autonumber, ...
  unsigned extraFlags = 0;            // Jet 4 only: 0x01 text kept in the compressed form
  unsigned precision = 0, scale = 0;  // of a numeric column
  // Of a text or memo field, the sort order of its index keys: the language
  // (0x409 General) and in Jet 4 above it the variant (bits 16-23) and the
  // version of the order's table (bits 24-31; 0 the order of Access
  // 2000-2007). Jet 3 keeps one for the whole file, in its header.
  uint32_t sortOrder = 0;
  bool Fixed() const { return (flags & 0x01) != 0; }
  bool AutoNumber() const { return (flags & 0x04) != 0; }
  bool AutoGuid() const { return (flags & 0x40) != 0; }
  bool Compressible() const { return (extraFlags & 0x01) != 0; }
};

// An index as stored: its key fields and the root page of its tree.
struct JetRealIndex {
  struct Key {
    unsigned columnNumber;  // JetColumn::number
    bool ascending;
  };
  std::vector<Key> keys;
  uint32_t rootPage = 0;
  uint32_t usedPagesPointer = 0;  // row holding the map of the index's pages
  unsigned flags = 0;             // 0x01 unique, 0x02 ignore nulls, 0x08 required
};

// An index as Access names it; several may share one real index.
struct JetIndex {
  std::string name;
  unsigned realIndex = 0;  // into JetTable::realIndexes
  unsigned kind = 0;       // 1 primary key, 2 foreign key
};

struct JetTable {
  std::string name;
  uint32_t definitionPage = 0;
  std::vector<uint32_t> definitionPages;  // every page the definition lies on, in order
  uint32_t rowCount = 0;
  uint32_t nextAutoNumber = 0;  // as stored: the last number given (0 before the first)
  unsigned maxColumns = 0, variableColumns = 0;
  std::vector<JetColumn> columns;  // in the order of their numbers
  std::vector<JetRealIndex> realIndexes;
  std::vector<JetIndex> indexes;
  uint32_t usedPagesPointer = 0;  // row holding the map of the table's pages
  uint32_t freePagesPointer = 0;  // row holding the map of those with room for rows
  // Each long-value (memo, OLE) field keeps maps of the long-value pages
  // holding its values, and of those with room.
  struct LongValueMaps {
    unsigned columnNumber;
    uint32_t usedPagesPointer, freePagesPointer;  // 0 for none
  };
  std::vector<LongValueMaps> longValueMaps;
};

// Where the first page of a definition keeps the table's row count and its
// last autonumber (4 bytes each).
size_t JetRowCountOffset(int version);
size_t JetAutoNumberOffset(int version);

// Reads the definition at definitionPage (and the pages it continues on).
// Throws DriverError HY000 naming the file and page where it is damaged.
JetTable ReadJetTable(const JetFile &file, uint32_t definitionPage, const std::string &name);

// The column of table named name exactly (letter case counting, as the
// system tables' fields are looked up), or nullptr.
const JetColumn *JetFindColumn(const JetTable &table, const std::string &name);

// The Access type the driver serves a column as, and for text its size in
// characters: numeric (scaled decimal) fields as Double, GUIDs as their
// 38-character text, binary and OLE data and kinds this reader does not
// know as Binary (their bytes as stored).
AccessType JetAccessType(const JetColumn &column);
int JetTextSize(const JetFile &file, const JetColumn &column);

// The bytes a fixed field of column takes in a row.
size_t JetFixedSize(const JetColumn &column);

// A row of a data page: where it lies and its flags.
struct JetRowSlot {
  uint32_t page = 0;
  unsigned row = 0;
  size_t start = 0, end = 0;  // within the page, end exclusive
  bool deleted = false;       // marked deleted (or a row reached only through a pointer)
  bool moved = false;         // holds a pointer to the row's new place
  bool inPlace = false;       // start and end lie within the page's space for rows
};

// Where a data page's table of rows begins: after its header and its count
// of rows.
size_t JetRowTableAt(const JetFile &file);

// The rows a data (or long-value) page holds. Throws DriverError HY000 when
// the page is not one or its row table is damaged, or (JetRowAt) when a row
// not marked deleted lies outside its place.
unsigned JetRowCount(const JetBytes &page);
JetRowSlot JetRowAt(const JetBytes &page, unsigned row);

// The pages a usage map marks (the map is the row the pointer names: row
// number in the low byte, page above), in ascending order. Throws
// DriverError HY000 when the map is damaged or (unless beyondFile) marks a
// page beyond the file; with beyondFile such pages are left out (the
// file's map of free pages marks pages the file may grow into). mapPages,
// when given, receives the pages of bits a large map keeps apart from its
// row.
std::vector<uint32_t> ReadUsageMap(const JetFile &file, uint32_t pointer,
                                   std::vector<uint32_t> *mapPages = nullptr,
                                   bool beyondFile = false);

#endif
