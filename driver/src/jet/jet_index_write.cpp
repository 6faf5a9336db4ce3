#include "jet/jet_index_write.h"

#include <cstring>
#include <set>
#include <vector>

#include "common/driver_error.h"
#include "jet/jet_index.h"
#include "jet/jet_index_keys.h"

namespace {

// An index page as the writer holds it: its links and its whole entries
// (a leaf's: key and row pointer; a node's: then its child page).
struct IndexPage {
  uint32_t number = 0;
  bool leaf = true;
  unsigned level = 0;
  uint32_t previous = 0, next = 0, tail = 0;
  std::vector<std::string> entries;
};

// Where the walk down to a leaf went: a node page and the entry it took.
struct Step {
  uint32_t page;
  size_t slot;
};

// The state of one change of an index.
struct Change {
  JetFile &file;
  const JetTable &table;
  const JetRealIndex &index;
  std::set<uint32_t> nodes;  // node pages written, whose tails are set at the end
};

[[noreturn]] void ThrowNotInPlace(const std::string &why) {
  throw DriverError("HY000", "The index cannot be written in place: " + why);
}

void Put16(unsigned char *p, unsigned v) {
  p[0] = (unsigned char)v;
  p[1] = (unsigned char)(v >> 8);
}
void Put32(unsigned char *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}
uint32_t Get32(const unsigned char *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

std::string RowPointer(uint32_t row) {
  std::string bytes;
  for (int i = 3; i >= 0; --i) bytes += (char)(row >> (8 * i));
  return bytes;
}

std::string ChildPointer(uint32_t page) { return RowPointer(page); }

uint32_t ChildOf(const std::string &nodeEntry) {
  uint32_t page = 0;
  for (size_t i = nodeEntry.size() - 4; i < nodeEntry.size(); ++i)
    page = page << 8 | (unsigned char)nodeEntry[i];
  return page;
}

// The part of an entry that orders it: a node entry without its child.
std::string OrderOf(const IndexPage &page, const std::string &entry) {
  return page.leaf ? entry : entry.substr(0, entry.size() - 4);
}

IndexPage LoadPage(const JetFile &file, uint32_t number) {
  const JetIndexLayout &l = JetIndexLayoutOf(file);
  const JetBytes b = JetPageBytes(file, number);
  const unsigned type = b.U8(0);
  if (type != kJetIndexLeaf && type != kJetIndexNode)
    ThrowJetDamaged(file, number, "an index entry leads to a page that is no index page");
  IndexPage p;
  p.number = number;
  p.leaf = type == kJetIndexLeaf;
  p.level = b.U8(l.level);
  p.previous = b.U32(l.previousPage);
  p.next = b.U32(l.nextPage);
  p.tail = b.U32(l.tailPage);
  p.entries = JetIndexPageEntries(b);
  for (const std::string &e : p.entries)
    if (e.size() < (p.leaf ? 5u : 9u)) ThrowJetDamaged(file, number, "an index entry is too short");
  if (!p.leaf && p.entries.empty()) ThrowJetDamaged(file, number, "an index page without entries");
  return p;
}

// The bytes the entries share with the first, at most what the page's
// field for it holds.
size_t SharedPrefix(const JetFile &file, const std::vector<std::string> &entries) {
  if (entries.size() < 2) return 0;
  size_t n = entries[0].size();
  for (size_t i = 1; i < entries.size(); ++i) {
    size_t same = 0;
    while (same < n && same < entries[i].size() && entries[i][same] == entries[0][same]) ++same;
    n = same;
  }
  const size_t most = JetIndexLayoutOf(file).prefixLengthSize == 1 ? 0xFF : 0xFFFF;
  return n < most ? n : most;
}

size_t StoredSize(const JetFile &file, const std::vector<std::string> &entries) {
  size_t size = 0;
  for (const std::string &e : entries) size += e.size();
  return size - (entries.empty() ? 0 : (entries.size() - 1) * SharedPrefix(file, entries));
}

size_t Room(const JetFile &file) {
  return file.header.pageSize - JetIndexLayoutOf(file).firstEntry;
}

bool Fits(const JetFile &file, const std::vector<std::string> &entries) {
  return StoredSize(file, entries) <= Room(file);
}

// Writes the page whole: its header, the mask of where its entries end and
// the entries, each after the first without the shared prefix.
void StorePage(Change &c, const IndexPage &p) {
  const JetIndexLayout &l = JetIndexLayoutOf(c.file);
  const size_t prefix = SharedPrefix(c.file, p.entries), used = StoredSize(c.file, p.entries);
  if (used > Room(c.file)) ThrowNotInPlace("an index page would overflow");
  unsigned char *d = JetChangePage(c.file, p.number);
  memset(d, 0, c.file.header.pageSize);
  d[0] = (unsigned char)(p.leaf ? kJetIndexLeaf : kJetIndexNode);
  d[1] = 1;
  Put16(d + l.freeSpace, (unsigned)(Room(c.file) - used));
  Put32(d + l.parentPage, c.table.definitionPage);
  Put32(d + l.previousPage, p.previous);
  Put32(d + l.nextPage, p.next);
  Put32(d + l.tailPage, p.leaf ? 0 : p.tail);
  if (l.prefixLengthSize == 1)
    d[l.prefixLength] = (unsigned char)prefix;
  else
    Put16(d + l.prefixLength, (unsigned)prefix);
  d[l.level] = (unsigned char)p.level;
  size_t at = 0;
  for (size_t i = 0; i < p.entries.size(); ++i) {
    const size_t skip = i == 0 ? 0 : prefix;
    memcpy(d + l.firstEntry + at, p.entries[i].data() + skip, p.entries[i].size() - skip);
    at += p.entries[i].size() - skip;
    d[l.entryMask + at / 8] |= (unsigned char)(1u << (at % 8));
  }
  if (!p.leaf) c.nodes.insert(p.number);
}

// The row of the usage map pointer names, as a window on its page.
JetBytes MapRow(const JetFile &file, uint32_t pointer, size_t &start, size_t &end) {
  const JetBytes page = JetPageBytes(file, pointer >> 8);
  const JetRowSlot slot = JetRowAt(page, pointer & 0xFF);
  if (slot.deleted || slot.end <= slot.start + 1)
    ThrowJetDamaged(file, page.page, "the index's usage map is missing");
  start = slot.start;
  end = slot.end;
  return page;
}

// Marks page used (or free) in the index's usage map: a map kept in its
// row (type 0) or on map pages it names (type 1), the form Access writes.
void MarkPage(Change &c, uint32_t page, bool used) {
  const uint32_t pointer = c.index.usedPagesPointer;
  size_t start, end;
  const JetBytes row = MapRow(c.file, pointer, start, end);
  uint32_t mapPage;
  size_t bit;
  if (row.U8(start) == 0) {
    const uint32_t first = row.U32(start + 1);
    if (page < first || (page - first) / 8 >= end - start - 5)
      ThrowNotInPlace("its usage map does not reach page " + std::to_string(page));
    mapPage = row.page;
    bit = (start + 5) * 8 + (page - first);
  } else if (row.U8(start) == 1) {
    const uint32_t perPage = (c.file.header.pageSize - 4) * 8;
    const size_t at = start + 1 + 4 * (size_t)(page / perPage);
    if (at + 4 > end) ThrowNotInPlace("its usage map does not reach page " + std::to_string(page));
    mapPage = row.U32(at);
    if (mapPage == 0)
      ThrowNotInPlace("its usage map has no map page for page " + std::to_string(page));
    JetCheckPointer(c.file, mapPage, row.page);
    if (JetPageBytes(c.file, mapPage).U8(0) != 0x05)
      ThrowJetDamaged(c.file, mapPage, "not a usage map page");
    bit = 4 * 8 + page % perPage;
  } else {
    ThrowJetDamaged(c.file, row.page, "the index's usage map is of no known kind");
  }
  unsigned char *d = JetChangePage(c.file, mapPage);
  if (used)
    d[bit / 8] |= (unsigned char)(1u << (bit % 8));
  else
    d[bit / 8] &= (unsigned char)~(1u << (bit % 8));
}

uint32_t NewPage(Change &c) {
  const uint32_t page = JetAppendPage(c.file);
  MarkPage(c, page, true);
  return page;
}

// The entry a node keeps for child: the child's last entry (without a
// node's own child pointer) and the child's page.
std::string NodeEntryFor(const IndexPage &child) {
  return OrderOf(child, child.entries.back()) + ChildPointer(child.number);
}

// Where to split entries that no longer fit on one page: after the first
// `returned` of them. A last page whose new entry went at its end keeps
// the others (rows added in key order fill pages), else they are halved by
// their bytes.
size_t SplitPoint(const JetFile &file, const IndexPage &p, size_t inserted) {
  const size_t n = p.entries.size();
  auto fits = [&](size_t s) {
    return Fits(file, {p.entries.begin(), p.entries.begin() + s}) &&
           Fits(file, {p.entries.begin() + s, p.entries.end()});
  };
  if (p.next == 0 && inserted == n - 1 && fits(n - 1)) return n - 1;
  size_t total = 0, sum = 0;
  for (const std::string &e : p.entries) total += e.size();
  size_t s = 1;
  for (; s < n - 1; ++s) {
    sum += p.entries[s - 1].size();
    if (sum * 2 >= total) break;
  }
  if (fits(s)) return s;
  for (s = 1; s < n; ++s)
    if (fits(s)) return s;
  ThrowNotInPlace("its entries are too long to share two pages");
}

// Writes page p after its entries changed (inserted: where one was added,
// or SIZE_MAX), then fixes what that changes above it along path: a page
// that no longer fits splits, an emptied page leaves the tree, and a
// parent's entry follows its child's last entry.
void Settle(Change &c, IndexPage p, std::vector<Step> path, size_t inserted) {
  for (;;) {
    const bool root = path.empty();
    if (p.entries.empty() && !root) {
      // Out of its level's chain, its parent's entries and the usage map.
      if (p.previous) {
        IndexPage prev = LoadPage(c.file, p.previous);
        prev.next = p.next;
        StorePage(c, prev);
      }
      if (p.next) {
        IndexPage next = LoadPage(c.file, p.next);
        next.previous = p.previous;
        StorePage(c, next);
      }
      MarkPage(c, p.number, false);
      IndexPage parent = LoadPage(c.file, path.back().page);
      parent.entries.erase(parent.entries.begin() + (long)path.back().slot);
      path.pop_back();
      p = std::move(parent);
      inserted = SIZE_MAX;
      continue;
    }
    if (p.entries.empty()) {  // the root, emptied: an empty leaf again
      p.leaf = true;
      p.level = 0;
      p.previous = p.next = p.tail = 0;
      StorePage(c, p);
      return;
    }
    if (Fits(c.file, p.entries)) {
      StorePage(c, p);
      if (root) return;
      IndexPage parent = LoadPage(c.file, path.back().page);
      std::string &mine = parent.entries[path.back().slot];
      const std::string wanted = NodeEntryFor(p);
      if (mine == wanted) return;
      mine = wanted;
      path.pop_back();
      p = std::move(parent);
      inserted = SIZE_MAX;
      continue;
    }
    const size_t split = SplitPoint(c.file, p, inserted);
    if (root) {
      // The root stays where the definition names it: its entries move to
      // two new pages under it.
      IndexPage left, right;
      left.leaf = right.leaf = p.leaf;
      left.level = right.level = p.level;
      left.number = NewPage(c);
      right.number = NewPage(c);
      left.entries.assign(p.entries.begin(), p.entries.begin() + (long)split);
      right.entries.assign(p.entries.begin() + (long)split, p.entries.end());
      left.next = right.number;
      right.previous = left.number;
      StorePage(c, left);
      StorePage(c, right);
      p.leaf = false;
      p.level += 1;
      p.previous = p.next = 0;
      p.entries = {NodeEntryFor(left), NodeEntryFor(right)};
      StorePage(c, p);
      return;
    }
    IndexPage right;
    right.leaf = p.leaf;
    right.level = p.level;
    right.number = NewPage(c);
    right.entries.assign(p.entries.begin() + (long)split, p.entries.end());
    p.entries.resize(split);
    right.previous = p.number;
    right.next = p.next;
    if (p.next) {
      IndexPage next = LoadPage(c.file, p.next);
      next.previous = right.number;
      StorePage(c, next);
    }
    p.next = right.number;
    StorePage(c, p);
    StorePage(c, right);
    IndexPage parent = LoadPage(c.file, path.back().page);
    const size_t slot = path.back().slot;
    parent.entries[slot] = NodeEntryFor(p);
    parent.entries.insert(parent.entries.begin() + (long)slot + 1, NodeEntryFor(right));
    path.pop_back();
    p = std::move(parent);
    inserted = slot + 1;
  }
}

// Each node page written names the last leaf under it as its tail.
void SetTails(Change &c) {
  for (uint32_t number : c.nodes) {
    IndexPage node = LoadPage(c.file, number);
    if (node.leaf) continue;  // an emptied root
    uint32_t page = ChildOf(node.entries.back());
    for (unsigned depth = 0;; ++depth) {
      if (depth > 64) ThrowJetDamaged(c.file, number, "the index's tree is deeper than any");
      const IndexPage child = LoadPage(c.file, page);
      if (child.leaf || child.entries.empty()) break;
      page = ChildOf(child.entries.back());
    }
    if (node.tail != page) {
      node.tail = page;
      StorePage(c, node);
    }
  }
  c.nodes.clear();
}

// Down from the root to the leaf where entry belongs (the first whose
// node entry is not below it, else the last), recording the way.
IndexPage Descend(Change &c, const std::string &entry, std::vector<Step> &path) {
  path.clear();
  IndexPage p = LoadPage(c.file, c.index.rootPage);
  for (unsigned depth = 0; !p.leaf; ++depth) {
    if (depth > 64) ThrowJetDamaged(c.file, p.number, "the index's tree is deeper than any");
    size_t slot = p.entries.size() - 1;
    for (size_t i = 0; i < p.entries.size(); ++i)
      if (OrderOf(p, p.entries[i]) >= entry) {
        slot = i;
        break;
      }
    path.push_back({p.number, slot});
    const uint32_t child = ChildOf(p.entries[slot]);
    JetCheckPointer(c.file, child, p.number);
    p = LoadPage(c.file, child);
  }
  return p;
}

// The engine adds leaves after the last one its nodes list without
// listing them (the "tail"); the writer lists them before it changes the
// tree, so that every leaf hangs under a node.
void ListTailLeaves(Change &c) {
  for (unsigned n = 0;; ++n) {
    if (n > c.file.pageCount)
      ThrowJetDamaged(c.file, c.index.rootPage, "the index's leaves form a loop");
    std::vector<Step> path;
    IndexPage root = LoadPage(c.file, c.index.rootPage);
    if (root.leaf) return;
    // The last leaf the nodes list: always the last entry down.
    IndexPage p = std::move(root);
    while (!p.leaf) {
      path.push_back({p.number, p.entries.size() - 1});
      const uint32_t child = ChildOf(p.entries.back());
      JetCheckPointer(c.file, child, p.number);
      p = LoadPage(c.file, child);
    }
    if (p.next == 0) return;
    JetCheckPointer(c.file, p.next, p.number);
    const IndexPage tail = LoadPage(c.file, p.next);
    if (!tail.leaf || tail.entries.empty())
      ThrowNotInPlace("a leaf after its last listed one is empty or no leaf");
    IndexPage bottom = LoadPage(c.file, path.back().page);
    path.pop_back();
    bottom.entries.push_back(NodeEntryFor(tail));
    const size_t added = bottom.entries.size() - 1;
    Settle(c, std::move(bottom), path, added);
  }
}

Change Begin(JetFile &file, const JetTable &table, unsigned realIndex) {
  if (realIndex >= table.realIndexes.size())
    throw DriverError("HY000", "The table has no index number " + std::to_string(realIndex));
  const JetRealIndex &index = table.realIndexes[realIndex];
  const unsigned type = JetPageBytes(file, index.rootPage).U8(0);
  if (type != kJetIndexLeaf && type != kJetIndexNode)
    ThrowNotInPlace("its root page is no index page");
  return Change{file, table, index, {}};
}

// Adds delta to the index's two counts in the table definition: its
// entries, and (distinctDelta) its distinct keys; neither goes below 0.
void Count(Change &c, unsigned realIndex, int delta, int distinctDelta) {
  const bool jet3 = c.file.header.version == 3;
  const size_t at = (jet3 ? 0x2B : 0x3F) + realIndex * (jet3 ? 8 : 12);
  if (at + 8 > c.file.header.pageSize)
    ThrowNotInPlace("its counts lie beyond the table definition's first page");
  unsigned char *d = JetChangePage(c.file, c.table.definitionPage);
  const int deltas[2] = {delta, distinctDelta};
  for (int i = 0; i < 2; ++i) {
    const uint32_t n = Get32(d + at + 4 * i);
    Put32(d + at + 4 * i, deltas[i] < 0 && n == 0 ? 0 : n + (uint32_t)deltas[i]);
  }
}

bool KeyPresent(const JetFile &file, const JetRealIndex &index, const std::string &key,
                uint32_t exceptRow) {
  std::vector<uint32_t> rows;
  if (!JetSeekIndex(file, index, key, rows)) return false;
  for (uint32_t r : rows)
    if (r != exceptRow) return true;
  return false;
}

}  // namespace

void JetInsertIndexEntry(JetFile &file, const JetTable &table, unsigned realIndex,
                         const std::string &key, uint32_t row) {
  Change c = Begin(file, table, realIndex);
  ListTailLeaves(c);
  const bool known = KeyPresent(file, c.index, key, row);
  const std::string entry = key + RowPointer(row);
  std::vector<Step> path;
  IndexPage leaf = Descend(c, entry, path);
  size_t at = 0;
  while (at < leaf.entries.size() && leaf.entries[at] < entry) ++at;
  if (at < leaf.entries.size() && leaf.entries[at] == entry)
    ThrowJetDamaged(file, leaf.number, "the index holds the row's entry already");
  leaf.entries.insert(leaf.entries.begin() + (long)at, entry);
  Settle(c, std::move(leaf), path, at);
  SetTails(c);
  Count(c, realIndex, 1, known ? 0 : 1);
}

void JetDeleteIndexEntry(JetFile &file, const JetTable &table, unsigned realIndex,
                         const std::string &key, uint32_t row) {
  Change c = Begin(file, table, realIndex);
  ListTailLeaves(c);
  const std::string entry = key + RowPointer(row);
  std::vector<Step> path;
  IndexPage leaf = Descend(c, entry, path);
  size_t at = 0;
  while (at < leaf.entries.size() && leaf.entries[at] != entry) ++at;
  if (at == leaf.entries.size())
    ThrowJetDamaged(file, leaf.number, "the index holds no entry for a row being removed");
  leaf.entries.erase(leaf.entries.begin() + (long)at);
  Settle(c, std::move(leaf), path, SIZE_MAX);
  SetTails(c);
  Count(c, realIndex, -1, KeyPresent(file, c.index, key, row) ? 0 : -1);
}

bool JetIndexKeyTaken(const JetFile &file, const JetTable &table, unsigned realIndex,
                      const std::string &key, uint32_t exceptRow) {
  if (realIndex >= table.realIndexes.size())
    throw DriverError("HY000", "The table has no index number " + std::to_string(realIndex));
  const JetRealIndex &index = table.realIndexes[realIndex];
  if (JetIndexKeyHasNull(file, table, index, key)) return false;
  return KeyPresent(file, index, key, exceptRow);
}
