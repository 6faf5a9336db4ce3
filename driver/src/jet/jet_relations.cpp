#include "jet/jet_relations.h"

#include <algorithm>
#include <map>

#include "common/codepage.h"
#include "common/driver_error.h"
#include "jet/jet_catalog.h"
#include "jet/jet_index.h"
#include "jet/jet_index_keys.h"
#include "jet/jet_table_write.h"

namespace {

constexpr uint32_t kKnownFlags = kJetRelationUnique | kJetRelationNotEnforced |
                                 kJetRelationInherited | kJetRelationCascadeUpdate |
                                 kJetRelationCascadeDelete | kJetRelationLeftJoin |
                                 kJetRelationRightJoin;

// Cascades through more tables than this are taken for a loop.
constexpr int kMaxCascadeDepth = 1000;

bool SameName(const std::string &a, const std::string &b) {
  return CompareNoCase((const unsigned char *)a.data(), a.size(), (const unsigned char *)b.data(),
                       b.size()) == 0;
}

// A relationship met by a write, its tables and fields found: the
// referencing (child) side and the referenced (parent) side, fields as
// places in table.columns, pair by pair.
struct Link {
  const JetRelationship *relationship = nullptr;
  JetTable *child = nullptr, *parent = nullptr;
  std::vector<size_t> childFields, parentFields;
};

[[noreturn]] void RefuseWrite(const JetFile &file, const std::string &why) {
  throw DriverError("HY000", "The Access file '" + file.shownPath +
                                 "' cannot be written in place: " + why +
                                 "; the file is unchanged");
}

JetTable *FindTable(const JetFile &file, std::vector<JetTable> &tables, const JetRelationship &r,
                    const std::string &name) {
  for (JetTable &t : tables)
    if (SameName(t.name, name)) return &t;
  RefuseWrite(file, "the relationship '" + r.name + "' names the table '" + name +
                        "', which the file does not hold");
}

std::vector<size_t> FindFields(const JetFile &file, const JetTable &table, const JetRelationship &r,
                               const std::vector<std::string> &names) {
  std::vector<size_t> at;
  for (const std::string &name : names) {
    size_t i = 0;
    while (i < table.columns.size() && !SameName(table.columns[i].name, name)) ++i;
    if (i == table.columns.size())
      RefuseWrite(file, "the relationship '" + r.name + "' names the field '" + name +
                            "', which table '" + table.name + "' lacks");
    at.push_back(i);
  }
  return at;
}

// The enforced relationships whose referencing (asChild) or referenced
// side is table.
std::vector<Link> LinksOf(const JetFile &file, std::vector<JetTable> &tables,
                          const std::vector<JetRelationship> &relationships, const JetTable &table,
                          bool asChild) {
  std::vector<Link> links;
  for (const JetRelationship &r : relationships) {
    if (!r.Enforced() || !SameName(asChild ? r.table : r.referenced, table.name)) continue;
    if (r.flags & ~kKnownFlags)
      RefuseWrite(file, "the relationship '" + r.name + "' has rules this driver does not know");
    Link link;
    link.relationship = &r;
    link.child = FindTable(file, tables, r, r.table);
    link.parent = FindTable(file, tables, r, r.referenced);
    link.childFields = FindFields(file, *link.child, r, r.fields);
    link.parentFields = FindFields(file, *link.parent, r, r.referencedFields);
    links.push_back(link);
  }
  return links;
}

bool AnyNull(const std::vector<JetValue> &values, const std::vector<size_t> &fields) {
  for (size_t f : fields)
    if (values[f].kind == JetValue::Null) return true;
  return false;
}

// The values at fields, in their order.
std::vector<JetValue> Pick(const std::vector<JetValue> &values, const std::vector<size_t> &fields) {
  std::vector<JetValue> key;
  for (size_t f : fields) key.push_back(values[f]);
  return key;
}

// A whole row of table holding key at fields, nulls elsewhere.
std::vector<JetValue> Place(const JetTable &table, const std::vector<size_t> &fields,
                            const std::vector<JetValue> &key) {
  std::vector<JetValue> values(table.columns.size());
  for (size_t i = 0; i < fields.size(); ++i) values[fields[i]] = key[i];
  return values;
}

// The key an ascending index over fields would hold for values (a whole
// row of table): the engine's notion of equal values. False when it cannot
// be formed (see JetMakeIndexKey).
bool ProbeKey(const JetFile &file, const JetTable &table, const std::vector<size_t> &fields,
              const std::vector<JetValue> &values, std::string &key) {
  JetRealIndex probe;
  for (size_t f : fields) probe.keys.push_back({table.columns[f].number, true});
  return JetMakeIndexKey(file, table, probe, values, key, nullptr);
}

// Equal values where no key can be formed: text without letter case and
// trailing spaces, numbers by value, bytes exactly.
bool SameValue(const JetValue &a, const JetValue &b) {
  if (a.kind == JetValue::Null || b.kind == JetValue::Null) return a.kind == b.kind;
  if (a.kind == JetValue::Integer && b.kind == JetValue::Integer) return a.integer == b.integer;
  if ((a.kind == JetValue::Integer || a.kind == JetValue::Real) &&
      (b.kind == JetValue::Integer || b.kind == JetValue::Real))
    return (a.kind == JetValue::Real ? a.real : (double)a.integer) ==
           (b.kind == JetValue::Real ? b.real : (double)b.integer);
  if (a.kind != b.kind) return false;
  if (a.kind == JetValue::Blob) return a.bytes == b.bytes;
  auto trimmed = [](const std::string &s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
  const std::string x = trimmed(a.bytes), y = trimmed(b.bytes);
  return CompareNoCase((const unsigned char *)x.data(), x.size(), (const unsigned char *)y.data(),
                       y.size()) == 0;
}

// Whether two rows of table hold the same values at fields.
bool SameKey(const JetFile &file, const JetTable &table, const std::vector<size_t> &fields,
             const std::vector<JetValue> &a, const std::vector<JetValue> &b) {
  std::string ka, kb;
  if (ProbeKey(file, table, fields, a, ka) && ProbeKey(file, table, fields, b, kb)) return ka == kb;
  for (size_t f : fields)
    if (!SameValue(a[f], b[f])) return false;
  return true;
}

// The rows of table (pointers) holding key (no null in it) at fields,
// but except: through an index over exactly those fields where the key can
// be formed for it, else by reading the table.
std::vector<uint32_t> MatchingRows(const JetFile &file, const JetTable &table,
                                   const std::vector<size_t> &fields,
                                   const std::vector<JetValue> &key, uint32_t except) {
  const std::vector<JetValue> wanted = Place(table, fields, key);
  std::vector<uint32_t> rows;
  std::vector<unsigned> numbers;
  for (size_t f : fields) numbers.push_back(table.columns[f].number);
  std::sort(numbers.begin(), numbers.end());
  for (const JetRealIndex &index : table.realIndexes) {
    std::vector<unsigned> covered;
    for (const JetRealIndex::Key &k : index.keys) covered.push_back(k.columnNumber);
    std::sort(covered.begin(), covered.end());
    std::string seek;
    if (covered != numbers || !JetMakeIndexKey(file, table, index, wanted, seek, nullptr)) continue;
    JetCheckPointer(file, index.rootPage, table.definitionPage);
    if (!JetSeekIndex(file, index, seek, rows)) continue;
    rows.erase(std::remove(rows.begin(), rows.end(), except), rows.end());
    return rows;
  }
  JetScan scan;
  JetStartScan(scan, file, table);
  JetRow row;
  std::vector<JetValue> values(table.columns.size());
  while (JetNextRow(scan, row)) {
    const uint32_t pointer = scan.page.page << 8 | (scan.nextRow - 1);
    if (pointer == except) continue;
    for (size_t f : fields) values[f] = JetReadField(file, row, table.columns[f], nullptr);
    if (SameKey(file, table, fields, values, wanted)) rows.push_back(pointer);
  }
  return rows;
}

// Refuses a key read with '?' for characters Windows-1252 lacks: the rows
// it would be compared with cannot be told.
void NeedWholeKey(const JetFile &file, const JetTable &table, const std::vector<size_t> &fields,
                  const std::vector<bool> &lossy) {
  for (size_t f : fields)
    if (lossy[f])
      RefuseWrite(file, "the field '" + table.columns[f].name + "' of a row of table '" +
                            table.name +
                            "' holds characters that Windows-1252, the driver's text, cannot "
                            "hold, and a relationship compares it");
}

// Refuses a referencing row whose fields of link (values, no null among
// them) name no referenced row.
void RequireParent(const JetFile &file, const Link &link, const std::vector<JetValue> &values) {
  if (!MatchingRows(file, *link.parent, link.parentFields, Pick(values, link.childFields), 0)
           .empty())
    return;
  throw DriverError("23000",
                    "You cannot add or change a record because a related record is required in "
                    "table '" +
                        link.parent->name + "'.");
}

[[noreturn]] void RefuseRelated(const Link &link) {
  throw DriverError("23000", "The record cannot be deleted or changed because table '" +
                                 link.child->name + "' includes related records.");
}

// Whether the row at pointer of table is there (a cascade may have deleted
// it already). A pointer to no row of the table is damage.
bool RowThere(const JetFile &file, const JetTable &table, uint32_t pointer) {
  const JetBytes page = JetPageBytes(file, pointer >> 8);
  if (!JetPageOfTable(page, table) || (pointer & 0xFF) >= JetRowCount(page))
    ThrowJetDamaged(file, page.page, "a row of table '" + table.name + "' is not on its page");
  JetRow row;
  return JetOpenRow(file, table, page, JetRowAt(page, pointer & 0xFF), row);
}

// The rows referring to a row through one of its relationships.
struct Referring {
  Link link;
  std::vector<uint32_t> rows;
};

struct Writer {
  JetFile &file;
  std::vector<JetTable> &tables;
  const std::vector<JetRelationship> &relationships;
  int depth = 0;

  void Deeper() {
    if (++depth > kMaxCascadeDepth)
      RefuseWrite(file, "its relationships cascade through more than " +
                            std::to_string(kMaxCascadeDepth) + " rows in a chain");
  }

  // The rows referring to the row at pointer of table (values before,
  // lossy as read) through the links whose referenced key changes (all of
  // them when after is null: a delete). A link that does not cascade the
  // change refuses it when there are such rows.
  std::vector<Referring> Referrers(const JetTable &table, uint32_t pointer,
                                   const std::vector<JetValue> &before,
                                   const std::vector<bool> &lossy,
                                   const std::vector<JetValue> *after) {
    std::vector<Referring> found;
    for (const Link &link : LinksOf(file, tables, relationships, table, false)) {
      if (AnyNull(before, link.parentFields)) continue;
      if (after && SameKey(file, table, link.parentFields, before, *after)) continue;
      NeedWholeKey(file, table, link.parentFields, lossy);
      const uint32_t self = link.child == &table ? pointer : 0;
      std::vector<uint32_t> rows =
          MatchingRows(file, *link.child, link.childFields, Pick(before, link.parentFields), self);
      if (rows.empty()) continue;
      const uint32_t cascade = after ? kJetRelationCascadeUpdate : kJetRelationCascadeDelete;
      if (!(link.relationship->flags & cascade)) RefuseRelated(link);
      found.push_back({link, rows});
    }
    return found;
  }

  // Requires the referenced rows of table's row (values; before, when an
  // update, for the fields that changed).
  void CheckParents(const JetTable &table, const std::vector<JetValue> &values,
                    const std::vector<JetValue> *before) {
    for (const Link &link : LinksOf(file, tables, relationships, table, true)) {
      if (AnyNull(values, link.childFields)) continue;
      if (before && SameKey(file, table, link.childFields, *before, values)) continue;
      RequireParent(file, link, values);
    }
  }

  uint32_t Insert(JetTable &table, std::vector<JetValue> &values) {
    const uint32_t row = JetInsertTableRow(file, table, values);
    // After the write: a row may refer to itself.
    CheckParents(table, values, nullptr);
    return row;
  }

  void Update(JetTable &table, uint32_t pointer, const std::vector<JetValue> &values) {
    Deeper();
    std::vector<bool> lossy;
    const std::vector<JetValue> before = JetReadRowValues(file, table, pointer, &lossy);
    const std::vector<Referring> referring = Referrers(table, pointer, before, lossy, &values);
    JetUpdateTableRow(file, table, pointer, values);
    CheckParents(table, values, &before);
    for (const Referring &r : referring)
      for (uint32_t row : r.rows) {
        if (!RowThere(file, *r.link.child, row)) continue;
        std::vector<bool> childLossy;
        std::vector<JetValue> child = JetReadRowValues(file, *r.link.child, row, &childLossy);
        for (size_t i = 0; i < r.link.childFields.size(); ++i)
          child[r.link.childFields[i]] = values[r.link.parentFields[i]];
        // Written back, a '?' read for a character Windows-1252 lacks would
        // replace it for good.
        for (size_t f = 0; f < child.size(); ++f)
          if (childLossy[f])
            RefuseWrite(file, "the field '" + r.link.child->columns[f].name +
                                  "' of a row of table '" + r.link.child->name +
                                  "' that a cascade would change holds characters that "
                                  "Windows-1252, the driver's text, cannot hold");
        Update(*r.link.child, row, child);
      }
    --depth;
  }

  void Delete(JetTable &table, uint32_t pointer) {
    Deeper();
    std::vector<bool> lossy;
    const std::vector<JetValue> before = JetReadRowValues(file, table, pointer, &lossy);
    const std::vector<Referring> referring = Referrers(table, pointer, before, lossy, nullptr);
    JetDeleteTableRow(file, table, pointer);
    for (const Referring &r : referring)
      for (uint32_t row : r.rows)
        if (RowThere(file, *r.link.child, row)) Delete(*r.link.child, row);
    --depth;
  }
};

}  // namespace

std::vector<JetRelationship> ReadJetRelationships(const JetFile &file) {
  std::vector<JetRelationship> relationships;
  uint32_t definitionPage = 0;
  for (const JetCatalogEntry &entry : ReadJetCatalog(file, true))
    if (SameName(entry.name, "MSysRelationships")) definitionPage = entry.definitionPage;
  if (!definitionPage) return relationships;
  const JetTable table = ReadJetTable(file, definitionPage, "MSysRelationships");
  const char *names[] = {"szRelationship",
                         "grbit",
                         "ccolumn",
                         "icolumn",
                         "szObject",
                         "szColumn",
                         "szReferencedObject",
                         "szReferencedColumn"};
  const JetColumn *columns[8];
  for (int i = 0; i < 8; ++i)
    if (!(columns[i] = JetFindColumn(table, names[i])))
      ThrowJetDamaged(file, definitionPage,
                      std::string("MSysRelationships lacks its field ") + names[i]);
  struct Pair {
    int64_t count, number;
  };
  std::map<std::string, size_t> byName;  // into relationships
  std::vector<std::vector<Pair>> pairs;
  JetScan scan;
  JetStartScan(scan, file, table);
  JetRow row;
  while (JetNextRow(scan, row)) {
    JetValue v[8];
    for (int i = 0; i < 8; ++i) v[i] = JetReadField(file, row, *columns[i], nullptr);
    if (v[0].kind != JetValue::Text || v[4].kind != JetValue::Text || v[5].kind != JetValue::Text ||
        v[6].kind != JetValue::Text || v[7].kind != JetValue::Text ||
        v[1].kind != JetValue::Integer || v[2].kind != JetValue::Integer ||
        v[3].kind != JetValue::Integer)
      ThrowJetDamaged(file, scan.page.page,
                      "a row of MSysRelationships lacks a value it must have");
    auto at = byName.find(v[0].bytes);
    if (at == byName.end()) {
      at = byName.emplace(v[0].bytes, relationships.size()).first;
      JetRelationship r;
      r.name = v[0].bytes;
      r.table = v[4].bytes;
      r.referenced = v[6].bytes;
      r.flags = (uint32_t)v[1].integer;
      relationships.push_back(r);
      pairs.emplace_back();
    }
    JetRelationship &r = relationships[at->second];
    if (!SameName(r.table, v[4].bytes) || !SameName(r.referenced, v[6].bytes) ||
        r.flags != (uint32_t)v[1].integer)
      ThrowJetDamaged(file, scan.page.page,
                      "the rows of relationship '" + r.name + "' disagree on its tables or rules");
    r.fields.push_back(v[5].bytes);
    r.referencedFields.push_back(v[7].bytes);
    pairs[at->second].push_back({v[2].integer, v[3].integer});
  }
  // Each relationship's pairs, put in the order of their numbers, must be
  // numbered 0 to ccolumn - 1.
  for (size_t i = 0; i < relationships.size(); ++i) {
    JetRelationship &r = relationships[i];
    std::vector<size_t> order(r.fields.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return pairs[i][a].number < pairs[i][b].number; });
    JetRelationship sorted = r;
    for (size_t k = 0; k < order.size(); ++k) {
      const Pair &p = pairs[i][order[k]];
      if (p.number != (int64_t)k || p.count != (int64_t)order.size())
        ThrowJetDamaged(file, definitionPage,
                        "the rows of relationship '" + r.name + "' do not make a whole one");
      sorted.fields[k] = r.fields[order[k]];
      sorted.referencedFields[k] = r.referencedFields[order[k]];
    }
    r = sorted;
  }
  return relationships;
}

uint32_t JetInsertRelatedRow(JetFile &file, std::vector<JetTable> &tables,
                             const std::vector<JetRelationship> &relationships, JetTable &table,
                             std::vector<JetValue> &values) {
  Writer writer{file, tables, relationships};
  return writer.Insert(table, values);
}

void JetUpdateRelatedRow(JetFile &file, std::vector<JetTable> &tables,
                         const std::vector<JetRelationship> &relationships, JetTable &table,
                         uint32_t pointer, const std::vector<JetValue> &values) {
  Writer writer{file, tables, relationships};
  writer.Update(table, pointer, values);
}

void JetDeleteRelatedRow(JetFile &file, std::vector<JetTable> &tables,
                         const std::vector<JetRelationship> &relationships, JetTable &table,
                         uint32_t pointer) {
  Writer writer{file, tables, relationships};
  if (RowThere(file, table, pointer)) writer.Delete(table, pointer);
}
