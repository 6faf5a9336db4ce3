// The checker of whole Jet files: every genuine fixture comes out clean,
// and copies damaged in one place each are reported at the page damaged;
// the jet-check command's exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "jet/jet_catalog.h"
#include "jet/jet_check.h"
#include "jet/jet_index.h"
#include "jet/jet_rows.h"

namespace {

const std::string kFixtures = TALLIX_FIXTURES_DIR;

// Every genuine file the tests hold (fixtures/*.mdb, fixtures/jet/*.mdb):
// fewer than the 22 there are now fails.
std::vector<std::string> GenuineFiles() {
  std::vector<std::string> files;
  for (const char *folder : {"", "/jet"})
    for (const auto &entry : std::filesystem::directory_iterator(kFixtures + folder))
      if (entry.path().extension() == ".mdb") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  EXPECT_GE(files.size(), 22u) << "genuine fixtures are missing from " << kFixtures;
  return files;
}

std::string Joined(const std::vector<std::string> &lines) {
  std::string all;
  for (const std::string &line : lines) all += line + "\n";
  return all;
}

// Every genuine fixture must pass the checker with no problem lines and with nonzero counts of
// rows and index entries, and the report's page count must equal the file's, so each page was
// reached.
TEST(JetCheck, GenuineFilesAreClean) {
  for (const std::string &name : GenuineFiles()) {
    SCOPED_TRACE(name);
    // The file is opened twice under the same name; the second argument is only the name it is
    // reported by, as the damaged copy below passes its own path.
    const auto file = OpenJetFile(name, name);
    const JetCheckReport report = CheckJetFile(*file);
    EXPECT_TRUE(report.problems.empty()) << Joined(report.problems);
    EXPECT_GE(report.tables, 4u);  // Access's own tables at least
    EXPECT_GT(report.rows, 0u);
    EXPECT_GT(report.indexEntries, 0u);
    EXPECT_EQ(report.pages, file->pageCount);
  }
}

// A scratch folder, removed with what it holds.
struct Scratch {
  std::string path;
  Scratch() {
    // mkdtemp replaces the XXXXXX in place; on failure path stays empty, which the tests assert
    // against before using it.
    char name[] = "/tmp/jet-check-test.XXXXXX";
    if (mkdtemp(name)) path = name;
  }
  ~Scratch() {
    // The empty check keeps a failed mkdtemp from running rm on an empty quoted path.
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
  }
};

std::vector<unsigned char> ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  // istreambuf_iterator copies every byte, whitespace included; a missing file yields an empty
  // vector, which callers assert against.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string &path, const std::vector<unsigned char> &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

JetTable FindTable(const JetFile &file, const std::string &name) {
  for (const JetCatalogEntry &e : ReadJetCatalog(file, true))
    if (e.name == name) return ReadJetTable(file, e.definitionPage, name);
  // Falls through to a default JetTable after recording the failure, so callers keep running and
  // the test fails at its end.
  ADD_FAILURE() << "no table " << name;
  return JetTable();
}

// Where a row (page << 8 | row) starts in the file.
size_t RowOffset(const JetFile &file, uint32_t pointer) {
  const JetRowSlot slot = JetRowAt(JetPageBytes(file, pointer >> 8), pointer & 0xFF);
  // The high 24 bits of the pointer pick the page and the low 8 the row slot. For example, with a
  // 4096-byte page, pointer 0x1803 is row 3 of page 24, so the row starts at 98304 plus that
  // slot's start.
  return (size_t)(pointer >> 8) * file.header.pageSize + slot.start;
}

void Put32(std::vector<unsigned char> &b, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) b[at + i] = (unsigned char)(value >> (8 * i));
}
uint32_t Get32(const std::vector<unsigned char> &b, size_t at) {
  // Little-endian. The top byte is cast before the shift so that a value of 0x80 or more does not
  // shift into the sign bit of an int.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// Turns page's bit in a table's usage map (kept in its row) on or off.
void MarkPage(const JetFile &file, std::vector<unsigned char> &b, const JetTable &t, uint32_t page,
              bool on) {
  const size_t map = RowOffset(file, t.usedPagesPointer);
  // Only a map whose first byte is 0 is handled: bytes 1 to 4 give the first page it covers and
  // bitmap bytes follow from byte 5.
  ASSERT_EQ(b[map], 0) << "the map is kept in its row";
  const uint32_t first = Get32(b, map + 1);
  ASSERT_GE(page, first);
  // For example, with first = 10 and page = 27 the bit is bit 1 of the third bitmap byte (27 - 10
  // = 17, 17 / 8 = 2, 17 % 8 = 1).
  unsigned char &bits = b[map + 5 + (page - first) / 8];
  const unsigned char bit = (unsigned char)(1u << ((page - first) % 8));
  bits = (unsigned char)(on ? bits | bit : bits & ~bit);
}

uint32_t FirstDataPage(const JetFile &file, const JetTable &t) {
  const std::vector<uint32_t> pages = ReadUsageMap(file, t.usedPagesPointer);
  if (pages.empty()) ADD_FAILURE() << t.name << " has no data page";
  // Returns page 0 once the failure is recorded, so the damage still returns and the test stops at
  // HasFailure.
  return pages.empty() ? 0 : pages[0];
}

// The root leaf of a table's first index, holding at least two entries
// of one size with no shared prefix, so that its entries can be moved
// byte for byte. Its offset in the file and the entries' size.
uint32_t PlainLeaf(const JetFile &file, const JetTable &t, size_t *entrySize) {
  const uint32_t page = t.realIndexes.at(0).rootPage;
  const JetIndexPage leaf = ReadJetIndexPage(file, page);
  const JetBytes bytes = JetPageBytes(file, page);
  const size_t prefixAt = file.header.version == 3 ? 0x14 : 0x18;
  EXPECT_EQ(leaf.type, 0x04u);
  EXPECT_GE(leaf.entries.size(), 2u);
  // Without a shared prefix each entry is stored whole, so swapping or dropping equal-sized
  // entries keeps every other byte of the page valid.
  EXPECT_EQ(bytes.U8(prefixAt), 0u) << "the leaf shares a prefix";
  *entrySize = leaf.entries.empty() ? 0 : leaf.entries[0].size();
  for (const std::string &e : leaf.entries) EXPECT_EQ(e.size(), *entrySize);
  return page;
}

// Damages the copy's bytes (located through the original, file) and
// returns the page the problem must name.
using Damage = std::function<uint32_t(const JetFile &file, std::vector<unsigned char> &bytes)>;

struct DamageCase {
  const char *name;
  const char *fixture;
  const char *table;
  Damage damage;
  const char *what;  // in the problem's line
};

uint32_t CountOneMore(const JetFile &file, std::vector<unsigned char> &b, const char *table) {
  const JetTable t = FindTable(file, table);
  const size_t at =
      (size_t)t.definitionPage * file.header.pageSize + (file.header.version == 3 ? 0x0C : 0x10);
  Put32(b, at, Get32(b, at) + 1);
  return t.definitionPage;
}

uint32_t WrongFreeSpace(const JetFile &file, std::vector<unsigned char> &b, const char *table) {
  const uint32_t page = FirstDataPage(file, FindTable(file, table));
  // Flipping bit 0x10 of byte 2 moves that byte's value by 16 up or down, so the stated free space
  // no longer matches the page's rows.
  b[(size_t)page * file.header.pageSize + 2] ^= 0x10;
  return page;
}

uint32_t SwapEntries(const JetFile &file, std::vector<unsigned char> &b, const char *table) {
  size_t size = 0;
  const uint32_t page = PlainLeaf(file, FindTable(file, table), &size);
  // The first entry starts at a fixed offset in the leaf page; the second follows it directly,
  // entrySize bytes on.
  const size_t first =
      (size_t)page * file.header.pageSize + (file.header.version == 3 ? 0xF8 : 0x1E0);
  // Swapping the first two equal-sized entries byte for byte leaves the page well formed but out
  // of order, which the checker reports as an entry that does not follow the one before it.
  for (size_t i = 0; i < size; ++i) std::swap(b[first + i], b[first + size + i]);
  return page;
}

uint32_t DropLastEntry(const JetFile &file, std::vector<unsigned char> &b, const char *table) {
  size_t size = 0;
  const uint32_t page = PlainLeaf(file, FindTable(file, table), &size);
  const size_t mask =
      (size_t)page * file.header.pageSize + (file.header.version == 3 ? 0x16 : 0x1B);
  const size_t end =
      (size_t)page * file.header.pageSize + (file.header.version == 3 ? 0xF8 : 0x1E0);
  // Walks the mask bytes backwards from the entries' start, visiting end-1 down to mask; at--
  // compares before it decrements, so mask itself is visited too.
  for (size_t at = end; at-- > mask;)
    if (b[at]) {
      for (int bit = 7; bit >= 0; --bit)
        if (b[at] & (1u << bit)) {
          // Clears the highest set bit of the last nonzero mask byte, so the page holds one entry
          // fewer and a row is left without one.
          b[at] = (unsigned char)(b[at] & ~(1u << bit));
          return page;
        }
    }
  ADD_FAILURE() << "the leaf's mask is empty";
  return page;
}

// Each case names the fixture, the table prefix the problem line must carry (an empty table means
// no prefix) and text the line must contain.
const DamageCase kDamages[] = {
    {"RowCountOffByOneJet4", "jet/indexTestV2000.mdb", "Table1",
     [](const JetFile &f, std::vector<unsigned char> &b) { return CountOneMore(f, b, "Table1"); },
     "its definition counts 5 rows, 4 were found"},
    {"RowCountOffByOneJet3", "jet/indexTestV1997.mdb", "Table1",
     [](const JetFile &f, std::vector<unsigned char> &b) { return CountOneMore(f, b, "Table1"); },
     "its definition counts 5 rows, 4 were found"},
    {"UsageMapBitCleared", "jet/indexTestV2000.mdb", "",
     [](const JetFile &f, std::vector<unsigned char> &b) {
       const JetTable t = FindTable(f, "Table1");
       const uint32_t page = FirstDataPage(f, t);
       MarkPage(f, b, t, page, false);
       return page;
     },
     "a data page of the table defined at page 24 that the table does not reach"},
    {"UsageMapBitSet", "jet/indexTestV2000.mdb", "Table1",
     [](const JetFile &f, std::vector<unsigned char> &b) {
       const JetTable t = FindTable(f, "Table1");
       MarkPage(f, b, t, t.definitionPage, true);
       return t.definitionPage;
     },
     "its usage map marks a page that is not one of its data pages"},
    {"DataPageOfTwoTables", "jet/indexTestV2000.mdb", "Table2",
     [](const JetFile &f, std::vector<unsigned char> &b) {
       const uint32_t page = FirstDataPage(f, FindTable(f, "Table1"));
       MarkPage(f, b, FindTable(f, "Table2"), page, true);
       return page;
     },
     "its usage map marks a page that is not one of its data pages"},
    {"IndexEntriesSwappedJet4", "jet/indexTestV2000.mdb", "Table1",
     [](const JetFile &f, std::vector<unsigned char> &b) { return SwapEntries(f, b, "Table1"); },
     "does not follow the one before it"},
    {"IndexEntriesSwappedJet3", "jet/indexTestV1997.mdb", "Table1",
     [](const JetFile &f, std::vector<unsigned char> &b) { return SwapEntries(f, b, "Table1"); },
     "does not follow the one before it"},
    {"IndexEntryRemoved", "jet/indexTestV2000.mdb", "Table1",
     [](const JetFile &f, std::vector<unsigned char> &b) { return DropLastEntry(f, b, "Table1"); },
     "has no entry for row"},
    {"LongValueChainLoops", "jet/test2V2000.mdb", "MSP_PROJECTS",
     [](const JetFile &f, std::vector<unsigned char> &b) {
       const JetTable t = FindTable(f, "MSP_PROJECTS");
       JetScan scan;
       JetStartScan(scan, f, t);
       JetRow row;
       while (JetNextRow(scan, row))
         for (const JetColumn &c : t.columns) {
           size_t length = 0;
           const std::vector<JetLongValuePart> parts = JetLongValueParts(f, row, c, &length);
           if (parts.size() < 2) continue;
           // Puts the first part's pointer into the first four bytes of the second part's row, so
           // following the chain from there comes back to the first part.
           Put32(b, RowOffset(f, parts[1].pointer), parts[0].pointer);  // back to the first
           return parts[0].pointer >> 8;
         }
       ADD_FAILURE() << "no long value in more than one part";
       return 0u;
     },
     "a long value's chain leads in a circle"},
    {"FreeSpaceWrongJet4", "jet/indexTestV2000.mdb", "Table1",
     [](const JetFile &f, std::vector<unsigned char> &b) { return WrongFreeSpace(f, b, "Table1"); },
     "its free space is given as"},
    {"FreeSpaceWrongJet3", "jet/overflowTestV1997.mdb", "Table1",
     [](const JetFile &f, std::vector<unsigned char> &b) { return WrongFreeSpace(f, b, "Table1"); },
     "its free space is given as"},
};

// gtest calls this to print a parameter, so failure messages show the case name rather than raw
// bytes.
void PrintTo(const DamageCase &c, std::ostream *out) { *out << c.name; }

class JetCheckDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(JetCheckDamage, IsReportedAtItsPage) {
  const DamageCase &c = GetParam();
  Scratch dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string original = kFixtures + "/" + c.fixture;
  std::vector<unsigned char> bytes = ReadBytes(original);
  ASSERT_FALSE(bytes.empty()) << "no fixture " << original;
  // The original is opened only to locate the damage and is closed at the end of the block, before
  // the copy is written and checked.
  uint32_t page = 0;
  {
    const auto file = OpenJetFile(original, c.fixture);
    page = c.damage(*file, bytes);
  }
  // A failing damage helper returns a meaningless page, so the check is skipped rather than adding
  // a second misleading failure.
  ASSERT_FALSE(HasFailure());
  const std::string copy = dir.path + "/damaged.mdb";
  WriteBytes(copy, bytes);
  const JetCheckReport report = CheckJetFile(*OpenJetFile(copy, copy));
  std::string expected = "page " + std::to_string(page) + ": ";
  if (*c.table) expected += "table " + std::string(c.table) + ": ";
  bool found = false;
  for (const std::string &line : report.problems)
    found |=
        line.compare(0, expected.size(), expected) == 0 && line.find(c.what) != std::string::npos;
  EXPECT_TRUE(found) << "expected a line starting \"" << expected << "\" saying \"" << c.what
                     << "\"; got:\n"
                     << Joined(report.problems);
}

INSTANTIATE_TEST_SUITE_P(Cases, JetCheckDamage, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<DamageCase> &info) {
                           // Test names come from the case names, so a failing case can be run
                           // alone by its name.
                           return std::string(info.param.name);
                         });

// Runs the jet-check command on path: its exit code and what it printed.
int RunCommand(const std::string &path, std::string *output) {
  // The path is single-quoted for the shell and stderr is merged, so error messages are captured
  // too.
  const std::string command = std::string(TALLIX_JET_CHECK) + " '" + path + "' 2>&1";
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  size_t got;
  output->clear();
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, got);
  const int status = pclose(pipe);
  // Returns -1 when popen failed or the command did not exit normally, for example when it was
  // killed by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(JetCheckCommand, ExitCodes) {
  Scratch dir;
  ASSERT_FALSE(dir.path.empty());
  std::string output;
  // Exit code 0 means clean; the counts are those of this one fixture.
  EXPECT_EQ(RunCommand(kFixtures + "/jet/indexTestV2000.mdb", &output), 0) << output;
  EXPECT_EQ(output.compare(0, 7, "clean: "), 0) << output;
  EXPECT_NE(output.find("13 tables, 182 rows, 72 pages, 249 index entries"), std::string::npos)
      << output;

  std::vector<unsigned char> bytes = ReadBytes(kFixtures + "/jet/indexTestV2000.mdb");
  ASSERT_FALSE(bytes.empty());
  {
    const auto file = OpenJetFile(kFixtures + "/jet/indexTestV2000.mdb", "original");
    CountOneMore(*file, bytes, "Table1");
  }
  WriteBytes(dir.path + "/damaged.mdb", bytes);
  // Exit code 1 means problems were found; the output must be exactly the one problem line.
  EXPECT_EQ(RunCommand(dir.path + "/damaged.mdb", &output), 1) << output;
  EXPECT_EQ(output, "page 24: table Table1: its definition counts 5 rows, 4 were found\n");

  // 8192 bytes of 'x' are not a Jet file; like a missing file, that gives exit code 2, and the
  // message must name the file.
  WriteBytes(dir.path + "/text.mdb", std::vector<unsigned char>(8192, 'x'));
  EXPECT_EQ(RunCommand(dir.path + "/text.mdb", &output), 2) << output;
  EXPECT_EQ(RunCommand(dir.path + "/missing.mdb", &output), 2) << output;
  EXPECT_NE(output.find("missing.mdb"), std::string::npos) << output;
}

}  // namespace
