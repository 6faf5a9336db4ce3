#include "jet/jet_create_table.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "common/codepage.h"
#include "common/driver_error.h"
#include "jet/jet_catalog.h"
#include "jet/jet_rows.h"
#include "jet/jet_table_write.h"
#include "jet/jet_usage_write.h"

namespace {

// Catalogue facts every Jet 4 file shares: MSysObjects' definition page,
// the parent of the containers, and what a user table's row says.
constexpr uint32_t kCatalogPage = 2;
constexpr int64_t kContainersId = 0x0F000000, kTablesId = 0x0F000001;
constexpr int64_t kContainerType = 3, kTableType = 1;
// The engine's entry for an object's creator among a container's
// inheritable permissions: it goes to whoever makes the object.
constexpr int64_t kCreatorPermissions = 983294;

// Marks in a definition: the structure tags of its blocks, a user table,
// the flags of fields and indexes as Access 2000 writes them.
constexpr uint32_t kDefinitionTag = 0x0659, kIndexColumnsTag = 0x0783;
constexpr unsigned kUserTable = 0x4E;
constexpr unsigned kFixedField = 0x01, kUpdatableField = 0x02, kAutoNumberField = 0x04;
constexpr unsigned kCompressedText = 0x01;
constexpr unsigned kPrimaryKeyIndex = 0x01 | 0x08 | 0x80;  // unique, required, Access 2000's mark
constexpr unsigned kPrimaryKeyKind = 1;
constexpr uint16_t kGeneralSortOrder = 0x0409;

// Access's limits on names and fields.
constexpr size_t kLongestName = 64, kMostFields = 255;

// A usage map row: its type (inline), the page its bits start at, 64
// bytes of bits.
constexpr size_t kUsageMapBytes = 64, kUsageMapRow = 5 + kUsageMapBytes;
constexpr size_t kDataPageHeader = 14;  // Jet 4: type, 1, free, owner, stamp, row count

[[noreturn]] void Refuse(const JetFile &file, const std::string &why) {
  throw DriverError("HY000", "The table cannot be made in the Access file '" + file.shownPath +
                                 "': " + why + "; the file is unchanged");
}

void Put16(std::string &b, size_t at, unsigned v) {
  b[at] = (char)(v & 0xFF);
  b[at + 1] = (char)(v >> 8 & 0xFF);
}
void Put32(std::string &b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}
void Add8(std::string &b, unsigned v) { b.push_back((char)(v & 0xFF)); }
void Add16(std::string &b, unsigned v) {
  Add8(b, v);
  Add8(b, v >> 8);
}
void Add32(std::string &b, uint32_t v) {
  Add16(b, v & 0xFFFF);
  Add16(b, v >> 16);
}

// A name as a definition keeps it: its length in bytes, then UCS-2.
void AddName(std::string &b, const std::string &name) {
  Add16(b, (unsigned)name.size() * 2);
  for (unsigned char c : name) Add16(b, Cp1252ToCodePoint(c));
}

// A field of the new table as its definition lays it out.
struct NewField {
  std::string name;
  unsigned type = 0, flags = 0, textFlags = 0, length = 0;
  unsigned number = 0, varIndex = 0, fixedOffset = 0;
  bool longValue = false;  // memo or OLE: it has usage maps of its own
};

// The field a ColumnDef asks for, or a refusal for what Jet 4 cannot hold.
NewField FieldFor(const JetFile &file, const ColumnDef &c) {
  NewField f;
  f.name = c.name;
  f.flags = kFixedField | kUpdatableField;
  switch (c.type) {
    case AccessType::Counter:
      f.type = kJetLong, f.length = 4, f.flags |= kAutoNumberField;
      break;
    case AccessType::Long:
      f.type = kJetLong, f.length = 4;
      break;
    case AccessType::Integer:
      f.type = kJetInt, f.length = 2;
      break;
    case AccessType::Byte:
      f.type = kJetByte, f.length = 1;
      break;
    case AccessType::Single:
      f.type = kJetFloat, f.length = 4;
      break;
    case AccessType::Double:
      f.type = kJetDouble, f.length = 8;
      break;
    case AccessType::Currency:
      f.type = kJetMoney, f.length = 8;
      break;
    case AccessType::DateTime:
      f.type = kJetDateTime, f.length = 8;
      break;
    case AccessType::YesNo:
      f.type = kJetBool, f.length = 1;
      break;
    case AccessType::Text:
      if (c.size < 1 || c.size > 255)
        Refuse(file, "the size of text field '" + c.name + "' is not from 1 to 255");
      f.type = kJetText, f.length = 2 * (unsigned)c.size, f.flags = kUpdatableField;
      f.textFlags = kCompressedText;
      break;
    case AccessType::Memo:
      f.type = kJetMemo, f.flags = kUpdatableField, f.textFlags = kCompressedText;
      f.longValue = true;
      break;
    case AccessType::Binary:
      f.type = kJetOle, f.flags = kUpdatableField, f.longValue = true;
      break;
  }
  return f;
}

// Refuses a name Access refuses: empty, too long, leading blank, control
// characters or . ! ` [ ].
void CheckName(const std::string &name, const char *what) {
  bool bad = name.empty() || name.size() > kLongestName || name[0] == ' ';
  for (unsigned char c : name)
    if (c < 0x20 || std::strchr(".!`[]", c)) bad = true;
  if (bad)
    throw DriverError(
        "42000", std::string("'") + name + "' is not a valid " + what + " name in an Access file");
}

bool SameName(const std::string &a, const std::string &b) {
  return CompareNoCase((const unsigned char *)a.data(), a.size(), (const unsigned char *)b.data(),
                       b.size()) == 0;
}

// Pages added for the table, each all zeros until written.
uint32_t NewPage(JetFile &file) { return JetAllocatePage(file); }

// Usage map rows placed on data pages of no table, as the engine keeps
// them, a new page taken when one is full.
struct MapRows {
  JetFile *file;
  uint32_t page = 0;
  unsigned rows = 0;
  size_t top = 0;  // where the last row placed starts
};

// Adds an inline usage map marking page (none when page is 0); returns
// its pointer (page << 8 | row).
uint32_t AddUsageMap(MapRows &m, uint32_t marked) {
  JetFile &file = *m.file;
  const size_t size = file.header.pageSize;
  if (m.page == 0 || m.top < kDataPageHeader + 2 * (m.rows + 1) + kUsageMapRow || m.rows >= 255) {
    m.page = NewPage(file);
    m.rows = 0;
    m.top = size;
    unsigned char *p = JetChangePage(file, m.page);
    p[0] = 0x01, p[1] = 0x01;
  }
  std::string row(kUsageMapRow, '\0');
  if (marked) {
    const uint32_t start = marked < kUsageMapBytes * 8 ? 0 : marked & ~7u;
    Put32(row, 1, start);
    row[5 + (marked - start) / 8] = (char)(1u << ((marked - start) % 8));
  }
  unsigned char *p = JetChangePage(file, m.page);
  m.top -= kUsageMapRow;
  std::memcpy(p + m.top, row.data(), kUsageMapRow);
  p[kDataPageHeader + 2 * m.rows] = (unsigned char)(m.top & 0xFF);
  p[kDataPageHeader + 2 * m.rows + 1] = (unsigned char)(m.top >> 8);
  ++m.rows;
  p[12] = (unsigned char)(m.rows & 0xFF);
  p[13] = (unsigned char)(m.rows >> 8);
  const size_t free = m.top - kDataPageHeader - 2 * m.rows;
  p[2] = (unsigned char)(free & 0xFF);
  p[3] = (unsigned char)(free >> 8);
  return m.page << 8 | (m.rows - 1);
}

// An empty leaf page of the index of the table at definitionPage.
void StartLeafPage(JetFile &file, uint32_t page, uint32_t definitionPage) {
  unsigned char *p = JetChangePage(file, page);
  const size_t firstEntry = 0x1E0;
  const size_t free = file.header.pageSize - firstEntry;
  p[0] = 0x04, p[1] = 0x01;
  p[2] = (unsigned char)(free & 0xFF), p[3] = (unsigned char)(free >> 8);
  for (int i = 0; i < 4; ++i) p[4 + i] = (unsigned char)(definitionPage >> (8 * i));
}

// The definition's bytes laid on definitionPage and as many pages after it
// as they need, each page's header saying the room it has left and the
// next page.
void WriteDefinition(JetFile &file, uint32_t definitionPage, std::string bytes) {
  const size_t size = file.header.pageSize;
  Put32(bytes, 8, (uint32_t)bytes.size());
  uint32_t page = definitionPage;
  size_t at = 0;
  bool first = true;
  while (true) {
    const size_t room = first ? size : size - 8;
    const size_t take = std::min(room, bytes.size() - at);
    const uint32_t next = at + take < bytes.size() ? NewPage(file) : 0;
    unsigned char *p = JetChangePage(file, page);
    if (first) {
      std::memcpy(p, bytes.data(), take);
    } else {
      std::memcpy(p + 8, bytes.data() + at, take);
    }
    const size_t used = first ? take : 8 + take;
    const size_t free = size - used >= 8 ? size - used - 8 : 0;
    p[0] = 0x02, p[1] = 0x01;
    p[2] = (unsigned char)(free & 0xFF), p[3] = (unsigned char)(free >> 8);
    for (int i = 0; i < 4; ++i) p[4 + i] = (unsigned char)(next >> (8 * i));
    at += take;
    if (!next) break;
    page = next;
    first = false;
  }
}

// A system table's field by name, or damage when the catalogue lacks it.
size_t FieldIndex(const JetFile &file, const JetTable &t, const char *name) {
  for (size_t i = 0; i < t.columns.size(); ++i)
    if (t.columns[i].name == name) return i;
  ThrowJetDamaged(file, t.definitionPage, "the table '" + t.name + "' lacks its field " + name);
}

JetValue Integer(int64_t v) {
  JetValue x;
  x.kind = JetValue::Integer;
  x.integer = v;
  return x;
}
JetValue Text(const std::string &s, JetValue::Kind kind = JetValue::Text) {
  JetValue x;
  x.kind = kind;
  x.bytes = s;
  return x;
}

// What the catalogue says about the tables container and its objects.
struct CatalogFacts {
  int64_t tablesId = kTablesId;
  JetValue owner;  // the database's owner, who makes the table (Admin unsecured)
};

CatalogFacts ReadCatalogFacts(const JetFile &file, const JetTable &objects,
                              const std::string &name) {
  const JetColumn *id = JetFindColumn(objects, "Id"), *parent = JetFindColumn(objects, "ParentId"),
                  *objectName = JetFindColumn(objects, "Name"),
                  *type = JetFindColumn(objects, "Type"), *owner = JetFindColumn(objects, "Owner");
  if (!id || !parent || !objectName || !type)
    ThrowJetDamaged(file, kCatalogPage, "the catalogue lacks a field it must have");
  CatalogFacts facts;
  std::vector<std::pair<int64_t, std::string>> names;  // parent, name
  JetScan scan;
  JetStartScan(scan, file, objects);
  JetRow row;
  while (JetNextRow(scan, row)) {
    const JetValue p = JetReadField(file, row, *parent, nullptr);
    const JetValue n = JetReadField(file, row, *objectName, nullptr);
    const JetValue t = JetReadField(file, row, *type, nullptr);
    if (t.integer == kContainerType && p.integer == kContainersId && n.bytes == "Tables")
      facts.tablesId = JetReadField(file, row, *id, nullptr).integer;
    if (n.bytes == "MSysDb" && owner) facts.owner = JetReadField(file, row, *owner, nullptr);
    names.emplace_back(p.integer, n.bytes);
  }
  for (const auto &entry : names)
    if (entry.first == facts.tablesId && SameName(entry.second, name))
      throw DriverError("42S01", "Table '" + name + "' already exists");
  return facts;
}

// The permissions a new table takes (ObjectId left to the caller): the
// tables container's inheritable ones, not passed on further; its
// creator's entry goes to owner, merged with the owner's own.
std::vector<std::vector<JetValue>> NewTablePermissions(const JetFile &file, const JetTable &aces,
                                                       int64_t tablesId, const JetValue &owner) {
  const size_t object = FieldIndex(file, aces, "ObjectId"), sid = FieldIndex(file, aces, "SID"),
               acm = FieldIndex(file, aces, "ACM"),
               inherit = FieldIndex(file, aces, "FInheritable");
  std::vector<std::vector<JetValue>> rows;
  long ownerRow = -1;
  JetScan scan;
  JetStartScan(scan, file, aces);
  JetRow row;
  while (JetNextRow(scan, row)) {
    if (JetReadField(file, row, aces.columns[object], nullptr).integer != tablesId) continue;
    if (!JetReadField(file, row, aces.columns[inherit], nullptr).integer) continue;
    JetValue who = JetReadField(file, row, aces.columns[sid], nullptr);
    const int64_t rights = JetReadField(file, row, aces.columns[acm], nullptr).integer;
    const bool creator = rights == kCreatorPermissions && owner.kind != JetValue::Null;
    if (creator) who = owner;
    const bool owners = owner.kind != JetValue::Null && who.bytes == owner.bytes;
    if (owners && ownerRow >= 0) {
      rows[ownerRow][acm].integer |= rights;
      continue;
    }
    std::vector<JetValue> ace(aces.columns.size());
    ace[sid] = who;
    ace[acm] = Integer(rights);
    ace[inherit] = Integer(0);
    if (owners) ownerRow = (long)rows.size();
    rows.push_back(ace);
  }
  return rows;
}

// Now as the catalogue keeps dates: local time.
std::string Now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// The table definition's bytes (lengths and page headers filled in by
// WriteDefinition).
std::string DefinitionBytes(const std::vector<NewField> &fields, int keyField, uint32_t usedMap,
                            uint32_t freeMap, uint32_t keyMap, uint32_t keyRoot,
                            const std::vector<std::pair<uint32_t, uint32_t>> &longValueMaps) {
  unsigned variable = 0;
  for (const NewField &f : fields)
    if (!(f.flags & kFixedField)) ++variable;
  const unsigned indexes = keyField >= 0 ? 1 : 0;
  std::string b(8, '\0');
  Add32(b, 0);  // the definition's length
  Add32(b, kDefinitionTag);
  Add32(b, 0);  // rows
  Add32(b, 0);  // the last autonumber given
  Add32(b, 1);  // autonumbering on
  Add32(b, 0);
  b.append(8, '\0');
  Add8(b, kUserTable);
  Add16(b, (unsigned)fields.size());
  Add16(b, variable);
  Add16(b, (unsigned)fields.size());
  Add32(b, indexes);
  Add32(b, indexes);
  Add32(b, usedMap);
  Add32(b, freeMap);
  for (unsigned i = 0; i < indexes; ++i) b.append(12, '\0');  // row counts of the index
  for (const NewField &f : fields) {
    Add8(b, f.type);
    Add32(b, kDefinitionTag);
    Add16(b, f.number);
    Add16(b, f.varIndex);
    Add16(b, f.number);  // the field's id
    Add16(b, kGeneralSortOrder);
    Add16(b, 0);  // the sort order's variant and version: Access 2000's
    Add8(b, f.flags);
    Add8(b, f.textFlags);
    Add32(b, 0);
    Add16(b, f.fixedOffset);
    Add16(b, f.length);
  }
  for (const NewField &f : fields) AddName(b, f.name);
  if (keyField >= 0) {
    Add32(b, kIndexColumnsTag);
    Add16(b, fields[keyField].number);
    Add8(b, 1);  // ascending
    for (int k = 1; k < 10; ++k) {
      Add16(b, 0xFFFF);
      Add8(b, 0);
    }
    Add32(b, keyMap);
    Add32(b, keyRoot);
    Add32(b, 0);
    Add8(b, kPrimaryKeyIndex);
    Add8(b, 0);
    Add32(b, 0);
    Add32(b, kDefinitionTag);
    Add32(b, 0);  // the index's number
    Add32(b, 0);  // its real index
    Add8(b, 0);
    Add32(b, 0xFFFFFFFF);  // no other table's index
    Add32(b, 0);
    Add8(b, 0x04), Add8(b, 0x04);  // as Access 2000 leaves them on an index of no relationship
    Add8(b, kPrimaryKeyKind);
    Add32(b, 0);
    AddName(b, "PrimaryKey");
  }
  for (size_t i = 0, k = 0; i < fields.size(); ++i) {
    if (!fields[i].longValue) continue;
    Add16(b, fields[i].number);
    Add32(b, longValueMaps[k].first);
    Add32(b, longValueMaps[k].second);
    ++k;
  }
  Add16(b, 0xFFFF);
  return b;
}

}  // namespace

JetTable JetCreateTable(JetFile &file, const TableDef &definition, const std::string &primaryKey) {
  if (file.header.version != 4) Refuse(file, "only Access 2000-2003 files (Jet 4) take new tables");
  CheckName(definition.name, "table");
  if (definition.columns.empty() || definition.columns.size() > kMostFields)
    Refuse(file, "a table has from 1 to 255 fields");

  std::vector<NewField> fields;
  int keyField = -1;
  unsigned fixedAt = 0, variable = 0;
  for (const ColumnDef &c : definition.columns) {
    CheckName(c.name, "field");
    NewField f = FieldFor(file, c);
    const bool key = !primaryKey.empty() && SameName(c.name, primaryKey);
    // (A Yes/No field is never NULL by its kind: no rule to mark.)
    if (c.notNull && !key && c.type != AccessType::YesNo)
      Refuse(file, "field '" + c.name + "' would be required, which this driver cannot yet mark");
    if (key) {
      if (f.longValue) Refuse(file, "a memo or OLE field cannot be the primary key");
      keyField = (int)fields.size();
    }
    f.number = (unsigned)fields.size();
    if (f.flags & kFixedField) {
      f.varIndex = variable;
      f.fixedOffset = fixedAt;
      if (f.type != kJetBool) fixedAt += f.length;  // a Yes/No field lives in the null mask
    } else {
      f.varIndex = variable++;
    }
    fields.push_back(f);
  }
  if (!primaryKey.empty() && keyField < 0)
    throw DriverError("42S22", "The primary key names no field of the table: '" + primaryKey + "'");

  JetTable objects = ReadJetTable(file, kCatalogPage, "MSysObjects");
  const CatalogFacts facts = ReadCatalogFacts(file, objects, definition.name);
  JetTable aces;
  bool haveAces = false;
  for (const JetCatalogEntry &entry : ReadJetCatalog(file, true))
    if (entry.name == "MSysACEs") {
      aces = ReadJetTable(file, entry.definitionPage, entry.name);
      haveAces = true;
    }
  std::vector<std::vector<JetValue>> permissions;
  if (haveAces) permissions = NewTablePermissions(file, aces, facts.tablesId, facts.owner);

  // The pages in the order the engine takes them: the definition, the page
  // of usage maps, the index's leaf.
  const uint32_t definitionPage = NewPage(file);
  MapRows maps{&file};
  const uint32_t usedMap = AddUsageMap(maps, 0), freeMap = AddUsageMap(maps, 0);
  uint32_t keyMap = 0, keyRoot = 0;
  if (keyField >= 0) {
    keyRoot = NewPage(file);
    keyMap = AddUsageMap(maps, keyRoot);
    StartLeafPage(file, keyRoot, definitionPage);
  }
  std::vector<std::pair<uint32_t, uint32_t>> longValueMaps;
  for (const NewField &f : fields)
    if (f.longValue) {
      const uint32_t used = AddUsageMap(maps, 0);
      longValueMaps.emplace_back(used, AddUsageMap(maps, 0));
    }
  WriteDefinition(
      file, definitionPage,
      DefinitionBytes(fields, keyField, usedMap, freeMap, keyMap, keyRoot, longValueMaps));

  // Its row in the catalogue, then its permissions.
  std::vector<JetValue> row(objects.columns.size());
  const std::string now = Now();
  row[FieldIndex(file, objects, "Id")] = Integer(definitionPage);
  row[FieldIndex(file, objects, "ParentId")] = Integer(facts.tablesId);
  row[FieldIndex(file, objects, "Name")] = Text(definition.name);
  row[FieldIndex(file, objects, "Type")] = Integer(kTableType);
  row[FieldIndex(file, objects, "DateCreate")] = Text(now);
  row[FieldIndex(file, objects, "DateUpdate")] = Text(now);
  row[FieldIndex(file, objects, "Flags")] = Integer(0);
  if (const JetColumn *owner = JetFindColumn(objects, "Owner"))
    row[owner - objects.columns.data()] = facts.owner;
  JetInsertTableRow(file, objects, row);
  if (haveAces) {
    const size_t object = FieldIndex(file, aces, "ObjectId");
    for (std::vector<JetValue> &ace : permissions) {
      ace[object] = Integer(definitionPage);
      JetInsertTableRow(file, aces, ace);
    }
  }
  return ReadJetTable(file, definitionPage, definition.name);
}
