// Index keys and index trees as the driver writes them into genuine Access
// files: the keys against those the engine wrote in the fixtures, and
// entries added and removed until pages split, the tree grows and empties
// again, read back after the changed pages are written into a copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/access_dates.h"
#include "common/driver_error.h"
#include "jet/jet_catalog.h"
#include "jet/jet_file.h"
#include "jet/jet_index.h"
#include "jet/jet_index_keys.h"
#include "jet/jet_index_write.h"
#include "jet/jet_rows.h"
#include "jet_fixture_files.h"

namespace {

const std::string kFixtures = TALLIX_FIXTURES_DIR;

std::string Hex(const std::string &bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}

JetTable FindTable(const JetFile &file, const std::string &name) {
  for (const JetCatalogEntry &entry : ReadJetCatalog(file, true))
    if (entry.name == name) return ReadJetTable(file, entry.definitionPage, entry.name);
  ADD_FAILURE() << "no table " << name;
  return JetTable();
}

std::vector<JetValue> RowValues(const JetFile &file, const JetTable &table, const JetRow &row,
                                bool &lossy) {
  std::vector<JetValue> values;
  for (const JetColumn &c : table.columns) values.push_back(JetReadField(file, row, c, &lossy));
  return values;
}

// (a) Every entry of every index of every fixture: the key the driver
// forms from the row's values is the one the engine wrote, or is refused
// for a reason the table below names.
struct Refusal {
  std::string file, table, why;
  bool operator<(const Refusal &o) const {
    return std::tie(file, table, why) < std::tie(o.file, o.table, o.why);
  }
  bool operator==(const Refusal &o) const { return !(*this < o) && !(o < *this); }
};

TEST(JetIndexKeys, AreThoseTheEngineWrote) {
  std::set<Refusal> refused;
  std::map<unsigned, int> typesMatched;
  int matched = 0, nulls = 0, lossyRows = 0;
  for (const char *name : kJetFixtureFiles) {
    SCOPED_TRACE(name);
    const std::string path = kFixtures + "/" + name;
    const std::shared_ptr<JetFile> file = OpenJetFile(path, path);
    for (const JetCatalogEntry &entry : ReadJetCatalog(*file, true)) {
      const JetTable table = ReadJetTable(*file, entry.definitionPage, entry.name);
      for (const JetRealIndex &index : table.realIndexes) {
        std::vector<JetIndexEntry> entries;
        if (!JetReadIndexEntries(*file, index, entries)) continue;
        for (const JetIndexEntry &e : entries) {
          SCOPED_TRACE(table.name + " row " + std::to_string(e.row >> 8) + ":" +
                       std::to_string(e.row & 0xFF));
          const JetBytes page = JetPageBytes(*file, e.row >> 8);
          JetRow row;
          ASSERT_TRUE(JetOpenRow(*file, table, page, JetRowAt(page, e.row & 0xFF), row));
          bool lossy = false;
          const std::vector<JetValue> values = RowValues(*file, table, row, lossy);
          if (lossy) {  // a character the driver's text cannot hold: no value to key
            ++lossyRows;
            continue;
          }
          std::string key, why;
          if (!JetMakeIndexKey(*file, table, index, values, key, &why)) {
            EXPECT_TRUE(key.empty());
            refused.insert({name, table.name, why});
            continue;
          }
          ASSERT_EQ(Hex(key), Hex(e.key));
          bool null = false;
          for (const JetRealIndex::Key &k : index.keys)
            for (size_t i = 0; i < table.columns.size(); ++i)
              if (table.columns[i].number == k.columnNumber) {
                null |= values[i].kind == JetValue::Null && table.columns[i].type != kJetBool;
                ++typesMatched[table.columns[i].type];
              }
          EXPECT_EQ(JetIndexKeyHasNull(*file, table, *&index, key), null) << Hex(key);
          nulls += null;
          ++matched;
        }
      }
    }
  }
  // Jet 4 keys of a character the sort order ignores are not known well
  // enough to write: a hyphen, and a control character.
  const std::set<Refusal> expected = {
      {"jet/fixedTextTestV2000.mdb", "users",
       "the text of field 'c_user_session' holds a character whose index key the driver cannot "
       "form, or is too long"},
      {"jet4-sample.mdb", "MSysAccessStorage",
       "the text of field 'Name' holds a character whose index key the driver cannot form, or is "
       "too long"}};
  if (refused != expected)
    for (const Refusal &r : refused) ADD_FAILURE() << r.file << " " << r.table << ": " << r.why;
  // Every type an index may cover was met.
  for (unsigned type : {kJetBool, kJetByte, kJetInt, kJetLong, kJetMoney, kJetFloat, kJetDouble,
                        kJetDateTime, kJetText, kJetGuid})
    EXPECT_GT(typesMatched[type], 0) << "type " << type;
  EXPECT_GT(nulls, 0);
  EXPECT_EQ(lossyRows, 0);
  // (testIndexCodesV1997's Table6 and Table6_desc hold dates between
  // whole seconds: their keys come from the stored day numbers.)
  EXPECT_GT(matched, 7000);
}

// (b) Entries written into copies of genuine files, Jet 3 and Jet 4.

// A copy of a fixture in a folder of its own, removed at the end.
struct Copy {
  std::string folder, path;
  explicit Copy(const std::string &fixture) {
    char name[] = "/tmp/jet-index-XXXXXX";
    folder = mkdtemp(name);
    path = folder + "/copy.mdb";
    std::filesystem::copy_file(kFixtures + "/" + fixture, path);
  }
  ~Copy() { std::filesystem::remove_all(folder); }
};

// Writes the transaction's pages into the file, as a commit would.
void WritePages(const JetFile &file) {
  const int fd = open(file.path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  for (const auto &[page, bytes] : file.changed)
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), (off_t)page * file.header.pageSize),
              (ssize_t)bytes.size());
  close(fd);
}

struct Entry {
  std::string key;
  uint32_t row;
  bool operator<(const Entry &o) const { return std::tie(key, row) < std::tie(o.key, o.row); }
};

// The tree under page: each node entry is its child's last entry and the
// child's page, levels fall by one, and every page is in the usage map.
// Returns the tree's height (1 for a lone leaf).
unsigned CheckTree(const JetFile &file, uint32_t page, const std::vector<uint32_t> &used,
                   std::string *last) {
  const JetIndexLayout &l = JetIndexLayoutOf(file);
  const JetBytes b = JetPageBytes(file, page);
  EXPECT_TRUE(std::binary_search(used.begin(), used.end(), page)) << "page " << page;
  const std::vector<std::string> entries = JetIndexPageEntries(b);
  if (!entries.empty() && last)
    *last = b.U8(0) == kJetIndexLeaf ? entries.back()
                                     : entries.back().substr(0, entries.back().size() - 4);
  if (b.U8(0) == kJetIndexLeaf) {
    EXPECT_EQ(b.U8(l.level), 0u);
    return 1;
  }
  unsigned height = 0;
  for (const std::string &e : entries) {
    uint32_t child = 0;
    for (size_t i = e.size() - 4; i < e.size(); ++i) child = child << 8 | (unsigned char)e[i];
    std::string childLast;
    const unsigned h = CheckTree(file, child, used, &childLast);
    EXPECT_EQ(Hex(e.substr(0, e.size() - 4)), Hex(childLast)) << "node " << page;
    EXPECT_EQ(b.U8(l.level), h);
    height = std::max(height, h + 1);
  }
  return height;
}

struct WriteCase {
  const char *fixture, *table;
  unsigned realIndex;
  int count;        // entries to add in each round
  unsigned height;  // the tree's height at least, after the first round
};

// Values for the index's fields: the n-th of a run, some of them null.
std::vector<JetValue> ValuesFor(const JetTable &table, const JetRealIndex &index, int n,
                                std::mt19937 &random) {
  std::vector<JetValue> values(table.columns.size());
  for (const JetRealIndex::Key &k : index.keys)
    for (size_t i = 0; i < table.columns.size(); ++i) {
      if (table.columns[i].number != k.columnNumber) continue;
      JetValue &v = values[i];
      if (random() % 13 == 0) continue;  // null
      const unsigned type = table.columns[i].type;
      if (type == kJetText || type == kJetMemo) {
        v.kind = JetValue::Text;
        const size_t most =
            std::min<size_t>(table.columns[i].length / (1 + (type == kJetText)), 200);
        const size_t size = 1 + random() % std::max<size_t>(most, 1);
        for (size_t j = 0; j < size; ++j)
          v.bytes += (char)("abcdefghijklmnopqrstuvwxyz 0123456789ABC"[random() % 40]);
      } else {
        v.kind = JetValue::Integer;
        v.integer = (int64_t)(random() % 200000) - 100000 + (n % 7);
      }
    }
  return values;
}

// The entries the index holds, read back.
std::vector<Entry> ReadEntries(const JetFile &file, const JetRealIndex &index) {
  std::vector<JetIndexEntry> read;
  EXPECT_TRUE(JetReadIndexEntries(file, index, read));
  std::vector<Entry> entries;
  for (const JetIndexEntry &e : read) entries.push_back({e.key, e.row});
  return entries;
}

// Writes the changed pages, opens the copy again and checks that the index
// holds exactly expected (sorted), that seeks find each key, the tree's
// shape and counts, and that mdb-export still reads the table.
void CheckCopy(std::shared_ptr<JetFile> &file, const WriteCase &c, const std::set<Entry> &expected,
               uint32_t count, unsigned *height) {
  WritePages(*file);
  file = OpenJetFile(file->path, file->path, true);
  const JetTable table = FindTable(*file, c.table);
  const JetRealIndex &index = table.realIndexes[c.realIndex];
  const std::vector<Entry> entries = ReadEntries(*file, index);
  ASSERT_EQ(entries.size(), expected.size());
  EXPECT_TRUE(std::equal(entries.begin(), entries.end(), expected.begin(),
                         [](const Entry &a, const Entry &b) { return !(a < b) && !(b < a); }));
  std::map<std::string, std::vector<uint32_t>> byKey;
  for (const Entry &e : expected) byKey[e.key].push_back(e.row);
  for (const auto &[key, rows] : byKey) {
    std::vector<uint32_t> found;
    ASSERT_TRUE(JetSeekIndex(*file, index, key, found));
    EXPECT_EQ(found, rows) << Hex(key);
    // A unique index's check: another row holds the key, unless it has a null.
    const bool null = JetIndexKeyHasNull(*file, table, index, key);
    EXPECT_EQ(JetIndexKeyTaken(*file, table, c.realIndex, key, rows[0]), rows.size() > 1 && !null);
    EXPECT_EQ(JetIndexKeyTaken(*file, table, c.realIndex, key, 0), !null);
  }
  const unsigned h =
      CheckTree(*file, index.rootPage, ReadUsageMap(*file, index.usedPagesPointer), nullptr);
  if (height) *height = h;
  const bool jet3 = file->header.version == 3;
  const JetBytes definition = JetPageBytes(*file, table.definitionPage);
  EXPECT_EQ(definition.U32((jet3 ? 0x2B : 0x3F) + c.realIndex * (jet3 ? 8 : 12)), count);
  const std::string command =
      "mdb-export '" + file->path + "' '" + std::string(c.table) + "' > /dev/null";
  EXPECT_EQ(system(command.c_str()), 0) << command;
}

TEST(JetIndexWrite, EntriesSplitGrowEmptyAndReturn) {
  ASSERT_EQ(system("command -v mdb-export > /dev/null"), 0)
      << "mdb-export (Debian's mdbtools) is not installed: run scripts/install-deps.sh";
  const WriteCase cases[] = {
      // Jet 4, an empty index over a Text(255) field: long keys split
      // soon and make the tree three levels high.
      {"jet/bigIndexTestV2000.mdb", "Table1", 0, 1500, 3},
      // Jet 3 and Jet 4, a descending Long index of 512 entries whose last
      // leaf the engine chained without listing it.
      {"jet/compIndexTestV1997.mdb", "Table1", 0, 1500, 2},
      {"jet/compIndexTestV2000.mdb", "Table1", 0, 1500, 2},
      // Jet 3, two fields: text ascending, Long descending.
      {"jet/testIndexCodesV1997.mdb", "Table12_asc_desc", 0, 300, 2},
      // Jet 4, two fields.
      {"jet/testIndexPropertiesV2000.mdb", "TableIgnoreNulls2", 1, 300, 2},
  };
  for (const WriteCase &c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + c.table);
    Copy copy(c.fixture);
    std::shared_ptr<JetFile> file = OpenJetFile(copy.path, copy.path, true);
    std::mt19937 random(7);
    JetTable table = FindTable(*file, c.table);
    std::set<Entry> expected;
    for (const Entry &e : ReadEntries(*file, table.realIndexes[c.realIndex])) expected.insert(e);
    const bool jet3 = file->header.version == 3;
    uint32_t count = JetPageBytes(*file, table.definitionPage)
                         .U32((jet3 ? 0x2B : 0x3F) + c.realIndex * (jet3 ? 8 : 12));
    auto add = [&](int n) {
      const JetRealIndex &index = table.realIndexes[c.realIndex];
      for (int i = 0; i < n; ++i) {
        std::string key, why;
        const std::vector<JetValue> values = ValuesFor(table, index, i, random);
        ASSERT_TRUE(JetMakeIndexKey(*file, table, index, values, key, &why)) << why;
        // Rows on pages the file has, none twice.
        const uint32_t row =
            (1 + i % (file->filePages - 1)) << 8 | (i / (file->filePages - 1)) % 256;
        if (expected.count({key, row})) continue;
        JetInsertIndexEntry(*file, table, c.realIndex, key, row);
        expected.insert({key, row});
        ++count;
      }
    };
    add(c.count);
    unsigned height = 0;
    CheckCopy(file, c, expected, count, &height);
    EXPECT_GE(height, c.height);
    table = FindTable(*file, c.table);
    for (const Entry &e : std::vector<Entry>(expected.begin(), expected.end())) {
      JetDeleteIndexEntry(*file, table, c.realIndex, e.key, e.row);
      expected.erase(e);
      count = count ? count - 1 : 0;
    }
    CheckCopy(file, c, expected, count, nullptr);
    table = FindTable(*file, c.table);
    add(c.count / 3);
    CheckCopy(file, c, expected, count, nullptr);
  }
}

}  // namespace
