#include "jet/jet_usage_write.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/driver_error.h"
#include "jet/jet_page_write.h"
#include "jet/jet_table.h"

namespace {

// The database's map of free pages: row 0 of page 1.
constexpr uint32_t kFreePagesMap = 1u << 8;

void SetBit(unsigned char *bits, uint32_t index, bool on) {
  if (on)
    bits[index / 8] |= (unsigned char)(1u << (index % 8));
  else
    bits[index / 8] &= (unsigned char)~(1u << (index % 8));
}

// The map's bytes to change, in the row pointer names (its length in *size).
unsigned char *MapBytes(JetFile &file, uint32_t pointer, size_t *size) {
  JetCheckPointer(file, pointer >> 8, pointer >> 8);
  const JetRowSlot slot = JetRowAt(JetPageBytes(file, pointer >> 8), pointer & 0xFF);
  if (slot.deleted || slot.end - slot.start < 5)
    ThrowJetDamaged(file, slot.page, "a usage map is missing or too short");
  *size = slot.end - slot.start;
  return JetChangePage(file, slot.page) + slot.start;
}

// The pages each map page of a type 1 map covers.
uint32_t PagesPerMapPage(const JetFile &file) { return (uint32_t)(file.header.pageSize - 4) * 8; }

// Sets or clears page in a type 1 map, adding the map page it needs.
void MarkReferenceMap(JetFile &file, uint32_t pointer, uint32_t page, bool used) {
  size_t size;
  const uint32_t per = PagesPerMapPage(file);
  const size_t k = page / per;
  const unsigned char *map = MapBytes(file, pointer, &size);
  if (1 + 4 * (k + 1) > size) {
    if (!used) return;
    throw DriverError("HY000", "The Access file '" + file.shownPath +
                                   "' cannot be written in place: a usage map cannot reach page " +
                                   std::to_string(page));
  }
  uint32_t mapPage = JetGetLittle(map + 1 + 4 * k, 4);
  if (mapPage == 0) {
    if (!used) return;
    mapPage = JetAllocatePage(file);
    unsigned char *p = JetChangePage(file, mapPage);
    p[0] = 0x05;
    p[1] = 0x01;
    JetSetLittle(MapBytes(file, pointer, &size) + 1 + 4 * k, mapPage, 4);
  }
  JetCheckPointer(file, mapPage, pointer >> 8);
  unsigned char *bits = JetChangePage(file, mapPage);
  if (bits[0] != 0x05) ThrowJetDamaged(file, mapPage, "not a usage map page");
  SetBit(bits + 4, page % per, used);
}

}  // namespace

uint32_t JetAllocatePage(JetFile &file) {
  const uint32_t page = JetAppendPage(file);
  JetMarkUsage(file, kFreePagesMap, page, false);
  return page;
}

void JetMarkUsage(JetFile &file, uint32_t pointer, uint32_t page, bool used) {
  size_t size;
  unsigned char *map = MapBytes(file, pointer, &size);
  if (map[0] == 1) return MarkReferenceMap(file, pointer, page, used);
  if (map[0] != 0) ThrowJetDamaged(file, pointer >> 8, "a usage map of unknown kind");
  const uint32_t start = JetGetLittle(map + 1, 4), bits = (uint32_t)(size - 5) * 8;
  if (page >= start && page - start < bits) return SetBit(map + 5, page - start, used);
  if (!used) return;
  std::vector<uint32_t> marked;
  for (uint32_t i = 0; i < bits; ++i)
    if (map[5 + i / 8] >> (i % 8) & 1) marked.push_back(start + i);
  // Moved to start at the lowest page it marks (on a whole byte), when
  // every page still fits.
  uint32_t low = page;
  for (uint32_t p : marked) low = p < low ? p : low;
  low &= ~7u;
  uint32_t high = page;
  for (uint32_t p : marked) high = p > high ? p : high;
  if (high - low < bits) {
    memset(map + 5, 0, size - 5);
    JetSetLittle(map + 1, low, 4);
    marked.push_back(page);
    for (uint32_t p : marked) SetBit(map + 5, p - low, true);
    return;
  }
  // Else a map of map pages: the row keeps its length, its first byte the
  // kind and then one pointer per map page.
  memset(map, 0, size);
  map[0] = 1;
  marked.push_back(page);
  for (uint32_t p : marked) MarkReferenceMap(file, pointer, p, true);
}

std::vector<uint32_t> JetPagesToTry(const JetFile &file, uint32_t pointer) {
  constexpr size_t kPagesTried = 8;
  const std::vector<uint32_t> marked = ReadUsageMap(file, pointer);
  const size_t tried = std::min(marked.size(), kPagesTried);
  return std::vector<uint32_t>(marked.rbegin(), marked.rbegin() + (long)tried);
}
