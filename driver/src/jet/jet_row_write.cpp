#include "jet/jet_row_write.h"

#include <random>

#include "common/driver_error.h"
#include "jet/jet_field_write.h"
#include "jet/jet_long_value_write.h"
#include "jet/jet_page_write.h"
#include "jet/jet_usage_write.h"

namespace {

// A row's fields ready to be laid out, in the order of table.columns.
struct Field {
  bool present = false;    // not NULL (a Yes/No field: Yes)
  std::string bytes;       // as stored; a long value: its data until placed
  bool longValue = false;  // memo or OLE
  bool inRow = false;      // a long value kept in the row
};

[[noreturn]] void Refuse(const JetFile &file, const std::string &why) {
  throw DriverError("HY000",
                    "The Access file '" + file.shownPath + "' cannot be written in place: " + why);
}

bool IsLongValue(const JetColumn &c) { return c.type == kJetMemo || c.type == kJetOle; }

// The size a field takes in the row as it will be laid out.
size_t FieldSize(const Field &f) {
  if (!f.present) return 0;
  return f.longValue ? JetLongValueFieldSize(f.bytes.size(), f.inRow) : f.bytes.size();
}

// The row of fields as the engine lays it out. Jet 4: the count of
// columns (2 bytes), the fixed fields at their offsets, the variable
// fields in the order of their slots, the offset where they end, their
// offsets last slot first, their count, the null mask. Jet 3 the same with
// one-byte counts and offsets, and before the count a jump table naming
// the first slot past each 256 bytes (one entry per 256 bytes of the row,
// the last 0xFF when it is not needed). A table without variable slots
// keeps only the count, the fixed fields and the mask.
std::string LayOutRow(const JetFile &file, const JetTable &table,
                      const std::vector<Field> &fields) {
  const bool jet3 = file.header.version == 3;
  unsigned columns = table.maxColumns, slots = table.variableColumns;
  size_t fixedSize = 0;
  for (const JetColumn &c : table.columns) {
    columns = c.number + 1 > columns ? c.number + 1 : columns;
    if (c.type == kJetBool) continue;
    if (c.Fixed())
      fixedSize =
          c.fixedOffset + JetFixedSize(c) > fixedSize ? c.fixedOffset + JetFixedSize(c) : fixedSize;
    else
      slots = c.varIndex + 1 > slots ? c.varIndex + 1 : slots;
  }
  const size_t head = jet3 ? 1 : 2;
  std::string row;
  if (jet3)
    row.push_back((char)columns);
  else
    JetAppendLittle(&row, columns, 2);
  row.resize(head + fixedSize, '\0');
  std::vector<unsigned char> mask((columns + 7) / 8, 0);
  std::vector<const Field *> bySlot(slots, nullptr);
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const JetColumn &c = table.columns[i];
    const Field &f = fields[i];
    if (!f.present) continue;
    mask[c.number / 8] |= (unsigned char)(1u << (c.number % 8));
    if (c.type == kJetBool) continue;
    if (c.Fixed())
      row.replace(head + c.fixedOffset, f.bytes.size(), f.bytes);
    else
      bySlot[c.varIndex] = &f;
  }
  if (slots > 0) {
    std::vector<size_t> offsets;  // each slot's start, then the end
    for (const Field *f : bySlot) {
      offsets.push_back(row.size());
      if (f) row += f->bytes;
    }
    offsets.push_back(row.size());
    if (!jet3) {
      for (size_t i = offsets.size(); i-- > 0;) JetAppendLittle(&row, (unsigned)offsets[i], 2);
      JetAppendLittle(&row, slots, 2);
    } else {
      const size_t base = row.size() + offsets.size() + 1 + mask.size();
      size_t jumps = 0;
      while ((base + jumps - 1) / 256 > jumps) ++jumps;
      for (size_t i = offsets.size(); i-- > 0;) row.push_back((char)(offsets[i] & 0xFF));
      for (size_t j = jumps; j-- > 0;) {
        unsigned first = 0xFF;
        for (size_t i = 0; i < offsets.size() && first == 0xFF; ++i)
          if (offsets[i] >= (j + 1) * 256) first = (unsigned)i;
        row.push_back((char)first);
      }
      row.push_back((char)slots);
    }
  }
  row.append(mask.begin(), mask.end());
  return row;
}

// The size of the table's smallest row: every field NULL.
size_t SmallestRow(const JetFile &file, const JetTable &table) {
  return LayOutRow(file, table, std::vector<Field>(table.columns.size())).size();
}

// A new GUID (version 4, random) as text.
std::string NewGuid() {
  static std::random_device device;
  char text[40];
  unsigned v[4];
  for (unsigned &x : v) x = device();
  snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%04X%08X}", v[0], v[1] >> 16,
           (v[1] & 0x0FFF) | 0x4000, (v[2] >> 16 & 0x3FFF) | 0x8000, v[2] & 0xFFFF, v[3]);
  return text;
}

// Encodes values into fields, deciding which long values stay in the row:
// those of at most kJetMostInlineLongValue bytes, unless the row would then
// pass what a page holds. Writes nothing to the file.
std::vector<Field> EncodeFields(const JetFile &file, const JetTable &table,
                                const std::vector<JetValue> &values) {
  if (values.size() != table.columns.size())
    Refuse(file, "a row of '" + table.name + "' needs " + std::to_string(table.columns.size()) +
                     " values, not " + std::to_string(values.size()));
  std::vector<Field> fields(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    Field &f = fields[i];
    f.present = JetEncodeField(file, table.columns[i], values[i], &f.bytes);
    f.longValue = IsLongValue(table.columns[i]);
    f.inRow = f.longValue && f.bytes.size() <= kJetMostInlineLongValue;
  }
  auto rowSize = [&] {
    size_t size = SmallestRow(file, table);
    for (const Field &f : fields) size += FieldSize(f);
    return size;
  };
  if (rowSize() > JetMostRowBytes(file))
    for (Field &f : fields) f.inRow = false;
  const size_t size = rowSize();
  if (size > JetMostRowBytes(file))
    Refuse(file, "a row of '" + table.name + "' would take " + std::to_string(size) +
                     " bytes, more than the " + std::to_string(JetMostRowBytes(file)) +
                     " a page holds");
  return fields;
}

// Writes the long values of fields (EncodeFields) and lays out the row.
std::string WriteRow(JetFile &file, const JetTable &table, std::vector<Field> &fields) {
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].present && fields[i].longValue)
      fields[i].bytes =
          JetWriteLongValue(file, table, table.columns[i], fields[i].bytes, fields[i].inRow);
  return LayOutRow(file, table, fields);
}

void SetDefinition32(JetFile &file, const JetTable &table, size_t at, uint32_t value) {
  JetSetLittle(JetChangePage(file, table.definitionPage) + at, value, 4);
}

void SetRowCount(JetFile &file, JetTable &table, uint32_t count) {
  table.rowCount = count;
  SetDefinition32(file, table, JetRowCountOffset(file.header.version), count);
}

// Keeps page in the table's map of pages with room when a row of the
// table still fits on it, else takes it out.
void MarkRoom(JetFile &file, const JetTable &table, uint32_t page) {
  JetMarkUsage(file, table.freePagesPointer, page,
               JetRoomForNewRow(file, page) >= SmallestRow(file, table));
}

// Places bytes as a new row of table with flags: on one of the last pages
// of its map of pages with room where it fits (JetPagesToTry), else on a
// page added for it.
uint32_t PlaceRow(JetFile &file, const JetTable &table, const std::string &bytes, unsigned flags) {
  uint32_t page = 0;
  for (uint32_t p : JetPagesToTry(file, table.freePagesPointer)) {
    if (JetPageOfTable(JetPageBytes(file, p), table) && JetRoomForNewRow(file, p) >= bytes.size()) {
      page = p;
      break;
    }
  }
  if (page == 0) {
    page = JetAllocatePage(file);
    JetStartDataPage(file, page, table.definitionPage);
    JetMarkUsage(file, table.usedPagesPointer, page, true);
  }
  const unsigned row = JetAddRow(file, page, bytes, flags);
  MarkRoom(file, table, page);
  return page << 8 | row;
}

// A live row of table: its first place and, moved, its second.
struct Placed {
  uint32_t page = 0;
  unsigned row = 0;
  bool moved = false;
  uint32_t second = 0;                  // where a moved row lies
  std::vector<std::string> longValues;  // per column: the field of a long value not in the row
  std::vector<JetValue> autoNumbers;    // per column: an autonumber's value
};

Placed FindRow(const JetFile &file, const JetTable &table, uint32_t pointer) {
  Placed p;
  p.page = pointer >> 8;
  p.row = pointer & 0xFF;
  auto refuse = [&](const char *why) {
    throw DriverError("HY000", "The Access file '" + file.shownPath + "': row " +
                                   std::to_string(pointer) + " of '" + table.name + "' " + why);
  };
  if (p.page >= file.pageCount) refuse("lies beyond the file");
  const JetBytes page = JetPageBytes(file, p.page);
  if (!JetPageOfTable(page, table)) refuse("is not on a page of the table");
  if (p.row >= JetRowCount(page)) refuse("does not exist");
  const JetRowSlot slot = JetRowAt(page, p.row);
  JetRow row;
  if (!JetOpenRow(file, table, page, slot, row)) refuse("is deleted");
  p.moved = slot.moved;
  if (p.moved) p.second = JetGetLittle(page.data + slot.start, 4);
  p.longValues.resize(table.columns.size());
  p.autoNumbers.resize(table.columns.size());
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const JetColumn &c = table.columns[i];
    JetBytes field;
    if (IsLongValue(c) && JetFieldBytes(file, row, c, &field))
      p.longValues[i].assign((const char *)field.data, field.size);
    if (c.AutoNumber() || c.AutoGuid()) p.autoNumbers[i] = JetReadField(file, row, c, nullptr);
  }
  return p;
}

void FreeLongValues(JetFile &file, const JetTable &table, const Placed &p) {
  for (size_t i = 0; i < table.columns.size(); ++i)
    if (!p.longValues[i].empty()) JetFreeLongValue(file, table, table.columns[i], p.longValues[i]);
}

// Marks a row deleted, its bytes given back to its page.
void DeletePlace(JetFile &file, const JetTable &table, uint32_t page, unsigned row) {
  JetSetRow(file, page, row, std::string(), kJetRowDeleted | kJetRowMoved);
  MarkRoom(file, table, page);
}

std::string Pointer(uint32_t pointer) {
  std::string out;
  JetAppendLittle(&out, pointer, 4);
  return out;
}

// Autonumbers for values: Null takes the next number (or a new GUID),
// a number given raises the next past it. Returns the last number given.
uint32_t NumberRow(const JetTable &table, std::vector<JetValue> &values,
                   const std::vector<JetValue> *old) {
  uint32_t last = table.nextAutoNumber;
  for (size_t i = 0; i < table.columns.size() && i < values.size(); ++i) {
    const JetColumn &c = table.columns[i];
    JetValue &v = values[i];
    if (c.AutoGuid() && v.kind == JetValue::Null) {
      if (old) {
        v = (*old)[i];
      } else {
        v.kind = JetValue::Text;
        v.bytes = NewGuid();
      }
    }
    if (!c.AutoNumber() || c.type != kJetLong) continue;
    if (v.kind == JetValue::Null) {
      if (old) {
        v = (*old)[i];
      } else {
        v.kind = JetValue::Integer;
        v.integer = (int64_t)last + 1;
      }
    }
    if (v.kind == JetValue::Integer && v.integer > (int64_t)last && v.integer <= INT32_MAX)
      last = (uint32_t)v.integer;
  }
  return last;
}

void SetAutoNumber(JetFile &file, JetTable &table, uint32_t last) {
  if (last == table.nextAutoNumber) return;
  table.nextAutoNumber = last;
  SetDefinition32(file, table, JetAutoNumberOffset(file.header.version), last);
}

}  // namespace

uint32_t JetInsertRow(JetFile &file, JetTable &table, std::vector<JetValue> &values) {
  std::vector<JetValue> numbered = values;
  const uint32_t last = NumberRow(table, numbered, nullptr);
  std::vector<Field> fields = EncodeFields(file, table, numbered);
  const std::string bytes = WriteRow(file, table, fields);
  const uint32_t pointer = PlaceRow(file, table, bytes, 0);
  SetRowCount(file, table, table.rowCount + 1);
  SetAutoNumber(file, table, last);
  values = std::move(numbered);
  return pointer;
}

void JetDeleteRow(JetFile &file, JetTable &table, uint32_t row) {
  const Placed p = FindRow(file, table, row);
  FreeLongValues(file, table, p);
  if (p.moved) DeletePlace(file, table, p.second >> 8, p.second & 0xFF);
  DeletePlace(file, table, p.page, p.row);
  SetRowCount(file, table, table.rowCount > 0 ? table.rowCount - 1 : 0);
}

void JetUpdateRow(JetFile &file, JetTable &table, uint32_t row,
                  const std::vector<JetValue> &values) {
  const Placed p = FindRow(file, table, row);
  std::vector<JetValue> numbered = values;
  const uint32_t last = NumberRow(table, numbered, &p.autoNumbers);
  std::vector<Field> fields = EncodeFields(file, table, numbered);
  const std::string bytes = WriteRow(file, table, fields);
  const uint32_t secondPage = p.second >> 8;
  const unsigned secondRow = p.second & 0xFF;
  if (bytes.size() <= JetRoomForRow(file, p.page, p.row)) {
    JetSetRow(file, p.page, p.row, bytes, 0);
    if (p.moved) DeletePlace(file, table, secondPage, secondRow);
  } else if (p.moved && bytes.size() <= JetRoomForRow(file, secondPage, secondRow)) {
    JetSetRow(file, secondPage, secondRow, bytes, kJetRowDeleted);
  } else {
    // Placed elsewhere before the first place gives up its bytes, so that
    // it never lands on the page it leaves.
    const uint32_t second = PlaceRow(file, table, bytes, kJetRowDeleted);
    if (p.moved) DeletePlace(file, table, secondPage, secondRow);
    JetSetRow(file, p.page, p.row, Pointer(second), kJetRowMoved);
  }
  MarkRoom(file, table, p.page);
  if (p.moved) MarkRoom(file, table, secondPage);
  FreeLongValues(file, table, p);
  SetAutoNumber(file, table, last);
}
