#include "jet/jet_page_write.h"

#include <cstring>

#include "common/driver_error.h"
#include "jet/jet_table.h"

namespace {

// Where a version keeps a data page's count of rows; its table of row
// offsets follows.
size_t RowCountAt(const JetFile &file) { return file.header.version == 3 ? 0x08 : 0x0C; }

// The lowest byte of the page's rows (the page's end when it has none).
size_t RowsStart(const JetFile &file, const unsigned char *p) {
  const size_t countAt = RowCountAt(file);
  const unsigned rows = JetGetLittle(p + countAt, 2);
  return rows == 0 ? file.header.pageSize : JetGetLittle(p + countAt + 2 * rows, 2) & 0x1FFF;
}

// The gap between the table of rows and the rows, as the header's
// free-space figure gives it.
size_t Gap(const JetFile &file, const unsigned char *p) {
  const size_t tableEnd = RowCountAt(file) + 2 + 2 * (size_t)JetGetLittle(p + RowCountAt(file), 2);
  const size_t start = RowsStart(file, p);
  return start > tableEnd ? start - tableEnd : 0;
}

// A deleted row's number a new row may take (the engine's mark, both
// flags, and no bytes left); -1 when there is none. A row flagged only
// deleted may be a moved row's second place, which lives on.
int FreeRowNumber(const JetFile &file, const unsigned char *p) {
  const size_t countAt = RowCountAt(file);
  const unsigned rows = JetGetLittle(p + countAt, 2);
  for (unsigned r = 0; r < rows; ++r) {
    const unsigned raw = JetGetLittle(p + countAt + 2 + 2 * r, 2);
    const size_t end =
        r == 0 ? file.header.pageSize : JetGetLittle(p + countAt + 2 * r, 2) & 0x1FFF;
    if ((raw & 0xC000) == 0xC000 && (raw & 0x1FFF) == end) return (int)r;
  }
  return -1;
}

}  // namespace

void JetStartDataPage(JetFile &file, uint32_t page, uint32_t owner) {
  unsigned char *p = JetChangePage(file, page);
  memset(p, 0, file.header.pageSize);
  p[0] = 0x01;
  p[1] = 0x01;
  for (int i = 0; i < 4; ++i) p[4 + i] = (unsigned char)(owner >> (8 * i));
  JetSetLittle(p + 2, (unsigned)Gap(file, p), 2);
}

size_t JetRoomForNewRow(const JetFile &file, uint32_t page) {
  const JetBytes b = JetPageBytes(file, page);
  const size_t gap = Gap(file, b.data);
  if (FreeRowNumber(file, b.data) >= 0) return gap;
  if (JetRowCount(b) >= kJetMostRowsOnPage) return 0;
  return gap > 2 ? gap - 2 : 0;
}

size_t JetRoomForRow(const JetFile &file, uint32_t page, unsigned row) {
  const JetBytes b = JetPageBytes(file, page);
  const JetRowSlot slot = JetRowAt(b, row);
  return Gap(file, b.data) + (slot.end > slot.start ? slot.end - slot.start : 0);
}

size_t JetMostRowBytes(const JetFile &file) { return file.header.pageSize - RowCountAt(file) - 4; }

unsigned JetAddRow(JetFile &file, uint32_t page, const std::string &bytes, unsigned flags) {
  const int reused = FreeRowNumber(file, JetPage(file, page));
  if (reused >= 0) {
    JetSetRow(file, page, (unsigned)reused, bytes, flags);
    return (unsigned)reused;
  }
  const size_t countAt = RowCountAt(file);
  unsigned char *p = JetChangePage(file, page);
  const unsigned rows = JetGetLittle(p + countAt, 2);
  const size_t start = RowsStart(file, p) - bytes.size();
  memcpy(p + start, bytes.data(), bytes.size());
  JetSetLittle(p + countAt + 2 + 2 * rows, (unsigned)start | flags, 2);
  JetSetLittle(p + countAt, rows + 1, 2);
  JetSetLittle(p + 2, (unsigned)Gap(file, p), 2);
  return rows;
}

void JetSetRow(JetFile &file, uint32_t page, unsigned row, const std::string &bytes,
               unsigned flags) {
  const JetRowSlot slot = JetRowAt(JetPageBytes(file, page), row);
  const size_t countAt = RowCountAt(file);
  unsigned char *p = JetChangePage(file, page);
  const unsigned rows = JetGetLittle(p + countAt, 2);
  // The row ends where the row before it starts; a deleted row's start may
  // not be its own, so its size is taken as none.
  const size_t end = slot.end, oldSize = slot.inPlace ? slot.end - slot.start : 0;
  const size_t low = RowsStart(file, p);
  const long delta = (long)bytes.size() - (long)oldSize;  // the rows below move down by it
  const size_t below = end - oldSize - low;               // bytes of the rows below
  memmove(p + low - delta, p + low, below);
  memcpy(p + end - bytes.size(), bytes.data(), bytes.size());
  JetSetLittle(p + countAt + 2 + 2 * row, (unsigned)(end - bytes.size()) | flags, 2);
  for (unsigned r = row + 1; r < rows; ++r) {
    unsigned char *entry = p + countAt + 2 + 2 * r;
    const unsigned raw = JetGetLittle(entry, 2);
    JetSetLittle(entry, (unsigned)(((raw & 0x1FFF) - delta) | (raw & 0xE000)), 2);
  }
  JetSetLittle(p + 2, (unsigned)Gap(file, p), 2);
}
