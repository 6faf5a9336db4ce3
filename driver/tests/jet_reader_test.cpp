// The Jet reader seen from the engine: every seek through an index finds
// exactly the rows a read of the whole table finds, and reads only the
// index's path and the row's page.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "jet/jet_catalog.h"
#include "jet/jet_file.h"
#include "jet/jet_rows.h"
#include "jet/jet_text.h"
#include "storage/storage.h"

namespace {

const std::string kFixtures = TALLIX_FIXTURES_DIR;

// The genuine fixtures that hold indexes over whole-number fields.
const char *const kIndexedFixtures[] = {"jet/compIndexTestV1997.mdb",
                                        "jet/compIndexTestV2000.mdb",
                                        "jet/indexTestV1997.mdb",
                                        "jet/indexTestV2000.mdb",
                                        "jet/testIndexCodesV1997.mdb",
                                        "jet/testIndexPropertiesV2000.mdb",
                                        "jet/delTestV2000.mdb",
                                        "jet/overflowTestV2000.mdb",
                                        "jet4-protected.mdb",
                                        "jet4-sample.mdb",
                                        "jet3-sample.mdb"};

// The genuine fixtures that hold indexes over text fields.
const char *const kTextIndexedFixtures[] = {"jet/testIndexCodesV1997.mdb",
                                            "jet/testIndexPropertiesV2000.mdb",
                                            "jet/fixedTextTestV2000.mdb",
                                            "jet/test2V2000.mdb",
                                            "jet4-sample.mdb",
                                            "jet3-sample.mdb"};

// The rows a query gives with its parameter bound to value (a whole number,
// or text when text is not null), each as its fields' text joined by tabs,
// sorted.
std::vector<std::string> Rows(sqlite3 *db, const std::string &sql, int64_t value,
                              const std::string *text = nullptr) {
  sqlite3_stmt *st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
      << sql << ": " << sqlite3_errmsg(db);
  if (text)
    sqlite3_bind_text(st, 1, text->data(), (int)text->size(), SQLITE_TRANSIENT);
  else
    sqlite3_bind_int64(st, 1, value);
  std::vector<std::string> rows;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      const unsigned char *text = sqlite3_column_text(st, i);
      row += std::string(text ? (const char *)text : "\\N") + "\t";
    }
    rows.push_back(row);
  }
  EXPECT_EQ(rc, SQLITE_DONE) << sql << ": " << sqlite3_errmsg(db);
  sqlite3_finalize(st);
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Whether SQLite plans the statement as a seek through the Jet table's
// index (a virtual table plan with an index number) rather than a read of
// the whole table.
bool PlannedAsSeek(sqlite3 *db, const std::string &sql) {
  sqlite3_stmt *st = nullptr;
  sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr);
  bool seek = false;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const std::string detail = (const char *)sqlite3_column_text(st, 3);
    if (detail.find("VIRTUAL TABLE INDEX ") != std::string::npos &&
        detail.find("VIRTUAL TABLE INDEX 0:") == std::string::npos)
      seek = true;
  }
  sqlite3_finalize(st);
  return seek;
}

struct OpenFixture {
  Database d;
  explicit OpenFixture(const std::string &name) {
    const std::string path = kFixtures + "/" + name;
    OpenDatabase(d, path, path, name.find("protected") != std::string::npos ? "password" : "");
  }
  ~OpenFixture() { CloseDatabase(d); }
};

bool WholeNumber(unsigned type) { return type == kJetByte || type == kJetInt || type == kJetLong; }
bool Text(unsigned type) { return type == kJetText || type == kJetMemo; }

// Calls visit(db, table, column) for the first field of each index of each
// user table of the fixtures whose type keep accepts.
template <size_t N, typename Visit>
void ForEachIndexedField(const char *const (&fixtures)[N], bool (*keep)(unsigned), Visit visit) {
  for (const char *fixture : fixtures) {
    SCOPED_TRACE(fixture);
    OpenFixture f(fixture);
    ASSERT_TRUE(f.d.jet);
    const JetFile &file = *f.d.jet;
    for (const JetCatalogEntry &entry : ReadJetCatalog(file)) {
      const JetTable table = ReadJetTable(file, entry.definitionPage, entry.name);
      for (const JetRealIndex &index : table.realIndexes) {
        const JetColumn *column = nullptr;
        for (const JetColumn &c : table.columns)
          if (!index.keys.empty() && c.number == index.keys[0].columnNumber) column = &c;
        if (!column || !keep(column->type)) continue;
        SCOPED_TRACE(table.name + "." + column->name);
        visit(f.d.db, table, *column);
      }
    }
  }
}

TEST(JetSeek, FindsWhatAReadOfTheWholeTableFinds) {
  int seeks = 0;
  ForEachIndexedField(
      kIndexedFixtures, WholeNumber,
      [&](sqlite3 *db, const JetTable &table, const JetColumn &column) {
        const std::string from = " FROM " + QuoteName(table.name) + " WHERE ";
        const std::string seek = "SELECT *" + from + QuoteName(column.name) + " = ?";
        const std::string scan = "SELECT *" + from + QuoteName(column.name) + " + 0 = ?";
        ASSERT_TRUE(PlannedAsSeek(db, seek));
        ASSERT_FALSE(PlannedAsSeek(db, scan));
        // Every value the field holds, and values around them that it
        // does not: below, above, zero, the type's ends.
        std::set<int64_t> values = {0, -1, 1, 255, 256, -32768, 32767, INT32_MIN, INT32_MAX};
        for (const std::string &row :
             Rows(db, "SELECT " + QuoteName(column.name) + " FROM " + QuoteName(table.name), 0)) {
          if (row.rfind("\\N", 0) == 0) continue;
          const int64_t v = std::stoll(row);
          values.insert({v - 1, v, v + 1});
        }
        for (int64_t v : values) {
          EXPECT_EQ(Rows(db, seek, v), Rows(db, scan, v)) << v;
          ++seeks;
        }
      });
  EXPECT_GT(seeks, 1000) << "too few seeks tried for the test to mean much";
}

// The texts a seek is tried with: each the field holds, in other letter
// case, with a trailing space, longer and shorter, and some no row holds.
std::set<std::string> TextsAround(const std::vector<std::string> &held) {
  unsigned char upper[256];
  for (unsigned b = 0; b < 256; ++b) upper[b] = (unsigned char)b;
  for (unsigned b = 0; b < 256; ++b)
    if (kFoldCp1252[b] != b) upper[kFoldCp1252[b]] = (unsigned char)b;
  std::set<std::string> texts = {"", " ", "?", "zzz", "-", "\xE9"};
  for (const std::string &h : held) {
    std::string lower = h, capital = h;
    for (char &c : lower) c = (char)kFoldCp1252[(unsigned char)c];
    for (char &c : capital) c = (char)upper[(unsigned char)c];
    texts.insert({h, lower, capital, h + " ", h + "x", h.substr(0, h.size() / 2)});
  }
  return texts;
}

// An equality on the first field of an index over text seeks through the
// index wherever the key can be written (else it reads the table) and finds
// the rows a read of the whole table finds, letter case not counting.
TEST(JetSeek, FindsTheTextsAReadOfTheWholeTableFinds) {
  int seeks = 0;
  ForEachIndexedField(
      kTextIndexedFixtures, Text, [&](sqlite3 *db, const JetTable &table, const JetColumn &column) {
        const std::string from = " FROM " + QuoteName(table.name) + " WHERE ";
        const std::string seek =
            "SELECT *" + from + QuoteName(column.name) + " = ? COLLATE TXGENERAL";
        const std::string scan =
            "SELECT *" + from + QuoteName(column.name) + " || '' = ? COLLATE TXGENERAL";
        ASSERT_TRUE(PlannedAsSeek(db, seek));
        ASSERT_FALSE(PlannedAsSeek(db, scan));
        std::vector<std::string> held;
        for (std::string row :
             Rows(db, "SELECT " + QuoteName(column.name) + " FROM " + QuoteName(table.name), 0))
          held.push_back(row.substr(0, row.size() - 1));
        for (const std::string &text : TextsAround(held)) {
          EXPECT_EQ(Rows(db, seek, 0, &text), Rows(db, scan, 0, &text)) << text;
          ++seeks;
        }
      });
  EXPECT_GT(seeks, 1000) << "too few seeks tried for the test to mean much";
}

// The rows of a query in the order it gives them, each as its fields' text.
std::vector<std::string> OrderedRows(sqlite3 *db, const std::string &sql) {
  std::vector<std::string> rows = {};
  sqlite3_stmt *st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      const unsigned char *text = sqlite3_column_text(st, i);
      row += std::string(text ? (const char *)text : "\\N") + "\t";
    }
    rows.push_back(row);
  }
  sqlite3_finalize(st);
  return rows;
}

bool SortsWholeRows(sqlite3 *db, const std::string &sql) {
  sqlite3_stmt *st = nullptr;
  sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr);
  bool sorts = false;
  while (sqlite3_step(st) == SQLITE_ROW)
    if (std::string((const char *)sqlite3_column_text(st, 3)).find("TEMP B-TREE") !=
        std::string::npos)
      sorts = true;
  sqlite3_finalize(st);
  return sorts;
}

// ORDER BY a whole-number field gives the rows in that field's order without
// SQLite sorting whole rows (through an index, or by the field alone), and
// gives them all: the same keys in the same order, and the same rows, as
// SQLite's own sort of them.
TEST(JetOrder, ByAWholeNumberFieldIsTheOrderSQLiteWouldGive) {
  int orders = 0;
  for (const char *fixture : kIndexedFixtures) {
    SCOPED_TRACE(fixture);
    OpenFixture f(fixture);
    const JetFile &file = *f.d.jet;
    for (const JetCatalogEntry &entry : ReadJetCatalog(file)) {
      const JetTable table = ReadJetTable(file, entry.definitionPage, entry.name);
      for (const JetColumn &column : table.columns) {
        if (!WholeNumber(column.type)) continue;
        SCOPED_TRACE(table.name + "." + column.name);
        for (const char *direction : {"", " DESC"}) {
          const std::string from = " FROM " + QuoteName(table.name) + " ORDER BY ";
          const std::string ours = from + QuoteName(column.name) + direction;
          const std::string sqlites = from + QuoteName(column.name) + " + 0" + direction;
          EXPECT_FALSE(SortsWholeRows(f.d.db, "SELECT *" + ours));
          EXPECT_EQ(OrderedRows(f.d.db, "SELECT " + QuoteName(column.name) + ours),
                    OrderedRows(f.d.db, "SELECT " + QuoteName(column.name) + sqlites));
          std::vector<std::string> a = OrderedRows(f.d.db, "SELECT *" + ours),
                                   b = OrderedRows(f.d.db, "SELECT *" + sqlites);
          std::sort(a.begin(), a.end());
          std::sort(b.begin(), b.end());
          EXPECT_EQ(a, b);
          ++orders;
        }
      }
    }
  }
  EXPECT_GT(orders, 50);
}

// WHERE on the index's field reads the index from its root down to the
// leaf that holds the key, and the row's page: a few pages, whatever the
// table's size.
TEST(JetSeek, ReadsOnlyTheIndexPathAndTheRowsPage) {
  OpenFixture f("jet/compIndexTestV2000.mdb");
  const JetFile &file = *f.d.jet;
  const std::vector<std::string> keys =
      Rows(f.d.db, "SELECT CD_AGENTE FROM Table1 WHERE CD_AGENTE IS NOT NULL AND 1 = ?", 1);
  ASSERT_GT(keys.size(), 400u);
  for (size_t at : {(size_t)0, keys.size() / 2, keys.size() - 1}) {
    const int64_t v = std::stoll(keys[at]);
    const uint64_t before = file.pagesRead;
    EXPECT_EQ(Rows(f.d.db, "SELECT * FROM Table1 WHERE CD_AGENTE = ?", v).size(), 1u) << v;
    const uint64_t pages = file.pagesRead - before;
    // The index of 512 keys has a root above its leaves: root, leaf (and
    // at most the next leaf, where equal keys may go on), the row's page.
    EXPECT_GE(pages, 3u) << v;
    EXPECT_LE(pages, 4u) << v;
  }
}

// Jet 4 text, plain UCS-2 or compressed, as the driver's Windows-1252:
// ASCII runs of every length around the eight and sixteen bytes read at
// once, with characters beyond ASCII and beyond Windows-1252 at every place.
TEST(JetText, Ucs2AndCompressedTextReadAsWindows1252) {
  auto ucs2 = [](const std::u16string &text) {
    std::string bytes;
    for (char16_t c : text) bytes += {(char)(c & 0xFF), (char)(c >> 8)};
    return bytes;
  };
  for (size_t length = 0; length < 41; ++length)
    for (size_t at = 0; at <= length; ++at)
      for (char16_t odd : {u'\u00E9', u'\u20AC', u'\u0416', u'\u0081'}) {
        std::u16string text;
        std::string expected;
        for (size_t i = 0; i < length; ++i) {
          text += (char16_t)('a' + i % 26);
          expected += (char)('a' + i % 26);
        }
        if (at < length) {
          text[at] = odd;
          expected[at] = odd == u'\u00E9'   ? '\xE9'
                         : odd == u'\u20AC' ? '\x80'
                         : odd == u'\u0081' ? '\x81'
                                            : '?';
        }
        const std::string bytes = ucs2(text);
        bool lossy = false;
        EXPECT_EQ(JetTextToCp1252(4, (const unsigned char *)bytes.data(), bytes.size(), &lossy),
                  expected)
            << length << " " << at;
        EXPECT_EQ(lossy, at < length && odd == u'\u0416') << length << " " << at;
        if (odd > 0xFF) continue;
        // The same in the compressed form, a byte a character.
        std::string compressed = "\xFF\xFE";
        for (char16_t c : text) compressed += (char)c;
        EXPECT_EQ(JetTextToCp1252(4, (const unsigned char *)compressed.data(), compressed.size(),
                                  nullptr),
                  expected)
            << length << " " << at << " compressed";
      }
  const struct {
    std::string stored, expected;
  } compressed[] = {
      {std::string("\xFF\xFE"
                   "abc",
                   5),
       "abc"},
      {std::string("\xFF\xFE"
                   "ab\0\x16\x04\0cd",
                   10),
       "ab?cd"},
      {std::string("\xFF\xFE"
                   "ab\0\xAC\x20",
                   7),
       "ab\x80"},
      {std::string("\xFF\xFE"
                   "ab\0\xAC",
                   6),
       "ab"},  // half a character at the end
  };
  for (const auto &c : compressed)
    EXPECT_EQ(JetTextToCp1252(4, (const unsigned char *)c.stored.data(), c.stored.size(), nullptr),
              c.expected);
}

}  // namespace
