/*
 * Reads the file's table list from the MSysObjects table defined at page 2, and decodes a table's
 * LvProp block into per-field Required and DefaultValue settings. ReadJetCatalog scans every
 * catalogue row with the jet_rows scan functions. It keeps rows whose Type is 1, optionally drops
 * those whose Flags share a bit with the system mask, and checks each definition page pointer.
 * ReadFieldProperties works on a block string alone: it gathers property names from the names
 * chunk, and value chunks look names up by their number.
 */
#include "jet/jet_catalog.h"

#include "jet/jet_rows.h"
#include "jet/jet_text.h"

namespace {

// MSysObjects' own definition is always on page 2.
constexpr uint32_t kCatalogPage = 2;
constexpr int64_t kTableObject = 1;
constexpr uint32_t kSystemObject = 0x80000002;

// Little-endian reads within a block that may be cut short; false when the
// bytes are not there.
bool Read16(const std::string &b, size_t at, unsigned &out) {
  // Checked before indexing, so a block cut short gives false instead of a read past its end.
  if (at + 2 > b.size()) return false;
  out = (unsigned)(unsigned char)b[at] | (unsigned)(unsigned char)b[at + 1] << 8;
  return true;
}
bool Read32(const std::string &b, size_t at, uint32_t &out) {
  unsigned low, high;
  if (!Read16(b, at, low) || !Read16(b, at + 2, high)) return false;
  // The low word comes first: bytes 01 02 03 04 give 0x04030201.
  out = low | (uint32_t)high << 16;
  return true;
}

// Converts length bytes starting at offset at for the given Jet version; callers check the range
// first.
std::string Text(int version, const std::string &b, size_t at, size_t length) {
  return JetTextToCp1252(version, (const unsigned char *)b.data() + at, length, nullptr);
}

}  // namespace

std::vector<JetCatalogEntry> ReadJetCatalog(const JetFile &file, bool systemTables) {
  const JetTable objects = ReadJetTable(file, kCatalogPage, "MSysObjects");
  const JetColumn *id = JetFindColumn(objects, "Id"), *name = JetFindColumn(objects, "Name"),
                  *type = JetFindColumn(objects, "Type"), *flags = JetFindColumn(objects, "Flags"),
                  *properties = JetFindColumn(objects, "LvProp");
  // LvProp may be absent (properties is tested below); the other four fields must be present.
  if (!id || !name || !type || !flags)
    ThrowJetDamaged(file, kCatalogPage, "the catalogue lacks a field it must have");
  std::vector<JetCatalogEntry> tables;
  JetScan scan;
  JetStartScan(scan, file, objects);
  JetRow row;
  while (JetNextRow(scan, row)) {
    const JetValue kind = JetReadField(file, row, *type, nullptr);
    const JetValue mark = JetReadField(file, row, *flags, nullptr);
    // Only rows whose Type is an integer equal to 1 are tables; a null or non-integer Type skips
    // the row.
    if (kind.kind != JetValue::Integer || kind.integer != kTableObject) continue;
    // A Flags value that is null or not an integer never marks a row as a system table, so such a
    // row is kept.
    if (!systemTables && mark.kind == JetValue::Integer && ((uint32_t)mark.integer & kSystemObject))
      continue;
    JetCatalogEntry entry;
    entry.name = JetReadField(file, row, *name, nullptr).bytes;
    const JetValue page = JetReadField(file, row, *id, nullptr);
    // Only the low 24 bits of Id are taken as the definition page: Id 0x0100002A gives page 42.
    entry.definitionPage = (uint32_t)page.integer & 0x00FFFFFF;
    // The pointer is checked before the entry is kept, passing the page the catalogue row lies on.
    JetCheckPointer(file, entry.definitionPage, row.bytes.page);
    if (properties) entry.properties = JetReadField(file, row, *properties, nullptr).bytes;
    tables.push_back(entry);
  }
  return tables;
}

std::map<std::string, JetFieldProperties> ReadFieldProperties(int version,
                                                              const std::string &block) {
  std::map<std::string, JetFieldProperties> fields;
  // A block starts "KKD\0" (Jet 3) or "MR2\0" (Jet 4), then chunks: a
  // length (itself included) and a kind; the names chunk (0x80) lists the
  // property names the value chunks refer to by number, and a value chunk
  // of kind 1 holds the properties of one field.
  if (block.size() < 4 || (block.compare(0, 4, std::string("KKD\0", 4)) != 0 &&
                           block.compare(0, 4, std::string("MR2\0", 4)) != 0))
    return fields;
  std::vector<std::string> names;
  for (size_t at = 4;;) {
    uint32_t length;
    unsigned kind;
    // Stops at the first chunk whose head is cut short, whose length is under the 6-byte head, or
    // whose length runs past the block; fields read so far are returned. The subtraction form
    // cannot overflow, since at never exceeds the block size.
    if (!Read32(block, at, length) || !Read16(block, at + 4, kind) || length < 6 ||
        length > block.size() - at)
      break;
    const size_t end = at + length;
    // Each name is a 16-bit length followed by that many bytes. Names are numbered by position, so
    // a later names chunk extends the list.
    if (kind == 0x80) {
      for (size_t p = at + 6; p < end;) {
        unsigned n;
        // A name that runs past its chunk ends the list, not the block.
        if (!Read16(block, p, n) || p + 2 + n > end) break;
        p += 2;
        names.push_back(Text(version, block, p, n));
        p += n;
      }
    } else if (kind == 0x01) {
      // The chunk's own head: a length, then the field's name.
      unsigned nameLength;
      // The field name's length sits at chunk offset 10 and the name at 12: a chunk at 4 with a
      // name length of 5 puts the name at bytes 16 to 20 and its entries from 21.
      if (Read16(block, at + 10, nameLength) && at + 12 + nameLength <= end) {
        // operator[] creates the field even when none of its entries is recognised, so it appears
        // with default properties.
        JetFieldProperties &field = fields[Text(version, block, at + 12, nameLength)];
        // Each entry has an 8-byte head: its own length at 0, the value's type byte at 3, the name
        // number at 4 and the value length at 6, with the value from 8.
        for (size_t p = at + 12 + nameLength; p + 8 <= end;) {
          unsigned entryLength = 0, nameIndex = 0, valueLength = 0;
          Read16(block, p, entryLength);
          Read16(block, p + 4, nameIndex);
          Read16(block, p + 6, valueLength);
          // An entry length under 8 would never advance p past its head, so it ends this field's
          // entries.
          if (entryLength < 8 || p + entryLength > end || p + 8 + valueLength > end) break;
          const unsigned valueType = (unsigned char)block[p + 3];
          // A number beyond the names read gives an empty name, which matches no property.
          const std::string name = nameIndex < names.size() ? names[nameIndex] : "";
          // Required takes the value's first byte; any nonzero byte means true.
          if (name == "Required" && valueLength >= 1)
            field.required = block[p + 8] != 0;
          else if (name == "DefaultValue" && (valueType == 10 || valueType == 12))
            field.defaultValue = Text(version, block, p + 8, valueLength);
          p += entryLength;
        }
      }
    }
    // end is at most the block size, by the length check above.
    at = end;
  }
  return fields;
}
