// Rows placed on a data page (of a table, or of long values) as the engine
// lays them out: the table of row offsets after the header, the rows
// packed from the page's end in the order of their numbers, the header's
// free-space figure the gap between the two.
#ifndef TALLIX_DRIVER_SRC_JET_JET_PAGE_WRITE_H
#define TALLIX_DRIVER_SRC_JET_JET_PAGE_WRITE_H
#include <cstdint>
#include <string>

#include "jet/jet_file.h"

// Flags of a row's offset: deleted (a deleted row, or the second place of
// a moved row, reached only through its pointer) and moved (the row holds
// the pointer to its second place). The engine marks a deleted row with both.
constexpr unsigned kJetRowDeleted = 0x8000, kJetRowMoved = 0x4000;

// The owner a long-value page names in place of a definition page: "LVAL".
constexpr uint32_t kJetLongValueOwner = 0x4C41564C;

// A row number is one byte: a page holds at most this many.
constexpr unsigned kJetMostRowsOnPage = 256;

// Numbers of size bytes, little-endian, as pages keep them: read, set in
// place, appended to bytes being built.
inline uint32_t JetGetLittle(const unsigned char *p, size_t size) {
  uint32_t v = 0;
  for (size_t i = 0; i < size; ++i) v |= (uint32_t)p[i] << (8 * i);
  return v;
}
inline void JetSetLittle(unsigned char *p, uint64_t v, size_t size) {
  for (size_t i = 0; i < size; ++i) p[i] = (unsigned char)(v >> (8 * i));
}
inline void JetAppendLittle(std::string *out, uint64_t v, size_t size) {
  for (size_t i = 0; i < size; ++i) out->push_back((char)(v >> (8 * i)));
}

// Makes page an empty data page of owner (a definition page or
// kJetLongValueOwner).
void JetStartDataPage(JetFile &file, uint32_t page, uint32_t owner);

// The largest row that fits on page as a new row (0 when none does: no
// gap, or no row number left).
size_t JetRoomForNewRow(const JetFile &file, uint32_t page);

// The largest size row (of page) can take where it lies.
size_t JetRoomForRow(const JetFile &file, uint32_t page, unsigned row);

// The largest row an empty page takes.
size_t JetMostRowBytes(const JetFile &file);

// Adds bytes as a new row of page with flags (kJetRow...); returns its
// number: that of a deleted row (marked with both flags, its bytes given
// back) when the page has one, so that a page emptied by deletes takes
// as many rows again, else a new one.
// The caller has checked JetRoomForNewRow.
unsigned JetAddRow(JetFile &file, uint32_t page, const std::string &bytes, unsigned flags);

// Replaces row's bytes and flags, the rows below it moving to keep the
// page packed; a deleted row keeps its number with no bytes. The caller
// has checked JetRoomForRow.
void JetSetRow(JetFile &file, uint32_t page, unsigned row, const std::string &bytes,
               unsigned flags);

#endif
