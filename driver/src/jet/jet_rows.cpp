#include "jet/jet_rows.h"

#include <cmath>
#include <cstring>
#include <unordered_set>

#include "common/access_dates.h"
#include "jet/jet_text.h"

namespace {

// The first four bytes of a long-value page's header after its type.
constexpr uint32_t kLongValueTag = 0x4C41564C;  // "LVAL"

// A moved row is followed this many times at most; Access moves a row
// once, updating the pointer where it moves again.
constexpr int kMostMoves = 4;

// Where the fields of a row lie: the null mask at its end, the table of
// variable fields before it (in Jet 3 with the jump table that lets one
// byte reach past 255).
void LocateFields(const JetFile &file, JetRow &row) {
  const JetBytes &b = row.bytes;
  const bool jet3 = file.header.version == 3;
  row.storedColumns = jet3 ? b.U8(0) : b.U16(0);
  const size_t maskSize = (row.storedColumns + 7) / 8;
  const size_t head = jet3 ? 1 : 2;
  b.Need(head, maskSize, "a row's null mask");
  row.maskAt = b.size - maskSize;
  row.varOffsets.clear();
  if (row.table->variableColumns == 0) return;
  if (!jet3) {
    if (row.maskAt < head + 2) ThrowJetDamaged(file, b.page, "a row's field table is missing");
    const unsigned count = b.U16(row.maskAt - 2);
    if (row.maskAt - 2 < head + 2 * ((size_t)count + 1))
      ThrowJetDamaged(file, b.page, "a row's field table is larger than the row");
    for (unsigned i = 0; i <= count; ++i) row.varOffsets.push_back(b.U16(row.maskAt - 4 - 2 * i));
    return;
  }
  if (row.maskAt < head + 1) ThrowJetDamaged(file, b.page, "a row's field table is missing");
  const unsigned count = b.U8(row.maskAt - 1);
  long jumps = (long)((b.size - 1) / 256);
  const long tableEnd = (long)row.maskAt - jumps - 2;  // the first entry, counting down
  if (tableEnd - (long)count < (long)head)
    ThrowJetDamaged(file, b.page, "a row's field table is larger than the row");
  if ((tableEnd - (long)count) / 256 < jumps) --jumps;  // the last jump is a filler
  long used = 0;
  for (unsigned i = 0; i <= count; ++i) {
    while (used < jumps && i == b.U8(row.maskAt - 1 - (size_t)used - 1)) ++used;
    row.varOffsets.push_back(b.U8((size_t)(tableEnd - (long)i)) + (unsigned)(used * 256));
  }
}

int64_t SignedLittle(const unsigned char *p, size_t size) {
  uint64_t value = 0;
  for (size_t i = 0; i < size; ++i) value |= (uint64_t)p[i] << (8 * i);
  if (size < 8 && (value >> (8 * size - 1)) & 1) value |= ~0ULL << (8 * size);
  return (int64_t)value;
}

// A long value (memo or OLE): inline after its 12-byte head, in one row
// of a long-value page, or in a chain of such rows each starting with the
// pointer to the next. Where it lies in one piece it is read in place;
// a chain is gathered into storage.
struct LongValue {
  const unsigned char *data;
  size_t size;
};

// parts, when given, receives the parts outside the row, in chain order.
LongValue ReadLongValue(const JetFile &file, const JetBytes &field, std::string &storage,
                        std::vector<JetLongValuePart> *parts = nullptr) {
  field.Need(0, 12, "a long value's head");
  const uint32_t head = field.U32(0);
  const size_t length = head & 0x3FFFFFFF;
  const unsigned kind = head >> 30;
  if (kind & 2) {
    field.Need(12, length, "a long value");
    return {field.data + 12, length};
  }
  storage.clear();
  uint32_t pointer = field.U32(4);
  // A part met twice is a loop, told at once: going round it until the
  // length it claims (up to a gigabyte) would gather as much.
  std::unordered_set<uint32_t> seen;
  uint32_t from = field.page;  // the page holding the pointer
  while (storage.size() < length) {
    if (pointer == 0)
      ThrowJetDamaged(file, field.page, "a long value's chain ends before its length");
    if (!seen.insert(pointer).second)
      ThrowJetDamaged(file, pointer >> 8, "a long value's chain leads in a circle");
    JetCheckPointer(file, pointer >> 8, from);
    const JetBytes page = JetPageBytes(file, pointer >> 8);
    if (page.U8(0) != 0x01 || page.U32(4) != kLongValueTag)
      ThrowJetDamaged(file, page.page, "not a long-value page");
    const JetRowSlot slot = JetRowAt(page, pointer & 0xFF);
    if (!slot.inPlace) ThrowJetDamaged(file, page.page, "a long value lies outside its place");
    size_t start = slot.start, size = slot.end - slot.start;
    if (kind == 1) {
      if (size < length) ThrowJetDamaged(file, page.page, "a long value is shorter than it says");
      if (parts) parts->push_back({pointer, 0, size});
      return {page.data + start, length};
    }
    if (size < 4) ThrowJetDamaged(file, page.page, "a long value's part has no pointer");
    if (seen.size() == 1) storage.reserve(length < (1u << 20) ? length : (1u << 20));
    if (parts) parts->push_back({pointer, page.U32(start), size - 4});
    pointer = page.U32(start);
    from = page.page;
    start += 4;
    size -= 4;
    const size_t take = size < length - storage.size() ? size : length - storage.size();
    storage.append((const char *)page.data + start, take);
  }
  return {(const unsigned char *)storage.data(), storage.size()};
}

// The 16 bytes of a GUID as Access shows it: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
std::string GuidText(const unsigned char *g) {
  char text[40];
  snprintf(text, sizeof text,
           "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g[3], g[2],
           g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13], g[14],
           g[15]);
  return text;
}

// A scaled decimal: a sign byte (0x80 negative), then a 128-bit whole
// number as four little-endian 32-bit words, the most significant first.
double NumericValue(const unsigned char *p, unsigned scale) {
  double value = 0;
  for (int word = 0; word < 4; ++word) {
    const unsigned char *w = p + 1 + 4 * word;
    value = value * 4294967296.0 + (double)((uint32_t)w[0] | (uint32_t)w[1] << 8 |
                                            (uint32_t)w[2] << 16 | (uint32_t)w[3] << 24);
  }
  value /= std::pow(10.0, (double)scale);
  return (p[0] & 0x80) ? -value : value;
}

}  // namespace

bool JetPageOfTable(const JetBytes &page, const JetTable &table) {
  return page.U8(0) == 0x01 && page.U32(4) == table.definitionPage;
}

bool JetOpenRow(const JetFile &file, const JetTable &table, const JetBytes &firstPage,
                const JetRowSlot &first, JetRow &row) {
  if (first.deleted) return false;
  JetRowSlot slot = first;
  JetBytes page = firstPage;
  for (int moves = 0; slot.moved; ++moves) {
    if (moves >= kMostMoves) ThrowJetDamaged(file, slot.page, "a moved row leads in a circle");
    const JetBytes at{&file, slot.page, page.data + slot.start, slot.end - slot.start};
    const uint32_t pointer = at.U32(0);
    JetCheckPointer(file, pointer >> 8, slot.page);
    page = JetPageBytes(file, pointer >> 8);
    if (!JetPageOfTable(page, table))
      ThrowJetDamaged(file, page.page, "a moved row leads to a page of another table");
    slot = JetRowAt(page, pointer & 0xFF);
    // The row's new place is marked deleted, so that a walk over its page
    // skips it; it is read here, through its pointer.
    if (!slot.inPlace) ThrowJetDamaged(file, page.page, "a moved row lies outside its place");
  }
  row.table = &table;
  row.bytes = JetBytes{&file, slot.page, page.data + slot.start, slot.end - slot.start};
  LocateFields(file, row);
  return true;
}

bool JetFieldBytes(const JetFile &file, const JetRow &row, const JetColumn &c, JetBytes *field) {
  const JetBytes &b = row.bytes;
  const bool present = c.number < row.storedColumns;
  const bool notNull = present && (b.U8(row.maskAt + c.number / 8) >> (c.number % 8) & 1);
  if (!notNull || c.type == kJetBool) return notNull;
  size_t at, size;
  if (c.Fixed()) {
    at = (file.header.version == 3 ? 1 : 2) + c.fixedOffset;
    size = JetFixedSize(c);
  } else {
    if (c.varIndex + 1 >= row.varOffsets.size()) return false;  // added after the row was written
    at = row.varOffsets[c.varIndex];
    const size_t end = row.varOffsets[c.varIndex + 1];
    if (end < at) ThrowJetDamaged(file, b.page, "a field ends before it starts");
    size = end - at;
  }
  b.Need(at, size, "a field");
  if (at + size > row.maskAt) ThrowJetDamaged(file, b.page, "a field overlaps the null mask");
  *field = JetBytes{&file, b.page, b.data + at, size};
  return true;
}

JetValue JetReadField(const JetFile &file, const JetRow &row, const JetColumn &c, bool *lossy) {
  JetValue v;
  const JetBytes &b = row.bytes;
  JetBytes field;
  const bool notNull = JetFieldBytes(file, row, c, &field);
  if (c.type == kJetBool) {
    v.kind = JetValue::Integer;
    v.integer = notNull ? 1 : 0;
    return v;
  }
  if (!notNull) return v;
  const size_t size = field.size;
  const unsigned char *p = field.data;
  auto need = [&](size_t bytes) {
    if (size < bytes) ThrowJetDamaged(file, b.page, "a field is shorter than its type");
  };
  switch (c.type) {
    case kJetByte:
      need(1);
      v.kind = JetValue::Integer;
      v.integer = p[0];
      break;
    case kJetInt:
      need(2);
      v.kind = JetValue::Integer;
      v.integer = SignedLittle(p, 2);
      break;
    case kJetLong:
      need(4);
      v.kind = JetValue::Integer;
      v.integer = SignedLittle(p, 4);
      break;
    case kJetMoney:
      need(8);
      v.kind = JetValue::Integer;  // ten-thousandths, as the driver keeps Currency
      v.integer = SignedLittle(p, 8);
      break;
    case kJetFloat: {
      need(4);
      float f;
      memcpy(&f, p, 4);
      v.kind = JetValue::Real;
      v.real = f;
      break;
    }
    case kJetDouble:
      need(8);
      v.kind = JetValue::Real;
      memcpy(&v.real, p, 8);
      break;
    case kJetDateTime: {
      need(8);
      double serial;
      memcpy(&serial, p, 8);
      if (!DateFromSerial(serial, v.bytes))
        ThrowJetDamaged(file, b.page, "a date lies outside the years 100 to 9999");
      v.kind = JetValue::Text;
      v.real = serial;
      v.storedDate = true;
      break;
    }
    case kJetGuid:
      need(16);
      v.kind = JetValue::Text;
      v.bytes = GuidText(p);
      break;
    case kJetNumeric:
      need(17);
      v.kind = JetValue::Real;
      v.real = NumericValue(p, c.scale);
      break;
    case kJetText:
      v.kind = JetValue::Text;
      v.bytes = JetTextToCp1252(file.header.version, p, size, lossy);
      break;
    case kJetMemo: {
      std::string storage;
      const LongValue raw = ReadLongValue(file, field, storage);
      v.kind = JetValue::Text;
      v.bytes = JetTextToCp1252(file.header.version, raw.data, raw.size, lossy);
      break;
    }
    case kJetOle: {
      std::string storage;
      const LongValue raw = ReadLongValue(file, field, storage);
      v.kind = JetValue::Blob;
      if (raw.data == (const unsigned char *)storage.data())
        v.bytes = std::move(storage);
      else
        v.bytes.assign((const char *)raw.data, raw.size);
      break;
    }
    default:  // binary, and kinds this reader does not know: the bytes as stored
      v.kind = JetValue::Blob;
      v.bytes.assign((const char *)p, size);
  }
  return v;
}

std::vector<JetLongValuePart> JetLongValueParts(const JetFile &file, const JetRow &row,
                                                const JetColumn &column, size_t *length) {
  std::vector<JetLongValuePart> parts;
  *length = 0;
  JetBytes field;
  if ((column.type != kJetMemo && column.type != kJetOle) ||
      !JetFieldBytes(file, row, column, &field))
    return parts;
  std::string storage;
  *length = ReadLongValue(file, field, storage, &parts).size;
  return parts;
}

void JetStartScan(JetScan &scan, const JetFile &file, const JetTable &table) {
  scan = JetScan();
  scan.file = &file;
  scan.table = &table;
  JetCheckPointer(file, table.usedPagesPointer >> 8, table.definitionPage);
  scan.pages = ReadUsageMap(file, table.usedPagesPointer);
}

bool JetNextRow(JetScan &scan, JetRow &row) {
  for (;;) {
    while (scan.nextRow < scan.rows) {
      const JetRowSlot slot = JetRowAt(scan.page, scan.nextRow++);
      if (JetOpenRow(*scan.file, *scan.table, scan.page, slot, row)) return true;
    }
    if (scan.nextPage >= scan.pages.size()) return false;
    scan.page = JetPageBytes(*scan.file, scan.pages[scan.nextPage++]);
    scan.rows = 0;
    scan.nextRow = 0;
    // The map may mark pages the table gave up or holds for other uses.
    if (!JetPageOfTable(scan.page, *scan.table)) continue;
    scan.rows = JetRowCount(scan.page);
  }
}
