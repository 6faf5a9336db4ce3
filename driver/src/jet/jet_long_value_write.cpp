#include "jet/jet_long_value_write.h"

#include <unordered_set>
#include <vector>

#include "jet/jet_page_write.h"
#include "jet/jet_usage_write.h"

namespace {

constexpr uint32_t kInline = 0x80000000u, kOneRow = 0x40000000u;

// The field's maps; null when its definition keeps none.
const JetTable::LongValueMaps *MapsOf(const JetTable &table, const JetColumn &column) {
  for (const JetTable::LongValueMaps &m : table.longValueMaps)
    if (m.columnNumber == column.number) return &m;
  return nullptr;
}

// The most data one row of a long-value page holds (a chain's row holds
// the pointer to the next besides).
size_t MostInOneRow(const JetFile &file) { return JetMostRowBytes(file) - 4; }

// Adds a long-value page at the end of the file, marked in the field's
// maps as used and with room.
uint32_t NewLongValuePage(JetFile &file, const JetTable::LongValueMaps *maps) {
  const uint32_t page = JetAllocatePage(file);
  JetStartDataPage(file, page, kJetLongValueOwner);
  if (maps) {
    JetMarkUsage(file, maps->usedPagesPointer, page, true);
    JetMarkUsage(file, maps->freePagesPointer, page, true);
  }
  return page;
}

// Adds bytes as a row of page, which has room for it. A page left with too
// little room for another long value's head leaves the map of pages with
// room. Returns the row's pointer.
uint32_t AddRow(JetFile &file, const JetTable::LongValueMaps *maps, uint32_t page,
                const std::string &bytes) {
  const unsigned row = JetAddRow(file, page, bytes, 0);
  if (maps && JetRoomForNewRow(file, page) < kJetLongValueHead)
    JetMarkUsage(file, maps->freePagesPointer, page, false);
  return page << 8 | row;
}

// Places a value's one row on one of the last pages of the field's map of
// pages with room where it fits (JetPagesToTry), else on a new page.
// Returns the row's pointer.
uint32_t PlaceRow(JetFile &file, const JetTable::LongValueMaps *maps, const std::string &bytes) {
  uint32_t page = 0;
  if (maps) {
    for (uint32_t p : JetPagesToTry(file, maps->freePagesPointer)) {
      const JetBytes b = JetPageBytes(file, p);
      if (b.U8(0) == 0x01 && b.U32(4) == kJetLongValueOwner &&
          JetRoomForNewRow(file, p) >= bytes.size()) {
        page = p;
        break;
      }
    }
  }
  return AddRow(file, maps, page ? page : NewLongValuePage(file, maps), bytes);
}

}  // namespace

size_t JetLongValueFieldSize(size_t size, bool inRow) {
  return kJetLongValueHead + (inRow ? size : 0);
}

std::string JetWriteLongValue(JetFile &file, const JetTable &table, const JetColumn &column,
                              const std::string &data, bool inRow) {
  std::string field;
  const uint32_t length = (uint32_t)data.size();
  const JetTable::LongValueMaps *maps = MapsOf(table, column);
  if (inRow) {
    JetAppendLittle(&field, length | kInline, 4);
    JetAppendLittle(&field, 0, 4);
    JetAppendLittle(&field, 0, 4);
    return field + data;
  }
  const size_t most = MostInOneRow(file);
  if (data.size() <= most) {
    JetAppendLittle(&field, length | kOneRow, 4);
    JetAppendLittle(&field, PlaceRow(file, maps, data), 4);
    JetAppendLittle(&field, 0, 4);
    return field;
  }
  // A chain: every part is row 0 of a new page of its own, the first part
  // on the lowest, as the engine writes them; a part placed on a shared
  // page after other rows is not read by every reader (mdb-reader takes a
  // part's end from the row before it, flags and all). Written from the
  // last part back, each row needing the pointer to the next.
  const size_t parts = (data.size() + most - 1) / most;
  std::vector<uint32_t> pages;
  for (size_t part = 0; part < parts; ++part) pages.push_back(NewLongValuePage(file, maps));
  uint32_t next = 0;
  for (size_t part = parts; part-- > 0;) {
    std::string row;
    JetAppendLittle(&row, next, 4);
    row.append(data, part * most, most);
    next = AddRow(file, maps, pages[part], row);
  }
  JetAppendLittle(&field, length, 4);
  JetAppendLittle(&field, next, 4);
  JetAppendLittle(&field, 0, 4);
  return field;
}

void JetFreeLongValue(JetFile &file, const JetTable &table, const JetColumn &column,
                      const std::string &field) {
  if (field.size() < kJetLongValueHead) return;
  const unsigned char *head = (const unsigned char *)field.data();
  const uint32_t kind = JetGetLittle(head, 4) & 0xC0000000u;
  if (kind & kInline) return;
  const JetTable::LongValueMaps *maps = MapsOf(table, column);
  uint32_t pointer = JetGetLittle(head + 4, 4);
  std::unordered_set<uint32_t> seen;
  while (pointer != 0) {
    if (!seen.insert(pointer).second)
      ThrowJetDamaged(file, pointer >> 8, "a long value's chain leads in a circle");
    const uint32_t page = pointer >> 8;
    JetCheckPointer(file, page, table.definitionPage);
    const JetBytes b = JetPageBytes(file, page);
    if (b.U8(0) != 0x01 || b.U32(4) != kJetLongValueOwner)
      ThrowJetDamaged(file, page, "not a long-value page");
    const JetRowSlot slot = JetRowAt(b, pointer & 0xFF);
    if (slot.deleted) ThrowJetDamaged(file, page, "a long value's row is deleted");
    const uint32_t next = kind == kOneRow ? 0 : b.U32(slot.start);
    JetSetRow(file, page, slot.row, std::string(), kJetRowDeleted | kJetRowMoved);
    if (maps) JetMarkUsage(file, maps->freePagesPointer, page, true);
    pointer = next;
  }
}
