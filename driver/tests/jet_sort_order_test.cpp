// Text index keys against the keys Access itself wrote: every entry of
// every index over text fields of the genuine fixtures, ascending and
// descending, Access 97 and Access 2000.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "jet_fixture_files.h"
#include "jet/jet_catalog.h"
#include "jet/jet_file.h"
#include "jet/jet_index.h"
#include "jet/jet_index_keys.h"
#include "jet/jet_rows.h"
#include "jet/jet_sort_order.h"

namespace {

const std::string kFixtures = TALLIX_FIXTURES_DIR;

// The values whose keys the encoder refuses to write (Windows-1252), and
// why: in Jet 4 a character the sort order ignores adds parts to the key
// that these two entries alone cannot tell how to write for any position.
const std::set<std::string> kRefused = {
    "-1",  // fixedTextTestV2000 users.c_user_session: a hyphen
    "\x03"
    "DirData",  // jet4-sample MSysObjects.Name: a control character
};

bool TextType(unsigned type) { return type == kJetText || type == kJetMemo; }
bool WholeNumberType(unsigned type) {
  return type == kJetByte || type == kJetInt || type == kJetLong;
}

std::string Hex(const std::string &bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}

struct Coverage {
  int entries = 0, refused = 0, descending = 0, seeks = 0;
  std::set<unsigned char> characters;
};

// The key Access would write for the row's fields of index; false when the
// encoder refuses one of its texts (into refused).
bool ExpectedKey(const JetFile &file, const JetTable &table, const JetRealIndex &index,
                 const JetRow &row, std::string &key, std::set<std::string> &refused,
                 Coverage &coverage) {
  key.clear();
  for (const JetRealIndex::Key &k : index.keys) {
    const JetColumn *column = nullptr;
    for (const JetColumn &c : table.columns)
      if (c.number == k.columnNumber) column = &c;
    bool lossy = false;
    const JetValue v = JetReadField(file, row, *column, &lossy);
    EXPECT_FALSE(lossy) << "a text beyond Windows-1252: the test must read it as UCS-2";
    std::string part;
    if (v.kind == JetValue::Null) {
      part.assign(1, k.ascending ? '\0' : '\xFF');
    } else if (TextType(column->type)) {
      if (!JetEncodeTextKeyCp1252(file.header.version, v.bytes, k.ascending, part)) {
        refused.insert(v.bytes);
        return false;
      }
      coverage.characters.insert(v.bytes.begin(), v.bytes.end());
      if (!k.ascending) ++coverage.descending;
    } else {
      EXPECT_TRUE(JetEncodeWholeNumberKey(*column, k.ascending, v.integer, part));
    }
    key += part;
  }
  return true;
}

// A seek with the text of the index's first field finds the entry's row.
void SeekEntry(const JetFile &file, const JetTable &table, const JetRealIndex &index,
               const JetRow &row, uint32_t rowPointer, Coverage &coverage) {
  for (const JetColumn &c : table.columns) {
    if (c.number != index.keys[0].columnNumber || !TextType(c.type)) continue;
    const JetValue v = JetReadField(file, row, c, nullptr);
    std::string key;
    if (v.kind != JetValue::Text ||
        !JetEncodeTextSeekKey(file, c, index.keys[0].ascending, v.bytes, key))
      return;
    std::vector<uint32_t> rows;
    ASSERT_TRUE(JetSeekIndex(file, index, key, rows));
    EXPECT_NE(std::find(rows.begin(), rows.end(), rowPointer), rows.end()) << v.bytes;
    ++coverage.seeks;
  }
}

// Whether the index's fields are all text or whole numbers, one at least text.
bool TextIndex(const JetTable &table, const JetRealIndex &index) {
  bool text = false;
  for (const JetRealIndex::Key &k : index.keys)
    for (const JetColumn &c : table.columns) {
      if (c.number != k.columnNumber) continue;
      if (TextType(c.type))
        text = true;
      else if (!WholeNumberType(c.type))
        return false;
    }
  return text;
}

TEST(JetSortOrder, KeysAreThoseAccessWrote) {
  std::map<int, Coverage> coverage;
  std::set<std::string> refused;
  for (const char *name : kJetFixtureFiles) {
    SCOPED_TRACE(name);
    const std::string path = kFixtures + "/" + name;
    const std::shared_ptr<JetFile> file = OpenJetFile(path, path);
    Coverage &cover = coverage[file->header.version];
    for (const JetCatalogEntry &entry : ReadJetCatalog(*file, true)) {
      const JetTable table = ReadJetTable(*file, entry.definitionPage, entry.name);
      for (const JetRealIndex &index : table.realIndexes) {
        if (!TextIndex(table, index)) continue;
        std::vector<JetIndexEntry> entries;
        if (!JetReadIndexEntries(*file, index, entries)) continue;
        std::string previous;
        for (const JetIndexEntry &e : entries) {
          SCOPED_TRACE(table.name + " row " + std::to_string(e.row >> 8) + ":" +
                       std::to_string(e.row & 0xFF));
          const JetBytes page = JetPageBytes(*file, e.row >> 8);
          JetRow row;
          ASSERT_TRUE(JetOpenRow(*file, table, page, JetRowAt(page, e.row & 0xFF), row));
          std::string key;
          if (!ExpectedKey(*file, table, index, row, key, refused, cover)) {
            ++cover.refused;
            continue;
          }
          EXPECT_EQ(Hex(key), Hex(e.key));
          SeekEntry(*file, table, index, row, e.row, cover);
          // The keys sort as the index does (a shorter key first).
          EXPECT_LE(previous.compare(key), 0) << Hex(previous) << "then " << Hex(key);
          previous = key;
          ++cover.entries;
        }
      }
    }
  }
  EXPECT_EQ(refused, kRefused);
  for (auto &[version, c] : coverage) {
    std::string characters;
    for (unsigned char ch : c.characters) characters += ch;
    std::cout << "Jet " << version << ": " << c.entries << " entries as Access wrote them ("
              << c.descending << " descending texts), " << c.refused << " refused, " << c.seeks
              << " found by a seek; " << c.characters.size() << " characters: " << Hex(characters)
              << "\n";
  }
  // The walk reads the indexes at all: most of Access 97's characters, Access
  // 2000's letters, digits, space and underscore.
  EXPECT_GT(coverage[3].entries, 2000);
  EXPECT_GT(coverage[3].characters.size(), 250u);
  EXPECT_GT(coverage[4].entries, 100);
  EXPECT_GT(coverage[3].seeks, 2000);
  EXPECT_GT(coverage[4].seeks, 50);
}

// The encoder's limits, where Access's pages cannot show them: what it
// refuses, and the trailing spaces Access drops.
TEST(JetSortOrder, RefusesWhatItCannotWriteExactly) {
  struct Case {
    int version;
    std::vector<unsigned> text;
    bool encoded;
  };
  const std::vector<unsigned> tooLong(256, 'a');
  const Case cases[] = {
      {3, {'a', 0x0100}, false},  // beyond Windows-1252
      {3, {'a', 0}, false},       // no code for U+0000
      {4, {'a', 0}, false},
      {4, {0xE9}, false},         // an accented letter in Jet 4
      {4, {'-', '1'}, false},     // an ignored character in Jet 4
      {4, {'a', 0x0100}, false},  // a character of no table the driver ships
      {3, tooLong, false},
      {4, tooLong, false},
      {3, std::vector<unsigned>(255, 0xDF), false},  // 510 bytes of text and the accents' end
      {3, std::vector<unsigned>(254, 0xDF), true},
      {4, {0x20AC, 0x0152, '_'}, true},  // Windows-1252 beyond U+00FF
  };
  for (const Case &c : cases) {
    std::string key = "x";
    EXPECT_EQ(JetEncodeTextKey(c.version, c.text, true, key), c.encoded)
        << c.version << " " << c.text.size() << " " << c.text[0];
    if (!c.encoded) {
      EXPECT_EQ(key, "");
    }
  }
  for (int version : {3, 4}) {
    std::string plain, spaced, down;
    ASSERT_TRUE(JetEncodeTextKeyCp1252(version, "ab", true, plain));
    ASSERT_TRUE(JetEncodeTextKeyCp1252(version, "ab  ", true, spaced));
    EXPECT_EQ(Hex(plain), Hex(spaced));
    ASSERT_TRUE(JetEncodeTextKeyCp1252(version, "ab", false, down));
    for (char &ch : down) ch = (char)~ch;
    EXPECT_EQ(Hex(plain), Hex(down));
  }
}

// A seek through a text index finds what the driver's comparison without
// case finds: a character and its lower-case form have one key (or none).
TEST(JetSortOrder, LetterCaseDoesNotCount) {
  for (int version : {3, 4})
    for (unsigned b = 1; b < 256; ++b) {
      const std::string text = "x" + std::string(1, (char)b) + "y";
      std::string folded = text, key, foldedKey;
      folded[1] = (char)kFoldCp1252[b];
      const bool encoded = JetEncodeTextKeyCp1252(version, text, true, key);
      EXPECT_EQ(JetEncodeTextKeyCp1252(version, folded, true, foldedKey), encoded)
          << version << " " << b;
      EXPECT_EQ(Hex(key), Hex(foldedKey)) << version << " " << b;
    }
}

}  // namespace
