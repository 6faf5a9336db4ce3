/*
 * Reads a table's definition and answers questions about its columns, data pages and usage maps.
 * The definition's chained pages are joined into one buffer, and the counts are read from it at
 * the offsets the file's version uses. The rest of the buffer is read in strict order, with one
 * cursor `at` moving through real-index headers, column blocks, column names, real-index blocks,
 * index blocks, index names and long-value maps. Each step only knows where it starts from where
 * the previous one ended. The row-table and usage-map helpers decode slot offsets and page bitmaps
 * for the readers and writers of rows.
 */
#include "jet/jet_table.h"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <vector>

#include "common/sql_names.h"
#include "jet/jet_text.h"

namespace {

// Access allows 255 fields and 32 indexes a table; more than this is damage.
constexpr unsigned kMostColumns = 4096, kMostIndexes = 1024;

// Where a version keeps each part of a definition.
struct TableLayout {
  // Offsets from the start of the definition, then realIndexSize and columnSize: the sizes of each
  // real-index header and each column block.
  size_t rowCount, autoNumber, maxColumns, variableColumns, columnCount, indexCount, realIndexCount,
      usedPages, realIndexes, realIndexSize, columnSize;
  // Offsets within one column block.
  size_t columnNumber, columnVarIndex, columnPrecision, columnFlags, columnFixedOffset,
      columnLength;
  // Offsets within one real-index block, then within one index block; the BlockSize fields are
  // each block's stride.
  size_t realIndexKeys, realIndexUsedPages, realIndexRoot, realIndexFlags, realIndexBlockSize;
  size_t indexRealIndex, indexKind, indexBlockSize;
};

// Filled in field order: for Jet 3 the row count is at 0x0C and a column block is 18 bytes; for
// Jet 4 they are 0x10 and 25.
const TableLayout kJet3 = {0x0C, 0x10, 0x15, 0x17, 0x19, 0x1B, 0x1F, 0x23, 0x2B, 8, 18, 1, 3,
                           11,   13,   14,   16,   0,    30,   34,   38,   39,   4, 19, 20};
const TableLayout kJet4 = {0x10, 0x14, 0x29, 0x2B, 0x2D, 0x2F, 0x33, 0x37, 0x3F, 12, 25, 5, 7,
                           11,   15,   21,   23,   4,    34,   38,   46,   52,   8,  23, 28};

// The definition's bytes: its first page whole, then what each page it
// continues on holds after that page's 8-byte header. A page met twice is
// a loop, told at once: counting pages up to the file's would first
// gather as many bytes as the file holds.
std::vector<unsigned char> DefinitionBytes(const JetFile &file, uint32_t first,
                                           std::vector<uint32_t> &pagesRead) {
  // The first page is kept whole, header included, so the layout's offsets count from the page's
  // start; for example, two 4096-byte pages give 4096 + 4088 bytes.
  std::vector<unsigned char> bytes;
  const size_t size = file.header.pageSize;
  std::unordered_set<uint32_t> seen;
  uint32_t page = first;
  for (uint32_t pages = 0; page != 0; ++pages) {
    // Reported against the first page, since that is the table named by the caller.
    if (!seen.insert(page).second) ThrowJetDamaged(file, first, "its definition pages form a loop");
    JetBytes p = JetPageBytes(file, page);
    if (p.U8(0) != 0x02) ThrowJetDamaged(file, page, "not a table definition page");
    pagesRead.push_back(page);
    bytes.insert(bytes.end(), p.data + (pages == 0 ? 0 : 8), p.data + size);
    // The next definition page's number sits at offset 4 of the header; 0 ends the chain.
    page = p.U32(4);
    if (page != 0) JetCheckPointer(file, page, p.page);
  }
  return bytes;
}

// A name stored in a definition: a length (one byte in Jet 3, two in
// Jet 4) and the name's bytes; at moves past it.
std::string ReadName(const JetBytes &b, int version, size_t &at) {
  // The length counts bytes, not characters; Need throws when the name would run past the buffer.
  size_t length = version == 3 ? b.U8(at) : b.U16(at);
  at += version == 3 ? 1 : 2;
  b.Need(at, length, "a name");
  std::string name = JetTextToCp1252(version, b.data + at, length, nullptr);
  at += length;
  return name;
}

}  // namespace

JetTable ReadJetTable(const JetFile &file, uint32_t definitionPage, const std::string &name) {
  JetTable t;
  // The pages read are recorded in t.definitionPages, in chain order.
  const std::vector<unsigned char> bytes = DefinitionBytes(file, definitionPage, t.definitionPages);
  // The whole joined buffer is labelled with the first page, so damage anywhere in it is reported
  // there.
  const JetBytes b{&file, definitionPage, bytes.data(), bytes.size()};
  const int version = file.header.version;
  const TableLayout &l = version == 3 ? kJet3 : kJet4;
  t.name = name;
  t.definitionPage = definitionPage;
  t.rowCount = b.U32(l.rowCount);
  t.nextAutoNumber = b.U32(l.autoNumber);
  t.maxColumns = b.U16(l.maxColumns);
  t.variableColumns = b.U16(l.variableColumns);
  const unsigned columns = b.U16(l.columnCount);
  const uint32_t indexes = b.U32(l.indexCount), realIndexes = b.U32(l.realIndexCount);
  t.usedPagesPointer = b.U32(l.usedPages);
  // The free-pages pointer is the four bytes right after the used-pages pointer.
  t.freePagesPointer = b.U32(l.usedPages + 4);
  // Checked before any loop runs, so damaged counts cannot drive thousands of iterations.
  if (columns > kMostColumns || indexes > kMostIndexes || realIndexes > kMostIndexes)
    ThrowJetDamaged(file, definitionPage, "the table definition counts are impossible");

  // Column blocks follow the real-index headers; for example, Jet 4 with 2 real indexes puts the
  // first column at 0x3F + 2*12 = 0x57.
  size_t at = l.realIndexes + realIndexes * l.realIndexSize;
  for (unsigned i = 0; i < columns; ++i, at += l.columnSize) {
    b.Need(at, l.columnSize, "a field definition");
    JetColumn c;
    c.type = b.U8(at);
    c.number = b.U16(at + l.columnNumber);
    c.varIndex = b.U16(at + l.columnVarIndex);
    c.precision = b.U8(at + l.columnPrecision);
    c.scale = b.U8(at + l.columnPrecision + 1);
    // (A Jet 3 text field keeps its code page there.)
    if (c.type == kJetText || c.type == kJetMemo)
      c.sortOrder = version == 3 ? file.header.sortOrder
                                 : b.U16(at + l.columnPrecision) |
                                       (uint32_t)b.U16(at + l.columnPrecision + 2) << 16;
    c.flags = b.U8(at + l.columnFlags);
    // Only Jet 4 has a second flag byte.
    if (version != 3) c.extraFlags = b.U8(at + l.columnFlags + 1);
    c.fixedOffset = b.U16(at + l.columnFixedOffset);
    c.length = b.U16(at + l.columnLength);
    t.columns.push_back(c);
  }
  // Access refuses two fields whose names differ only in case; the engine
  // the table is served through would refuse the whole file for them with
  // a message that names neither the file nor the page.
  std::set<std::string> names;
  // Names follow all the column blocks, in the same order as the blocks, so they are read before
  // the sort below reorders the columns.
  for (JetColumn &c : t.columns) {
    c.name = ReadName(b, version, at);
    if (!names.insert(Lower(c.name)).second)
      ThrowJetDamaged(file, definitionPage, "two fields have the same name");
  }
  // Sorting by number makes duplicate numbers adjacent, so the check that follows needs only to
  // compare neighbours.
  std::stable_sort(t.columns.begin(), t.columns.end(),
                   [](const JetColumn &x, const JetColumn &y) { return x.number < y.number; });
  for (size_t i = 1; i < t.columns.size(); ++i)
    if (t.columns[i].number == t.columns[i - 1].number)
      ThrowJetDamaged(file, definitionPage, "two fields have the same number");

  for (uint32_t i = 0; i < realIndexes; ++i, at += l.realIndexBlockSize) {
    b.Need(at, l.realIndexBlockSize, "an index definition");
    JetRealIndex r;
    // Ten key slots of 3 bytes each: a 16-bit column number (0xFFFF marks an unused slot) and a
    // byte taken as true when nonzero.
    for (size_t k = 0; k < 10; ++k) {
      unsigned number = b.U16(at + l.realIndexKeys + 3 * k);
      if (number == 0xFFFF) continue;
      r.keys.push_back({number, b.U8(at + l.realIndexKeys + 3 * k + 2) != 0});
    }
    r.usedPagesPointer = b.U32(at + l.realIndexUsedPages);
    r.rootPage = b.U32(at + l.realIndexRoot);
    r.usedPagesPointer = b.U32(at + l.realIndexRoot - 4);  // just before the root
    r.flags = b.U8(at + l.realIndexFlags);
    t.realIndexes.push_back(r);
  }
  for (uint32_t i = 0; i < indexes; ++i, at += l.indexBlockSize) {
    b.Need(at, l.indexBlockSize, "an index definition");
    JetIndex x;
    x.realIndex = b.U32(at + l.indexRealIndex);
    x.kind = b.U8(at + l.indexKind);
    // The index must name a real index within the count read above.
    if (x.realIndex >= realIndexes)
      ThrowJetDamaged(file, definitionPage, "an index names no stored index");
    t.indexes.push_back(x);
  }
  // Index names follow all the index blocks, in the same order.
  for (JetIndex &x : t.indexes) x.name = ReadName(b, version, at);
  // Then the maps of each long-value field's pages, up to a column number
  // 0xFFFF. What follows is taken only while it names a memo or OLE field:
  // the reader never needed it, so a definition that lacks it still reads.
  for (unsigned i = 0; at + 10 <= b.size && i < kMostColumns; ++i, at += 10) {
    const unsigned number = b.U16(at);
    const bool longValue = std::any_of(t.columns.begin(), t.columns.end(), [&](const JetColumn &c) {
      return c.number == number && (c.type == kJetMemo || c.type == kJetOle);
    });
    if (!longValue) break;
    t.longValueMaps.push_back({number, b.U32(at + 2), b.U32(at + 6)});
  }
  return t;
}

// These are the same offsets ReadJetTable reads, given by version.
size_t JetRowCountOffset(int version) { return (version == 3 ? kJet3 : kJet4).rowCount; }
size_t JetAutoNumberOffset(int version) { return (version == 3 ? kJet3 : kJet4).autoNumber; }

// A type without a size of its own, such as text or binary, uses the column's declared length.
size_t JetFixedSize(const JetColumn &c) {
  switch (c.type) {
    case kJetByte:
      return 1;
    case kJetInt:
      return 2;
    case kJetLong:
    case kJetFloat:
      return 4;
    case kJetMoney:
    case kJetDouble:
    case kJetDateTime:
      return 8;
    case kJetGuid:
      return 16;
    case kJetNumeric:
      return 17;
    default:
      return c.length;
  }
}

const JetColumn *JetFindColumn(const JetTable &table, const std::string &name) {
  for (const JetColumn &c : table.columns)
    if (c.name == name) return &c;
  return nullptr;
}

AccessType JetAccessType(const JetColumn &c) {
  switch (c.type) {
    case kJetBool:
      return AccessType::YesNo;
    case kJetByte:
      return AccessType::Byte;
    case kJetInt:
      return AccessType::Integer;
    case kJetLong:
      return c.AutoNumber() ? AccessType::Counter : AccessType::Long;
    case kJetMoney:
      return AccessType::Currency;
    case kJetFloat:
      return AccessType::Single;
    case kJetDouble:
    case kJetNumeric:
      return AccessType::Double;
    case kJetDateTime:
      return AccessType::DateTime;
    case kJetText:
    case kJetGuid:
      return AccessType::Text;
    case kJetMemo:
      return AccessType::Memo;
    default:
      return AccessType::Binary;
  }
}

// Jet 4 stores text lengths in bytes, two per character, so a length of 100 means 50 characters. A
// GUID shows as 38 characters: 32 hex digits, 4 hyphens and 2 braces.
int JetTextSize(const JetFile &file, const JetColumn &c) {
  if (c.type == kJetGuid) return 38;
  if (c.type != kJetText) return 0;
  const int chars = file.header.version == 3 ? (int)c.length : (int)c.length / 2;
  return chars < 1 ? 1 : chars > 255 ? 255 : chars;
}

// Where the row table starts; the 16-bit row count is stored just before it.
size_t JetRowTableAt(const JetFile &file) { return file.header.version == 3 ? 0x0A : 0x0E; }

unsigned JetRowCount(const JetBytes &page) {
  const unsigned type = page.U8(0);
  if (type != 0x01) ThrowJetDamaged(*page.file, page.page, "not a data page");
  const size_t tableAt = JetRowTableAt(*page.file);
  const unsigned rows = page.U16(tableAt - 2);
  page.Need(tableAt, 2 * (size_t)rows, "the table of rows");
  return rows;
}

// Rows are packed from the page's end downward, so row 0 ends at the page's end and row n ends
// where row n-1 starts. For example, on a 4096-byte page, entries 0x0F00 and 0x0E80 give row 0 the
// bytes 0x0F00..0x1000 and row 1 the bytes 0x0E80..0x0F00.
JetRowSlot JetRowAt(const JetBytes &page, unsigned row) {
  const size_t tableAt = JetRowTableAt(*page.file);
  const unsigned rows = JetRowCount(page);
  if (row >= rows) ThrowJetDamaged(*page.file, page.page, "a pointer names a row it does not hold");
  JetRowSlot s;
  s.page = page.page;
  s.row = row;
  const unsigned raw = page.U16(tableAt + 2 * row);
  // The top bit marks a deleted row, the next bit a moved row, and the low 13 bits hold the start
  // offset.
  s.deleted = (raw & 0x8000) != 0;
  s.moved = (raw & 0x4000) != 0;
  s.start = raw & 0x1FFF;
  s.end = row == 0 ? page.size : page.U16(tableAt + 2 * (row - 1)) & 0x1FFF;
  // A deleted slot may fail these bounds without throwing; its caller then checks inPlace.
  s.inPlace = s.start >= tableAt + 2 * rows && s.start < s.end && s.end <= page.size;
  if (!s.deleted && !s.inPlace)
    ThrowJetDamaged(*page.file, page.page,
                    "row " + std::to_string(row) + " lies outside its place");
  return s;
}

std::vector<uint32_t> ReadUsageMap(const JetFile &file, uint32_t pointer,
                                   std::vector<uint32_t> *mapPages, bool beyondFile) {
  const JetBytes holder = JetPageBytes(file, pointer >> 8);
  const JetRowSlot slot = JetRowAt(holder, pointer & 0xFF);
  if (slot.deleted) ThrowJetDamaged(file, slot.page, "a usage map is a deleted row");
  const JetBytes map{&file, slot.page, holder.data + slot.start, slot.end - slot.start};
  std::vector<uint32_t> pages;
  auto mark = [&](uint32_t first, const unsigned char *bits, size_t count, uint32_t from) {
    for (size_t i = 0; i < count; ++i) {
      if (!bits[i]) continue;
      for (unsigned bit = 0; bit < 8; ++bit) {
        if (!(bits[i] & (1u << bit))) continue;
        const uint64_t page = (uint64_t)first + i * 8 + bit;
        if (page >= file.pageCount) {
          // Returning from the lambda stops marking the rest of this block's bits, rather than
          // throwing.
          if (beyondFile) return;
          ThrowJetDamaged(file, from, "a usage map marks a page beyond the file");
        }
        pages.push_back((uint32_t)page);
      }
    }
  };
  const unsigned type = map.U8(0);
  // Kind 0 is a 4-byte first page number followed by a bitmap; bit b of byte i marks page first +
  // 8i + b.
  if (type == 0) {
    map.Need(0, 5, "a usage map");
    mark(map.U32(1), map.data + 5, map.size - 5, slot.page);
  } else if (type == 1) {
    // Kind 1 lists the numbers of map pages; each one covers (pageSize - 4) * 8 pages after its
    // 4-byte header, for example 32736 pages with 4096-byte pages. Map k starts at page k *
    // perPage.
    const size_t perPage = (file.header.pageSize - 4) * 8;
    // Only whole 4-byte pointers are read; a zero pointer covers no pages, and its range is
    // skipped.
    for (size_t k = 0; 1 + 4 * k + 4 <= map.size; ++k) {
      const uint32_t mapPage = map.U32(1 + 4 * k);
      if (mapPage == 0) continue;
      JetCheckPointer(file, mapPage, slot.page);
      const JetBytes bits = JetPageBytes(file, mapPage);
      if (bits.U8(0) != 0x05) ThrowJetDamaged(file, mapPage, "not a usage map page");
      if (mapPages) mapPages->push_back(mapPage);
      mark((uint32_t)(k * perPage), bits.data + 4, bits.size - 4, mapPage);
    }
  } else {
    ThrowJetDamaged(file, slot.page, "a usage map of unknown kind");
  }
  return pages;
}
