// Makes the damaged Access files that seed fuzz_access_file: genuine
// fixtures with one structure each broken the way a bad disk, a cut copy
// or a faulty program breaks it (bytes flipped, pages cut off, repeated,
// swapped or zeroed), aimed at the structures the reader follows: the
// header, MSysObjects' definition (page 2) and rows, a table's definition,
// its usage map, data pages, long-value pages and index pages. The damage
// is found with the driver's own reader and made with a fixed random
// sequence, so the seeds come out the same each time:
//
//   make_jet_seeds driver/tests/fixtures driver/fuzz/corpus/fuzz_access_file
//
// (built in each native tree as build/<tree>/bin/make_jet_seeds).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/driver_error.h"
#include "jet/jet_catalog.h"
#include "jet/jet_rows.h"
#include "jet/jet_table.h"

namespace {

// A file being damaged: its bytes and what the reader found in the original.
struct Target {
  std::string bytes;
  size_t pageSize = 0;
  int version = 0;
  uint32_t pages = 0;
  JetTable table;                     // the first user table
  std::vector<uint32_t> dataPages;    // its data pages
  std::vector<uint32_t> catalogRows;  // MSysObjects' data pages
  std::vector<uint32_t> longValuePages, indexPages;
  size_t usageMapAt = 0, usageMapSize = 0;  // the table's usage map row, in the file
};

// A fixed xorshift sequence: the same seeds on every machine.
uint64_t gState = 0x9E3779B97F4A7C15ULL;
uint64_t Random() {
  gState ^= gState << 13;
  gState ^= gState >> 7;
  gState ^= gState << 17;
  return gState;
}

size_t PageAt(const Target &t, uint32_t page) { return (size_t)page * t.pageSize; }

void Put16(Target &t, size_t at, unsigned value) {
  t.bytes[at] = (char)value;
  t.bytes[at + 1] = (char)(value >> 8);
}
void Put32(Target &t, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) t.bytes[at + i] = (char)(value >> (8 * i));
}

// Flips count bytes at random within [from, from + size).
void Flip(Target &t, size_t from, size_t size, int count) {
  for (int i = 0; i < count && size > 0; ++i)
    t.bytes[from + Random() % size] ^= (char)(1 + Random() % 255);
}

void ZeroPage(Target &t, uint32_t page) {
  t.bytes.replace(PageAt(t, page), t.pageSize, t.pageSize, '\0');
}
void CopyPage(Target &t, uint32_t from, uint32_t to) {
  t.bytes.replace(PageAt(t, to), t.pageSize, t.bytes, PageAt(t, from), t.pageSize);
}

// Reads what the damage aims at from the genuine file.
bool Survey(const std::string &path, Target &t) {
  std::ifstream in(path, std::ios::binary);
  t.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  try {
    std::shared_ptr<JetFile> file = OpenJetFile(path, path);
    t.pageSize = file->header.pageSize;
    t.version = file->header.version;
    t.pages = file->pageCount;
    const std::vector<JetCatalogEntry> entries = ReadJetCatalog(*file);
    if (entries.empty()) return false;
    t.table = ReadJetTable(*file, entries[0].definitionPage, entries[0].name);
    const JetBytes holder = JetPageBytes(*file, t.table.usedPagesPointer >> 8);
    const JetRowSlot slot = JetRowAt(holder, t.table.usedPagesPointer & 0xFF);
    t.usageMapAt = PageAt(t, slot.page) + slot.start;
    t.usageMapSize = slot.end - slot.start;
    for (uint32_t p = 3; p < t.pages; ++p) {
      const JetBytes page = JetPageBytes(*file, p);
      const unsigned type = page.data[0];
      if (type == 0x03 || type == 0x04) t.indexPages.push_back(p);
      if (type != 0x01) continue;
      if (page.U32(4) == 0x4C41564C) t.longValuePages.push_back(p);
      if (page.U32(4) == t.table.definitionPage) t.dataPages.push_back(p);
      if (page.U32(4) == 2) t.catalogRows.push_back(p);
    }
  } catch (const DriverError &e) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
    return false;
  }
  return true;
}

// One kind of damage: applies it, or returns false when the file lacks
// the structure it aims at.
struct Damage {
  const char *name;
  std::function<bool(Target &)> apply;
};

// Where a definition keeps its field count, by version.
size_t ColumnCountAt(const Target &t) { return t.version == 3 ? 0x19 : 0x2D; }
// Where a data page keeps its row count, and an index page its parts.
size_t RowCountAt(const Target &t) { return t.version == 3 ? 0x08 : 0x0C; }
size_t NextLeafAt(const Target &t) { return t.version == 3 ? 0x0C : 0x10; }
size_t PrefixAt(const Target &t) { return t.version == 3 ? 0x14 : 0x18; }
size_t EntryMaskAt(const Target &t) { return t.version == 3 ? 0x16 : 0x1B; }

const std::vector<Damage> &Damages() {
  static const std::vector<Damage> all = {
      {"header-flip", [](Target &t) { return Flip(t, 0, 0x98, 4), true; }},
      {"cut-half",
       [](Target &t) {
         return t.bytes.resize(PageAt(t, t.pages / 2 > 3 ? t.pages / 2 : 3)), true;
       }},
      {"catalog-zero", [](Target &t) { return ZeroPage(t, 2), true; }},
      {"catalog-flip", [](Target &t) { return Flip(t, PageAt(t, 2), 0x300, 6), true; }},
      {"catalog-loop", [](Target &t) { return Put32(t, PageAt(t, 2) + 4, 2), true; }},
      {"catalog-columns",
       [](Target &t) { return Put16(t, PageAt(t, 2) + ColumnCountAt(t), 0x0FFF), true; }},
      {"catalog-rows-flip",
       [](Target &t) {
         if (t.catalogRows.empty()) return false;
         const size_t at = PageAt(t, t.catalogRows[0]);
         Flip(t, at + t.pageSize / 2, t.pageSize / 2, 12);
         return true;
       }},
      {"tdef-flip",
       [](Target &t) { return Flip(t, PageAt(t, t.table.definitionPage), 0x200, 6), true; }},
      {"tdef-columns",
       [](Target &t) {
         Put16(t, PageAt(t, t.table.definitionPage) + ColumnCountAt(t),
               (unsigned)t.table.columns.size() + 7);
         return true;
       }},
      {"tdef-is-catalog", [](Target &t) { return CopyPage(t, 2, t.table.definitionPage), true; }},
      {"tdef-swap-data",
       [](Target &t) {
         if (t.dataPages.empty()) return false;
         const std::string definition =
             t.bytes.substr(PageAt(t, t.table.definitionPage), t.pageSize);
         CopyPage(t, t.dataPages[0], t.table.definitionPage);
         t.bytes.replace(PageAt(t, t.dataPages[0]), t.pageSize, definition);
         return true;
       }},
      {"usage-kind", [](Target &t) { return t.bytes[t.usageMapAt] ^= 1, true; }},
      {"usage-start", [](Target &t) { return Put32(t, t.usageMapAt + 1, 0xFFFFFF00u), true; }},
      {"usage-bits",
       [](Target &t) {
         if (t.usageMapSize <= 5) return false;
         t.bytes.replace(t.usageMapAt + 5, t.usageMapSize - 5, t.usageMapSize - 5, '\xFF');
         return true;
       }},
      {"data-rowcount",
       [](Target &t) {
         if (t.dataPages.empty()) return false;
         return Put16(t, PageAt(t, t.dataPages[0]) + RowCountAt(t), 0x7FFF), true;
       }},
      {"data-offsets",
       [](Target &t) {
         if (t.dataPages.empty()) return false;
         return Flip(t, PageAt(t, t.dataPages[0]) + RowCountAt(t) + 2, 16, 5), true;
       }},
      {"data-moved",
       [](Target &t) {
         if (t.dataPages.empty()) return false;
         const size_t table = PageAt(t, t.dataPages[0]) + RowCountAt(t) + 2;
         for (size_t i = 0; i < 4; ++i) t.bytes[table + 2 * i + 1] |= 0x40;
         return true;
       }},
      {"data-flip",
       [](Target &t) {
         if (t.dataPages.empty()) return false;
         const size_t at = PageAt(t, t.dataPages[0]);
         return Flip(t, at + t.pageSize / 2, t.pageSize / 2, 16), true;
       }},
      {"data-zero",
       [](Target &t) {
         if (t.dataPages.empty()) return false;
         return ZeroPage(t, t.dataPages[0]), true;
       }},
      {"data-repeat",
       [](Target &t) {
         if (t.dataPages.size() < 2) return false;
         return CopyPage(t, t.dataPages[0], t.dataPages[1]), true;
       }},
      {"lval-flip",
       [](Target &t) {
         if (t.longValuePages.empty()) return false;
         const size_t at = PageAt(t, t.longValuePages[0]);
         return Flip(t, at + 8, t.pageSize - 8, 16), true;
       }},
      {"lval-zero",
       [](Target &t) {
         if (t.longValuePages.empty()) return false;
         return ZeroPage(t, t.longValuePages.back()), true;
       }},
      {"lval-offsets",
       [](Target &t) {
         if (t.longValuePages.empty()) return false;
         return Flip(t, PageAt(t, t.longValuePages[0]) + RowCountAt(t), 10, 4), true;
       }},
      {"index-mask",
       [](Target &t) {
         if (t.indexPages.empty()) return false;
         const size_t at = PageAt(t, t.indexPages[0]) + EntryMaskAt(t);
         t.bytes.replace(at, 16, 16, '\xFF');
         return true;
       }},
      {"index-prefix",
       [](Target &t) {
         if (t.indexPages.empty()) return false;
         return Put16(t, PageAt(t, t.indexPages[0]) + PrefixAt(t), 0x0FFF), true;
       }},
      {"index-loop",
       [](Target &t) {
         if (t.indexPages.empty()) return false;
         for (uint32_t p : t.indexPages) Put32(t, PageAt(t, p) + NextLeafAt(t), p);
         return true;
       }},
      {"index-flip",
       [](Target &t) {
         if (t.indexPages.empty()) return false;
         const size_t at = PageAt(t, t.indexPages.back());
         return Flip(t, at + t.pageSize / 2, t.pageSize / 2, 16), true;
       }},
      {"index-zero",
       [](Target &t) {
         if (t.indexPages.empty()) return false;
         return ZeroPage(t, t.indexPages[0]), true;
       }},
  };
  return all;
}

// Which damage each fixture gets: the smallest most kinds, the larger ones
// what they hold that it lacks, so that the seeds stay a few megabytes.
struct Plan {
  const char *fixture;
  std::vector<std::string> damages;
};

const Plan kPlans[] = {
    {"jet/delTestV1997.mdb",
     {"header-flip",     "cut-half",          "catalog-zero", "catalog-flip", "catalog-loop",
      "catalog-columns", "catalog-rows-flip", "tdef-flip",    "tdef-columns", "tdef-is-catalog",
      "tdef-swap-data",  "usage-kind",        "usage-start",  "usage-bits",   "data-rowcount",
      "data-offsets",    "data-moved",        "data-flip",    "data-zero",    "data-repeat",
      "index-loop"}},
    {"jet/overflowTestV1997.mdb", {"lval-flip", "lval-zero", "lval-offsets", "data-flip"}},
    {"jet/indexTestV1997.mdb", {"index-mask", "index-prefix", "index-loop", "index-flip"}},
    {"jet/compIndexTestV2000.mdb",
     {"catalog-rows-flip", "tdef-flip", "usage-bits", "index-mask", "index-flip"}},
    {"jet/overflowTestV2000.mdb", {"lval-flip", "lval-offsets", "data-moved"}},
    {"jet/fixedNumericTestV2000.mdb", {"data-flip", "tdef-columns"}},
};

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FIXTURES_DIR OUT_DIR\n", argv[0]);
    return 2;
  }
  int made = 0;
  for (const Plan &plan : kPlans) {
    const std::string path = std::string(argv[1]) + "/" + plan.fixture;
    Target original;
    if (!Survey(path, original)) return 1;
    std::string stem = plan.fixture;
    stem = stem.substr(stem.rfind('/') + 1);
    stem = stem.substr(0, stem.rfind('.'));
    for (const Damage &damage : Damages()) {
      bool wanted = false;
      for (const std::string &name : plan.damages) wanted = wanted || name == damage.name;
      Target t = original;
      if (!wanted || !damage.apply(t)) continue;
      const std::string out = std::string(argv[2]) + "/seed-" + stem + "-" + damage.name + ".mdb";
      std::ofstream(out, std::ios::binary) << t.bytes;
      ++made;
    }
  }
  std::printf("%d seeds\n", made);
  return 0;
}
