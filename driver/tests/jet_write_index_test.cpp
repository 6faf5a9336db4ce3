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

[[maybe_unused]] JetTable FindTable(const JetFile &file, const std::string &name) {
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

// Whether the engine's key stored, for a date field alone, a time that is
// not a whole second: the driver's value (whole seconds) cannot give it.
bool DateBeyondSeconds(const JetTable &table, const JetRealIndex &index,
                       const std::vector<JetValue> &values, const std::string &stored) {
  if (index.keys.size() != 1 || stored.size() != 9) return false;
  for (size_t i = 0; i < table.columns.size(); ++i) {
    if (table.columns[i].number != index.keys[0].columnNumber) continue;
    if (table.columns[i].type != kJetDateTime) return false;
    uint64_t bits = 0;
    for (size_t b = 1; b < 9; ++b)
      bits = bits << 8 | (unsigned char)(index.keys[0].ascending ? stored[b] : ~stored[b]);
    bits = (bits >> 63) ? bits ^ (1ull << 63) : ~bits;
    double serial, ours;
    memcpy(&serial, &bits, 8);
    if (!SerialFromDate(values[i].bytes, ours)) return false;
    return serial != ours && std::fabs(serial - ours) < 1.0 / 86400;
  }
  return false;
}

TEST(JetIndexKeys, AreThoseTheEngineWrote) {
  std::set<Refusal> refused;
  std::map<unsigned, int> typesMatched;
  int matched = 0, nulls = 0, lossyRows = 0, dateFractions = 0;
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
          if (key != e.key && DateBeyondSeconds(table, index, values, e.key)) {
            ++dateFractions;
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
  // testIndexCodesV1997's Table6 and Table6_desc hold three dates made
  // from real numbers, between whole seconds.
  EXPECT_EQ(dateFractions, 6);
  EXPECT_GT(matched, 7000);
}

}  // namespace
