#include "jet/jet_index.h"

#include <cstring>
#include <unordered_set>

namespace {

const JetIndexLayout kJet3Index = {0x02, 0x04, 0x08, 0x0C, 0x10, 0x14, 1, 0x15, 0x16, 0xF8};
const JetIndexLayout kJet4Index = {0x02, 0x04, 0x0C, 0x10, 0x14, 0x18, 2, 0x1A, 0x1B, 0x1E0};

uint32_t BigEndian(const std::string &bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; ++i) value = value << 8 | (unsigned char)bytes[at + i];
  return value;
}

// Compares the start of an entry's key with key: <0, 0 or >0.
int CompareKey(const std::string &entry, size_t keyLength, const std::string &key) {
  const size_t n = keyLength < key.size() ? keyLength : key.size();
  const int c = memcmp(entry.data(), key.data(), n);
  if (c != 0) return c;
  return keyLength < key.size() ? -1 : 0;
}

// The row a leaf entry names: page << 8 | row.
uint32_t RowOf(const std::string &entry) {
  return BigEndian(entry, entry.size() - 4, 3) << 8 | (unsigned char)entry.back();
}

// Down the tree from the index's root to the leaf where the first entry
// starting with key is (each node entry ends with its child page and holds
// the last key of that child, so the first entry not below the key leads
// there), or to the first leaf when key is null. 0 when the root is no
// index page.
uint32_t FindLeaf(const JetFile &file, const JetRealIndex &index, const std::string *key) {
  uint32_t page = index.rootPage;
  for (uint32_t depth = 0;; ++depth) {
    if (depth > 64) ThrowJetDamaged(file, page, "the index's tree is deeper than any");
    const JetBytes bytes = JetPageBytes(file, page);
    const unsigned type = bytes.U8(0);
    if (type == kJetIndexLeaf) return page;
    if (type != kJetIndexNode) {
      if (depth == 0) return 0;
      ThrowJetDamaged(file, page, "an index entry leads to a page that is no index page");
    }
    const std::vector<std::string> entries = JetIndexPageEntries(bytes);
    if (entries.empty()) ThrowJetDamaged(file, page, "an index page without entries");
    const std::string *chosen = key ? &entries.back() : &entries.front();
    for (const std::string &e : entries) {
      if (e.size() < 8) ThrowJetDamaged(file, page, "an index entry is too short");
      if (key && CompareKey(e, e.size() - 8, *key) >= 0) {
        chosen = &e;
        break;
      }
    }
    const uint32_t child = BigEndian(*chosen, chosen->size() - 4, 4);
    JetCheckPointer(file, child, page);
    page = child;
  }
}

// Hands visit each leaf entry (key and row pointer) from the leaf page on,
// along the chain of leaves (also those added at the end, which no node
// lists yet), until visit returns false.
// A leaf met twice is a loop, told at once: going round it as many times
// as the file has pages would take as long as reading each of them whole.
template <typename Visit>
void WalkLeaves(const JetFile &file, uint32_t page, Visit visit) {
  const JetIndexLayout &l = JetIndexLayoutOf(file);
  std::unordered_set<uint32_t> seen;
  while (page != 0) {
    if (!seen.insert(page).second) ThrowJetDamaged(file, page, "the index's leaves form a loop");
    const JetBytes bytes = JetPageBytes(file, page);
    if (bytes.U8(0) != kJetIndexLeaf) ThrowJetDamaged(file, page, "not an index leaf page");
    for (const std::string &e : JetIndexPageEntries(bytes)) {
      if (e.size() < 4) ThrowJetDamaged(file, page, "an index entry is too short");
      JetCheckPointer(file, BigEndian(e, e.size() - 4, 3), page);
      if (!visit(e)) return;
    }
    page = bytes.U32(l.nextPage);
    if (page != 0) JetCheckPointer(file, page, bytes.page);
  }
}

}  // namespace

const JetIndexLayout &JetIndexLayoutOf(const JetFile &file) {
  return file.header.version == 3 ? kJet3Index : kJet4Index;
}

std::vector<std::string> JetIndexPageEntries(const JetBytes &page) {
  const JetIndexLayout &l = JetIndexLayoutOf(*page.file);
  const size_t prefixLength =
      l.prefixLengthSize == 1 ? page.U8(l.prefixLength) : page.U16(l.prefixLength);
  std::vector<size_t> bounds = {l.firstEntry};
  for (size_t at = l.entryMask; at < l.firstEntry; ++at) {
    const unsigned bits = page.U8(at);
    for (unsigned bit = 0; bits && bit < 8; ++bit)
      if (bits & (1u << bit)) bounds.push_back(l.firstEntry + (at - l.entryMask) * 8 + bit);
  }
  std::vector<std::string> entries;
  for (size_t i = 0; i + 1 < bounds.size(); ++i) {
    page.Need(bounds[i], bounds[i + 1] - bounds[i], "an index entry");
    std::string entry((const char *)page.data + bounds[i], bounds[i + 1] - bounds[i]);
    if (i > 0) {
      if (prefixLength > entries[0].size())
        ThrowJetDamaged(*page.file, page.page, "an index entry's prefix is longer than the first");
      entry.insert(0, entries[0], 0, prefixLength);
    }
    entries.push_back(entry);
  }
  return entries;
}

bool JetSeekIndex(const JetFile &file, const JetRealIndex &index, const std::string &key,
                  std::vector<uint32_t> &rows) {
  rows.clear();
  const uint32_t leaf = FindLeaf(file, index, &key);
  if (leaf == 0) return false;
  WalkLeaves(file, leaf, [&](const std::string &e) {
    const int c = CompareKey(e, e.size() - 4, key);
    if (c == 0) rows.push_back(RowOf(e));
    return c <= 0;
  });
  return true;
}

bool JetReadIndexEntries(const JetFile &file, const JetRealIndex &index,
                         std::vector<JetIndexEntry> &entries) {
  entries.clear();
  const uint32_t leaf = FindLeaf(file, index, nullptr);
  if (leaf == 0) return false;
  WalkLeaves(file, leaf, [&](const std::string &e) {
    entries.push_back({e.substr(0, e.size() - 4), RowOf(e)});
    return true;
  });
  return true;
}
