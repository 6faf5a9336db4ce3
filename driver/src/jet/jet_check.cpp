/*
 * Checks a Jet file's structure and fills a JetCheckReport with one line per problem, plus counts
 * of pages, tables, rows and index entries. CheckJetFile claims the header and free-page map pages
 * and reads the free-page map. It then hands each catalogue table to a Checker, which checks the
 * table's usage maps, data pages, rows, long values and each index tree, recording in owners which
 * part holds every page it reaches. Guarded turns reader errors into problems, so one damaged part
 * does not stop the check. CheckStrayPages runs last because it needs the complete owners map.
 */
#include "jet/jet_check.h"

#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "common/driver_error.h"
#include "jet/jet_catalog.h"
#include "jet/jet_index.h"
#include "jet/jet_index_keys.h"
#include "jet/jet_rows.h"

namespace {

constexpr uint32_t kCatalogPage = 2;
constexpr uint32_t kFreeMap = 1u << 8;          // page 1, row 0: the file's map of free pages
constexpr uint32_t kLongValueTag = 0x4C41564C;  // "LVAL", in place of a long-value page's table
constexpr unsigned kUnique = 0x01, kIgnoreNulls = 0x02;
// Depth past which WalkTree treats a descent as a loop.
constexpr unsigned kMostIndexDepth = 64;

// Bytes as space-separated upper-case pairs: 0x0A 0xFF gives "0A FF".
std::string Hex(const std::string &bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// A row pointer holds the page above the low byte and the row number in it: 0x00012A03 names row 3
// of page 298.
std::string RowName(uint32_t pointer) {
  return "row " + std::to_string(pointer & 0xFF) + " of page " + std::to_string(pointer >> 8);
}

// Reads size bytes, most significant first, as index entries store their pointers.
uint32_t BigEndian(const std::string &bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; ++i) value = value << 8 | (unsigned char)bytes[at + i];
  return value;
}

// Key bytes, then the row pointer: <0, 0 or >0.
int CompareEntries(const JetIndexEntry &a, const JetIndexEntry &b) {
  const int c = a.key.compare(b.key);
  if (c != 0) return c;
  // Equal keys are ordered by row pointer.
  return a.row < b.row ? -1 : a.row > b.row ? 1 : 0;
}

const JetColumn *ColumnNumbered(const JetTable &table, unsigned number) {
  for (const JetColumn &c : table.columns)
    if (c.number == number) return &c;
  return nullptr;
}

// A live row of the table being checked: where it was found first.
struct LiveRow {
  JetRow row;
  bool indexed = false;  // for the index being checked: an entry names it
};

// Holds the state shared by every check of one file. owners and ownerTable record the first
// claimant of each page, freePages holds what the free map marks, checkedTables keeps a table from
// being checked twice, and longValueUses counts the values pointing at each long-value row.
struct Checker {
  const JetFile &file;
  JetCheckReport &report;
  std::map<uint32_t, std::string> owners;  // page -> what owns it
  std::map<uint32_t, std::string> ownerTable;
  std::set<uint32_t> freePages;
  std::set<uint32_t> checkedTables;            // definition pages
  std::map<uint32_t, unsigned> longValueUses;  // long-value row -> values using it

  // Formats "page N: table T: what"; an empty table leaves out the table part.
  void Problem(uint32_t page, const std::string &table, const std::string &what) {
    std::string line = "page " + std::to_string(page) + ": ";
    if (!table.empty()) line += "table " + table + ": ";
    report.problems.push_back(line + what);
  }

  // Damage the reader met: its message names the page.
  void Damage(const std::string &table, const DriverError &e) {
    const std::string message = e.what();
    // Expects a message ending "(page N)" or "(page N: detail)": "bad (page 7: too short)" gives
    // Problem(7, table, "too short"). Any other message is reported whole.
    const size_t at = message.rfind("(page ");
    if (at == std::string::npos || message.back() != ')') {
      report.problems.push_back((table.empty() ? "" : "table " + table + ": ") + message);
      return;
    }
    // at + 6 skips "(page ", and the length also drops the closing parenthesis; stoul reads the
    // leading digits.
    const std::string inner = message.substr(at + 6, message.size() - at - 7);
    const size_t colon = inner.find(": ");
    Problem((uint32_t)std::stoul(inner), table,
            colon == std::string::npos ? inner : inner.substr(colon + 2));
  }

  // Runs part, reporting the damage it meets for table; false when it met some.
  bool Guarded(const std::string &table, const std::function<void()> &part) {
    try {
      part();
      return true;
    } catch (const DriverError &e) {
      Damage(table, e);
      return false;
    }
  }

  // Records that owner (of table) holds page; a page held by another owner
  // is a problem. Several usage maps share a page of usage maps.
  void Claim(uint32_t page, const std::string &owner, const std::string &table) {
    auto found = owners.find(page);
    // The first claimant keeps the page; a repeated claim by the same owner is silent, which lets
    // several usage maps share one page.
    if (found == owners.end()) {
      owners[page] = owner;
      ownerTable[page] = table;
    } else if (found->second != owner) {
      Problem(page, table, "belongs both to " + found->second + " and to " + owner);
    }
  }

  std::vector<uint32_t> ClaimUsageMap(uint32_t pointer, const std::string &what,
                                      const std::string &table) {
    std::vector<uint32_t> pages, mapPages;
    // When the pointer or the map cannot be read, the damage is reported and pages comes back
    // empty, so nothing is checked against it.
    Guarded(table, [&] {
      JetCheckPointer(file, pointer >> 8, 0);
      // The page holding the map record is claimed under one shared owner name, so every table's
      // maps may lie on it.
      Claim(pointer >> 8, "the usage maps", "");
      pages = ReadUsageMap(file, pointer, &mapPages);
    });
    // The extra pages the map itself spans belong to this map alone.
    for (uint32_t p : mapPages) Claim(p, "the " + what + " of table " + table, table);
    return pages;
  }

  void CheckFreeSpace(const JetBytes &page, unsigned rows, const std::string &table) {
    // Bytes in use are the head up to the row table, two bytes per slot, and each row's span from
    // its start to the start of the row before it. Rows lie from the page's end backwards, so end
    // tracks the lowest start seen: on a 4096-byte page, rows at 4000 and 3900 use 96 and 100
    // bytes.
    size_t used = JetRowTableAt(file) + 2 * (size_t)rows;
    size_t end = page.size;
    for (unsigned r = 0; r < rows; ++r) {
      // Only the low 13 bits are taken as the row's offset.
      const size_t start = page.U16(JetRowTableAt(file) + 2 * r) & 0x1FFF;
      // A start above end adds nothing and leaves end unchanged.
      if (start <= end) used += end - start;
      end = start < end ? start : end;
    }
    // The page's own free-space count is at byte 2.
    const unsigned stated = page.U16(2);
    if (used > page.size || stated != page.size - used)
      Problem(page.page, table,
              "its free space is given as " + std::to_string(stated) + " bytes, its rows leave " +
                  (used > page.size ? "none" : std::to_string(page.size - used)));
  }

  // For each memo or OLE field of the row, follows the value's parts. Each part's row is counted
  // in longValueUses, its page is recorded per field number in reached and claimed for owner. The
  // chain must then end, and its bytes must add up to the length its head gives.
  void CheckLongValues(const JetTable &t, const JetRow &row, uint32_t pointer,
                       const std::string &owner, std::map<unsigned, std::set<uint32_t>> &reached) {
    for (const JetColumn &c : t.columns) {
      if (c.type != kJetMemo && c.type != kJetOle) continue;
      size_t length = 0;
      std::vector<JetLongValuePart> parts;
      // A value whose parts cannot be followed is reported, and the field is skipped.
      if (!Guarded(t.name, [&] { parts = JetLongValueParts(file, row, c, &length); })) continue;
      size_t held = 0;
      for (const JetLongValuePart &part : parts) {
        held += part.size;
        ++longValueUses[part.pointer];
        reached[c.number].insert(part.pointer >> 8);
        Claim(part.pointer >> 8, owner, t.name);
      }
      // A value with no parts has nothing more to check.
      if (parts.empty()) continue;
      const JetLongValuePart &last = parts.back();
      if (last.next != 0)
        Problem(last.pointer >> 8, t.name,
                "the long value of field " + c.name + " in " + RowName(pointer) +
                    " goes on past its length");
      if (held != length)
        Problem(last.pointer >> 8, t.name,
                "a long value of field " + c.name + " holds " + std::to_string(held) +
                    " bytes, its head says " + std::to_string(length));
    }
  }

  // The rows of table t, keyed by where each lies first.
  std::map<uint32_t, LiveRow> CheckRows(const JetTable &t) {
    std::map<uint32_t, LiveRow> live;
    const std::string owner = "the rows of table " + t.name;
    const std::vector<uint32_t> pages = ClaimUsageMap(t.usedPagesPointer, "usage map", t.name);
    const std::set<uint32_t> own(pages.begin(), pages.end());
    // Every page with room must also be one the table's usage map marks.
    for (uint32_t p : ClaimUsageMap(t.freePagesPointer, "map of pages with room", t.name))
      if (!own.count(p))
        Problem(p, t.name, "its map of pages with room marks a page its usage map does not");
    // Keyed on page and byte address, so a row reached both in place and through a moved row's
    // pointer is reported instead of counted twice.
    std::set<std::pair<uint32_t, const unsigned char *>> places;  // each row's bytes, reached once
    std::map<unsigned, std::set<uint32_t>> longValuePages;        // field number -> pages
    const std::string lvOwner = "the long values of table " + t.name;
    for (uint32_t p : pages) {
      const JetBytes page = JetPageBytes(file, p);
      // A page of another table is reported and not claimed, so the stray-page check may still
      // flag it.
      if (!JetPageOfTable(page, t)) {
        Problem(p, t.name, "its usage map marks a page that is not one of its data pages");
        continue;
      }
      Claim(p, owner, t.name);
      Guarded(t.name, [&] {
        const unsigned rows = JetRowCount(page);
        CheckFreeSpace(page, rows, t.name);
        for (unsigned r = 0; r < rows; ++r) {
          const JetRowSlot slot = JetRowAt(page, r);
          JetRow row;
          // Slots that do not open as rows are skipped.
          if (!JetOpenRow(file, t, page, slot, row)) continue;
          const uint32_t pointer = p << 8 | r;
          // A moved row's bytes may lie on another page; at is the page where they lie.
          const uint32_t at = row.bytes.page;
          if (at != p && !own.count(at))
            Problem(at, t.name,
                    "the moved " + RowName(pointer) +
                        " lies on a page its usage map "
                        "does not mark");
          if (!places.insert({at, row.bytes.data}).second) {
            Problem(at, t.name, "a row is reached twice, the second time from " + RowName(pointer));
            continue;
          }
          // Every field is read only so that reader damage surfaces; the values are discarded.
          for (const JetColumn &c : t.columns) JetReadField(file, row, c, nullptr);
          CheckLongValues(t, row, pointer, lvOwner, longValuePages);
          // Keyed by the slot's own pointer, which is what index entries name.
          live[pointer].row = row;
        }
      });
    }
    report.rows += live.size();
    // The engine keeps MSysACEs' count loosely: jet4-sample.mdb's counts 78
    // of its 81 rows (other readers find 81 as well).
    if (live.size() != t.rowCount && t.name != "MSysACEs")
      Problem(t.definitionPage, t.name,
              "its definition counts " + std::to_string(t.rowCount) + " rows, " +
                  std::to_string(live.size()) + " were found");
    // Runs after all rows, since it needs every long-value page the rows reached.
    CheckLongValuePages(t, lvOwner, longValuePages);
    return live;
  }

  void CheckLongValuePages(const JetTable &t, const std::string &owner,
                           std::map<unsigned, std::set<uint32_t>> &reached) {
    std::set<uint32_t> pages;
    // Each long-value map pair covers one field number.
    for (const JetTable::LongValueMaps &m : t.longValueMaps) {
      std::set<uint32_t> marked;
      if (m.usedPagesPointer != 0)
        for (uint32_t p : ClaimUsageMap(m.usedPagesPointer, "long values' usage map", t.name))
          marked.insert(p);
      if (m.freePagesPointer != 0)
        for (uint32_t p : ClaimUsageMap(m.freePagesPointer, "long values' map", t.name))
          if (!marked.count(p))
            Problem(p, t.name,
                    "a long-value map of pages with room marks a page its usage map "
                    "does not");
      // operator[] gives an empty set for a field no value reached.
      for (uint32_t p : reached[m.columnNumber])
        if (!marked.count(p))
          Problem(p, t.name,
                  "a long value of field number " + std::to_string(m.columnNumber) +
                      " lies on a page the field's usage map does not mark");
      pages.insert(marked.begin(), marked.end());
    }
    // Pages reached by fields that have no map are checked too.
    for (auto &field : reached) pages.insert(field.second.begin(), field.second.end());
    for (uint32_t p : pages) {
      const JetBytes page = JetPageBytes(file, p);
      // A long-value page has type byte 1 and the long-value tag at byte 4, where a data page
      // names its table.
      if (page.U8(0) != 0x01 || page.U32(4) != kLongValueTag) {
        Problem(p, t.name, "a long-value usage map marks a page that is not a long-value page");
        continue;
      }
      Claim(p, owner, t.name);
      Guarded(t.name, [&] {
        const unsigned rows = JetRowCount(page);
        CheckFreeSpace(page, rows, t.name);
        for (unsigned r = 0; r < rows; ++r) {
          // Each live long-value row must be used by exactly one value: 0 means a leftover, 2 or
          // more means it is shared.
          if (JetRowAt(page, r).deleted) continue;
          // operator[] gives 0 for a row no value reached.
          const unsigned uses = longValueUses[p << 8 | r];
          if (uses != 1)
            Problem(p, t.name,
                    "long-value row " + std::to_string(r) + " is used by " + std::to_string(uses) +
                        " values");
        }
      });
    }
  }

  // The key the row's values make in index, into key (as the writer forms
  // it); false when it cannot be formed exactly (a type or character the
  // driver forms no keys for, text read with '?' for characters
  // Windows-1252 lacks). *anyNull: whether any key field is null,
  // *allNull: whether all are.
  bool RowKey(const JetTable &t, const JetRealIndex &index, const JetRow &row, std::string &key,
              bool *anyNull, bool *allNull) {
    key.clear();
    *anyNull = false;
    *allNull = true;
    bool exact = true;
    std::vector<JetValue> values(t.columns.size());
    for (const JetRealIndex::Key &k : index.keys) {
      const JetColumn *c = ColumnNumbered(t, k.columnNumber);
      if (!c) return false;
      bool lossy = false;
      // Values sit at their column's position in t.columns; fields not in the index keep default
      // values.
      JetValue &v = values[(size_t)(c - t.columns.data())];
      v = JetReadField(file, row, *c, &lossy);
      exact = exact && !lossy;
      if (v.kind == JetValue::Null)
        *anyNull = true;
      else
        *allNull = false;
    }
    // Any lossy read makes the key inexact, so the entry is counted as unchecked instead of
    // reported as a mismatch.
    return exact && JetMakeIndexKey(file, t, index, values, key, nullptr);
  }

  struct Tree {
    // Each level lists its pages in the order the walk reaches them, which is the tree's
    // left-to-right order.
    std::vector<std::vector<std::pair<uint32_t, JetIndexPage>>> levels;  // from the root down
    std::set<uint32_t> reached;
  };

  // Walks the tree below page (at depth), checking each node entry against
  // the last entry of its child. expected: the entry the parent holds for
  // this page (without the child pointer), or null for the root.
  void WalkTree(const JetTable &t, const std::string &owner, uint32_t page, unsigned depth,
                const std::string *expected, Tree &tree) {
    // The depth limit and the reached set both stop cycles; either is reported as the page being
    // reached twice.
    if (depth > kMostIndexDepth || !tree.reached.insert(page).second) {
      Problem(page, t.name, "the tree of " + owner + " reaches this page twice");
      return;
    }
    Claim(page, owner, t.name);
    JetIndexPage p;
    if (!Guarded(t.name, [&] { p = ReadJetIndexPage(file, page); })) return;
    if (p.table != t.definitionPage)
      Problem(page, t.name,
              "an index page of the table names table page " + std::to_string(p.table));
    if (tree.levels.size() <= depth) tree.levels.resize(depth + 1);
    tree.levels[depth].push_back({page, p});
    // Node pages (type 3) carry a 4-byte child page after what a leaf entry holds; other pages
    // carry only the 4-byte row pointer after the key.
    const size_t pointerSize = p.type == 0x03 ? 8 : 4;
    for (const std::string &e : p.entries)
      if (e.size() < pointerSize) {
        Problem(page, t.name, "an index entry is too short");
        return;
      }
    // The child's last entry, without its own child pointer if it is a node, must equal the
    // parent's entry without its child pointer.
    if (expected) {
      const std::string *last = p.entries.empty() ? nullptr : &p.entries.back();
      const std::string made =
          last ? last->substr(0, last->size() - (pointerSize - 4)) : std::string();
      if (!last || made != *expected)
        Problem(page, t.name,
                "the entry its parent holds for it (" + Hex(*expected) +
                    ") is not its last entry (" + Hex(made) + ")");
    }
    if (p.type != 0x03) return;
    for (const std::string &e : p.entries) {
      // The child page is the entry's last four bytes, read big-endian.
      const uint32_t child = BigEndian(e, e.size() - 4, 4);
      if (!Guarded(t.name, [&] { JetCheckPointer(file, child, page); })) continue;
      const std::string head = e.substr(0, e.size() - 4);
      WalkTree(t, owner, child, depth + 1, &head, tree);
    }
  }

  // The prev and next links of each level follow the tree's order; past
  // the last leaf of the tree the chain may hold leaves no node lists yet,
  // which are appended to the leaves.
  void CheckLinks(const JetTable &t, const std::string &owner, Tree &tree) {
    for (size_t d = 0; d < tree.levels.size(); ++d) {
      auto &level = tree.levels[d];
      // Only the deepest level counts as leaves, so a shallower leaf in an uneven tree is reported
      // as the wrong kind.
      const bool leaves = d + 1 == tree.levels.size();
      for (size_t i = 0; i < level.size(); ++i) {
        const uint32_t prev = i == 0 ? 0 : level[i - 1].first;
        const uint32_t next = i + 1 < level.size() ? level[i + 1].first : 0;
        if (level[i].second.type != (leaves ? 0x04u : 0x03u))
          Problem(level[i].first, t.name, "an index page of the wrong kind for its level");
        if (level[i].second.prev != prev)
          Problem(level[i].first, t.name,
                  "its previous page is given as " + std::to_string(level[i].second.prev) +
                      ", the tree has " + std::to_string(prev));
        // A zero next at a level's end is not compared here; the tail is handled below.
        if (next != 0 && level[i].second.next != next)
          Problem(level[i].first, t.name,
                  "its next page is given as " + std::to_string(level[i].second.next) +
                      ", the tree has " + std::to_string(next));
      }
      if (level.empty()) continue;
      uint32_t tail = level.back().second.next;
      if (!leaves) {
        // Nodes beyond the last one reached are not followed; a next link there is itself a
        // problem.
        if (tail != 0)
          Problem(level.back().first, t.name, "the last node of its level has a next page");
        continue;
      }
      // Leaves linked past the walked tree's last leaf are followed, checked to link back and
      // appended, so their entries are compared with rows too; reached catches a loop.
      while (tail != 0) {
        if (!Guarded(t.name, [&] { JetCheckPointer(file, tail, level.back().first); })) break;
        if (!tree.reached.insert(tail).second) {
          Problem(tail, t.name, "the leaves of " + owner + " form a loop");
          break;
        }
        Claim(tail, owner, t.name);
        JetIndexPage p;
        if (!Guarded(t.name, [&] { p = ReadJetIndexPage(file, tail); })) break;
        // level.back() is the leaf just before this one, since each leaf found is appended.
        if (p.type != 0x04 || p.prev != level.back().first)
          Problem(tail, t.name, "a leaf past the tree's last does not link back to it");
        level.push_back({tail, p});
        tail = p.next;
      }
    }
  }

  void CheckIndex(const JetTable &t, size_t number, std::map<uint32_t, LiveRow> &live) {
    const JetRealIndex &index = t.realIndexes[number];
    // Problems name the index as Access does; pages belong to it in its table.
    std::string names;
    // Several indexes may share one real index; all their names label it.
    for (const JetIndex &x : t.indexes)
      if (x.realIndex == number) names += (names.empty() ? "" : ", ") + x.name;
    const std::string label =
        "index " + std::to_string(number) + (names.empty() ? "" : " (" + names + ")");
    const std::string owner = label + " of table " + t.name;
    const std::vector<uint32_t> marked =
        ClaimUsageMap(index.usedPagesPointer, "index usage map", t.name);
    Tree tree;
    // A root outside the file ends this index's check after its usage map is claimed.
    if (!Guarded(t.name, [&] { JetCheckPointer(file, index.rootPage, t.definitionPage); })) return;
    WalkTree(t, owner, index.rootPage, 0, nullptr, tree);
    CheckLinks(t, owner, tree);
    const std::set<uint32_t> markedSet(marked.begin(), marked.end());
    for (uint32_t p : tree.reached)
      if (!markedSet.count(p))
        Problem(p, t.name, label + " reaches this page, its usage map does not mark it");
    for (uint32_t p : marked)
      if (!tree.reached.count(p))
        Problem(p, t.name, "the usage map of " + label + " marks a page its tree does not reach");
    // With no pages walked there are no entries to check.
    if (tree.levels.empty()) return;

    // The flag is reset because live is reused for every index of the table.
    for (auto &r : live) r.second.indexed = false;
    const JetIndexEntry *previous = nullptr;
    bool previousNull = false;
    JetIndexEntry entry;
    JetIndexEntry last;
    for (const auto &leaf : tree.levels.back()) {
      for (const std::string &e : leaf.second.entries) {
        if (e.size() < 4) continue;  // told by WalkTree
        ++report.indexEntries;
        entry = {e.substr(0, e.size() - 4),
                 BigEndian(e, e.size() - 4, 3) << 8 | (unsigned char)e.back()};
        const std::string row = RowName(entry.row);
        // Entries must rise strictly by key and then row pointer, across leaf boundaries too.
        if (previous && CompareEntries(*previous, entry) >= 0)
          Problem(leaf.first, t.name,
                  label + ": the entry for " + row + " does not follow the one before it");
        auto found = live.find(entry.row);
        bool anyNull = false;
        if (found == live.end()) {
          Problem(leaf.first, t.name, label + ": an entry names " + row + ", not a live row");
        } else if (found->second.indexed) {
          Problem(leaf.first, t.name, label + ": a second entry names " + row);
        } else {
          found->second.indexed = true;
          std::string key;
          bool allNull = false;
          bool formed = false;
          Guarded(t.name,
                  [&] { formed = RowKey(t, index, found->second.row, key, &anyNull, &allNull); });
          // A key that cannot be formed exactly is counted, not reported.
          if (!formed)
            ++report.entriesNotChecked;
          else if (key != entry.key)
            Problem(leaf.first, t.name,
                    label + ": the entry for " + row + " holds the key " + Hex(entry.key) +
                        ", its row makes " + Hex(key));
        }
        // A unique index allows equal neighbouring keys only when either row has a null key field.
        if ((index.flags & kUnique) && previous && previous->key == entry.key && !anyNull &&
            !previousNull)
          Problem(leaf.first, t.name,
                  owner + " is unique, yet " + row + " has the key of " + RowName(previous->row));
        // entry is copied into last so that previous stays valid when entry is overwritten.
        last = entry;
        previous = &last;
        previousNull = anyNull;
      }
    }
    for (const auto &r : live) {
      if (r.second.indexed) continue;
      std::string key;
      bool anyNull = false, allNull = false;
      Guarded(t.name, [&] { RowKey(t, index, r.second.row, key, &anyNull, &allNull); });
      // A row with no entry passes only when all its key fields are null and the index ignores
      // nulls.
      if (!(allNull && (index.flags & kIgnoreNulls)))
        Problem(index.rootPage, t.name, label + " has no entry for " + RowName(r.first));
    }
  }

  void CheckTable(const JetCatalogEntry &entry) {
    JetTable t;
    if (!Guarded(entry.name, [&] { t = ReadJetTable(file, entry.definitionPage, entry.name); }))
      return;
    // A second catalogue entry for the same definition page is reported and skipped.
    if (!checkedTables.insert(t.definitionPage).second) {
      Problem(t.definitionPage, t.name, "the catalogue lists this table twice");
      return;
    }
    ++report.tables;
    // Definition pages are claimed before rows and indexes, so any later claim on them is a
    // conflict.
    for (uint32_t p : t.definitionPages) Claim(p, "the definition of table " + t.name, t.name);
    std::map<uint32_t, LiveRow> live = CheckRows(t);
    // Rows come first, since each index is checked against the live rows they found.
    for (size_t i = 0; i < t.realIndexes.size(); ++i) CheckIndex(t, i, live);
  }

  // Pages that name a table checked but that nothing owns.
  void CheckStrayPages() {
    // Claimed pages the free map marks are reported. Unclaimed pages it does not mark are flagged
    // only when they are data or index pages naming a checked table.
    for (uint32_t p = 0; p < file.pageCount; ++p) {
      if (owners.count(p)) {
        if (freePages.count(p))
          Problem(p, ownerTable[p],
                  "the map of free pages marks it, yet it "
                  "belongs to " +
                      owners[p]);
        continue;
      }
      if (freePages.count(p)) continue;
      const JetBytes page = JetPageBytes(file, p);
      const unsigned type = page.U8(0);
      // Bytes 4 to 7 give the definition page of the table a data or index page belongs to.
      const uint32_t table = page.U32(4);
      // A long-value page no row uses is no problem: the engine leaves the
      // parts of values it replaced or deleted where they lie, unmarked,
      // until the file is compacted (jet4-sample.mdb holds 667 such pages).
      if ((type == 0x01 || type == 0x03 || type == 0x04) && checkedTables.count(table))
        Problem(p, "",
                std::string(type == 0x01 ? "a data page" : "an index page") +
                    " of the table defined at page " + std::to_string(table) +
                    " that the table does not reach and the map of free pages does not "
                    "mark");
    }
  }
};

}  // namespace

JetCheckReport CheckJetFile(const JetFile &file) {
  JetCheckReport report;
  report.pages = file.pageCount;
  Checker checker{file, report, {}, {}, {}, {}, {}};
  // Pages 0 and 1 are claimed first, so a table that claims them is reported.
  checker.Claim(0, "the file's header", "");
  checker.Claim(1, "the map of free pages", "");
  checker.Guarded("", [&] {
    // A damaged free-page map is reported and leaves freePages empty.
    const std::vector<uint32_t> free = ReadUsageMap(file, kFreeMap, nullptr, true);
    checker.freePages.insert(free.begin(), free.end());
  });
  std::vector<JetCatalogEntry> tables;
  // Without the catalogue nothing else can be checked, so the report so far is returned.
  if (!checker.Guarded("MSysObjects", [&] { tables = ReadJetCatalog(file, true); })) return report;
  bool catalogueListed = false;
  for (const JetCatalogEntry &e : tables) catalogueListed |= e.definitionPage == kCatalogPage;
  // The catalogue table itself is checked, and first, even when MSysObjects does not list itself.
  if (!catalogueListed) tables.insert(tables.begin(), {"MSysObjects", kCatalogPage, ""});
  for (const JetCatalogEntry &e : tables) checker.CheckTable(e);
  checker.CheckStrayPages();
  return report;
}
