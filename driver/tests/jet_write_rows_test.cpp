// Rows written into copies of genuine Access files (Jet 3 and Jet 4):
// inserts, updates and deletes through the row writer, the changed pages
// written into the copy, then read back by the project's reader and by two
// outside readers (libmdb's mdb-export and the npm mdb-reader, through
// jet_compare/print.mjs), each of which must read exactly the rows the
// writer was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ftw.h>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/codepage.h"
#include "common/driver_error.h"
#include "jet/jet_catalog.h"
#include "jet/jet_file.h"
#include "jet/jet_page_write.h"
#include "jet/jet_row_write.h"
#include "jet/jet_rows.h"

namespace {

const std::string kFixtures = TALLIX_FIXTURES_DIR;

// A folder of its own for a test's copies, removed with what it holds.
struct Scratch {
  std::string path;
  Scratch() {
    char name[] = "/tmp/jet-write-rows-XXXXXX";
    path = mkdtemp(name) ? name : "";
  }
  ~Scratch() {
    nftw(
        path.c_str(),
        [](const char *p, const struct stat *, int, struct FTW *) { return ::remove(p); }, 8,
        FTW_DEPTH | FTW_PHYS);
  }
};

std::string CopyFixture(const Scratch &scratch, const std::string &fixture) {
  const std::string to = scratch.path + "/" + fixture.substr(fixture.rfind('/') + 1);
  std::ifstream in(kFixtures + "/" + fixture, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
  return to;
}

// Writes the transaction's pages into the file, as a commit would (without
// its journal), and opens the file again.
std::shared_ptr<JetFile> WriteChanges(std::shared_ptr<JetFile> file) {
  for (const auto &[page, bytes] : file->changed) {
    const off_t at = (off_t)page * (off_t)file->header.pageSize;
    EXPECT_EQ(pwrite(file->descriptor, bytes.data(), bytes.size(), at), (ssize_t)bytes.size());
  }
  const std::string path = file->path;
  file.reset();
  return OpenJetFile(path, path, true);
}

JetTable FindTable(const JetFile &file, const std::string &name) {
  for (const JetCatalogEntry &e : ReadJetCatalog(file))
    if (e.name == name) return ReadJetTable(file, e.definitionPage, e.name);
  ADD_FAILURE() << "no table " << name;
  return JetTable();
}

// A field in the canonical text form of jet_compare/canonical.mjs;
// emptyAsNull gives an empty text as NULL, as mdb-export writes it (its CSV
// leaves an empty text unquoted, which reads as NULL).
std::string Canonical(const JetColumn &c, const JetValue &v, bool emptyAsNull) {
  if (c.type == kJetBool) return v.kind != JetValue::Null && v.integer ? "1" : "0";
  if (v.kind == JetValue::Null) return "\\N";
  if (emptyAsNull && v.kind == JetValue::Text && v.bytes.empty()) return "\\N";
  switch (c.type) {
    case kJetMoney: {
      const int64_t n = v.integer;
      char text[40];
      snprintf(text, sizeof text, "%s%lld.%04lld", n < 0 ? "-" : "",
               (long long)(std::llabs(n) / 10000), (long long)(std::llabs(n) % 10000));
      return text;
    }
    case kJetFloat:
    case kJetDouble:
    case kJetNumeric: {
      const double d = v.kind == JetValue::Real ? v.real : (double)v.integer;
      const double single = c.type == kJetFloat ? (double)(float)d : d;
      char text[40];
      if (single == std::floor(single) && std::fabs(single) < 1e21) {
        snprintf(text, sizeof text, "%.0f", single);
        return text;
      }
      for (int digits = 1; digits <= 17; ++digits) {
        snprintf(text, sizeof text, "%.*g", digits, single);
        if (strtod(text, nullptr) == single) break;
      }
      return text;
    }
    case kJetBinary:
    case kJetOle: {
      std::string hex;
      char two[3];
      for (unsigned char ch : v.bytes) snprintf(two, sizeof two, "%02x", ch), hex += two;
      return hex;
    }
    case kJetText:
    case kJetMemo: {
      std::string out;
      for (char ch : Cp1252ToUtf8(v.bytes)) {
        const unsigned char u = (unsigned char)ch;
        if (ch == '\\')
          out += "\\\\";
        else if (ch == '\t')
          out += "\\t";
        else if (ch == '\n')
          out += "\\n";
        else if (ch == '\r')
          out += "\\r";
        else if (u < 0x20 || u == 0x7F) {
          char esc[8];
          snprintf(esc, sizeof esc, "\\x%02x", u);
          out += esc;
        } else {
          out += ch;
        }
      }
      return out;
    }
    default:
      return v.kind == JetValue::Integer ? std::to_string(v.integer) : v.bytes;
  }
}

std::string CanonicalRow(const JetTable &table, const std::vector<JetValue> &values,
                         bool emptyAsNull = false) {
  std::string line;
  for (size_t i = 0; i < values.size(); ++i)
    line += (i ? "\t" : "") + Canonical(table.columns[i], values[i], emptyAsNull);
  return line;
}

// The table's rows as the project's reader reads them, canonical, sorted.
std::vector<std::string> ReadRows(const JetFile &file, const std::string &name) {
  const JetTable table = FindTable(file, name);
  std::vector<std::string> rows;
  JetScan scan;
  JetRow row;
  JetStartScan(scan, file, table);
  while (JetNextRow(scan, row)) {
    std::vector<JetValue> values;
    for (const JetColumn &c : table.columns) values.push_back(JetReadField(file, row, c, nullptr));
    rows.push_back(CanonicalRow(table, values));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The table's rows as an outside reader reads them (jet_compare/print.mjs),
// canonical, sorted. Fails the test when the reader cannot be run.
std::vector<std::string> ReadRowsOutside(const std::string &reader, const std::string &path,
                                         const std::string &table) {
  const std::string command =
      std::string(TALLIX_NODE) + " " + TALLIX_JET_COMPARE_DIR + "/print.mjs --reader=" + reader +
      " --modules=" + TALLIX_NODE_MODULES + " '" + path + "' '" + table + "' 2>&1";
  std::vector<std::string> rows;
  FILE *out = popen(command.c_str(), "r");
  if (!out) {
    ADD_FAILURE() << "cannot run " << command;
    return rows;
  }
  std::string text;
  char buffer[65536];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, got);
  const int status = pclose(out);
  EXPECT_EQ(status, 0) << reader << " failed: " << text;
  size_t at = 0;
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr(at, end - at);
    if (line.rfind("# ", 0) != 0) rows.push_back(line);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The rows the writer was given, by row pointer, kept beside the file.
struct Model {
  JetTable table;
  std::map<uint32_t, std::vector<JetValue>> rows;
  std::vector<std::string> untouched;  // the rows the file held before, canonical

  std::vector<std::string> Expected(bool emptyAsNull = false) const {
    std::vector<std::string> out = untouched;
    for (const auto &[pointer, values] : rows)
      out.push_back(CanonicalRow(table, values, emptyAsNull));
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Fails naming the rows (sorted, canonical) one side has and the other lacks.
void ExpectSame(const std::string &reader, const std::vector<std::string> &read,
                const std::vector<std::string> &expected) {
  std::vector<std::string> extra, missing;
  std::set_difference(read.begin(), read.end(), expected.begin(), expected.end(),
                      std::back_inserter(extra));
  std::set_difference(expected.begin(), expected.end(), read.begin(), read.end(),
                      std::back_inserter(missing));
  std::string shown;
  for (size_t i = 0; i < extra.size() && i < 3; ++i)
    shown += "\n  read, not written: " + extra[i].substr(0, 300);
  for (size_t i = 0; i < missing.size() && i < 3; ++i)
    shown += "\n  written, not read: " + missing[i].substr(0, 300);
  EXPECT_TRUE(extra.empty() && missing.empty())
      << reader << ": " << read.size() << " rows read, " << expected.size() << " written" << shown;
}

// Checks that every reader reads exactly the model's rows from the file
// written so far, and that the definition counts them.
void ExpectRows(const std::string &path, const std::string &name, const Model &model) {
  SCOPED_TRACE(path + " " + name);
  std::shared_ptr<JetFile> file = OpenJetFile(path, path);
  const std::vector<std::string> expected = model.Expected();
  EXPECT_EQ(FindTable(*file, name).rowCount, expected.size());
  ExpectSame("the reader", ReadRows(*file, name), expected);
  ExpectSame("mdb-export", ReadRowsOutside("mdb-export", path, name), model.Expected(true));
  ExpectSame("mdb-reader", ReadRowsOutside("mdb-reader", path, name), expected);
}

JetValue Int(int64_t n) {
  JetValue v;
  v.kind = JetValue::Integer;
  v.integer = n;
  return v;
}
JetValue Real(double d) {
  JetValue v;
  v.kind = JetValue::Real;
  v.real = d;
  return v;
}
JetValue Text(const std::string &s) {
  JetValue v;
  v.kind = JetValue::Text;
  v.bytes = s;
  return v;
}
JetValue Blob(const std::string &s) {
  JetValue v;
  v.kind = JetValue::Blob;
  v.bytes = s;
  return v;
}
const JetValue kNull;

// A text of n characters that varies, so that a misplaced part shows.
std::string Filler(size_t n, const std::string &alphabet = "abcdefghijklmnopqrstuvwxyz0123456789") {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(alphabet[(i * 7 + i / 13) % alphabet.size()]);
  return s;
}

// The columns of the samples' Table1: A Text(50), B Text(100), C Byte,
// D Integer, E Long, F Double, G DateTime, H Currency, I Yes/No.
std::vector<JetValue> SampleRow(int i) {
  if (i % 5 == 4)  // every field NULL (Yes/No is No)
    return {kNull, kNull, kNull, kNull, kNull, kNull, kNull, kNull, kNull};
  return {Text("row " + std::to_string(i) + (i % 3 ? " \xE9t\xE9 \x80" : "")),
          Text(Filler((size_t)(i * 7) % 100)),
          Int(i % 256),
          Int(i % 2 ? -32768 : 32767),
          Int(i % 2 ? INT32_MIN : INT32_MAX - i),
          Real(i * 1.25 - 3.5),
          Text(i % 2 ? "1974-09-21 13:45:07" : "1969-07-20 20:17:40"),
          Int(i % 2 ? -123456789 : 35000),
          Int(i % 2)};
}

// Inserts into the model and the file; returns the row's pointer.
uint32_t Insert(JetFile &file, Model &model, std::vector<JetValue> values) {
  const uint32_t pointer = JetInsertRow(file, model.table, values);
  for (size_t i = 0; i < values.size(); ++i)
    if (model.table.columns[i].type == kJetBool && values[i].kind == JetValue::Null)
      values[i] = Int(0);
  EXPECT_EQ(model.rows.count(pointer), 0u) << "a pointer given twice";
  model.rows[pointer] = values;
  return pointer;
}

void Update(JetFile &file, Model &model, uint32_t pointer, std::vector<JetValue> values) {
  JetUpdateRow(file, model.table, pointer, values);
  for (size_t i = 0; i < values.size(); ++i)
    if (model.table.columns[i].type == kJetBool && values[i].kind == JetValue::Null)
      values[i] = Int(0);
  model.rows[pointer] = values;
}

Model StartModel(const JetFile &file, const std::string &name) {
  Model model;
  model.table = FindTable(file, name);
  model.untouched = ReadRows(file, name);
  return model;
}

// The flags of a row's first place.
unsigned RowFlags(const JetFile &file, uint32_t pointer) {
  const JetRowSlot slot = JetRowAt(JetPageBytes(file, pointer >> 8), pointer & 0xFF);
  return (slot.deleted ? kJetRowDeleted : 0) | (slot.moved ? kJetRowMoved : 0);
}

// Inserts until the table needs several new pages (the Jet 4 sample's map
// of Table1 cannot reach the end of the file, so it becomes a map of map
// pages), with every type and NULLs; then checks, deletes every row and
// inserts again.
TEST(JetWriteRows, InsertsFillNewPagesThenAllDeletedAndInsertedAgain) {
  for (const char *fixture : {"jet4-sample.mdb", "jet3-sample.mdb"}) {
    SCOPED_TRACE(fixture);
    Scratch scratch;
    const std::string path = CopyFixture(scratch, fixture);
    std::shared_ptr<JetFile> file = OpenJetFile(path, path, true);
    Model model = StartModel(*file, "Table1");
    const uint32_t pagesBefore = file->pageCount;
    for (int i = 0; i < 300; ++i) Insert(*file, model, SampleRow(i));
    std::set<uint32_t> pages;
    for (const auto &row : model.rows) pages.insert(row.first >> 8);
    EXPECT_GE(pages.size(), 4u);
    EXPECT_GT(file->pageCount, pagesBefore);
    file = WriteChanges(file);
    ExpectRows(path, "Table1", model);

    // Every row, the file's own first.
    JetScan scan;
    JetRow row;
    std::vector<uint32_t> all;
    JetStartScan(scan, *file, model.table);
    while (JetNextRow(scan, row)) all.push_back(scan.page.page << 8 | (scan.nextRow - 1));
    for (uint32_t pointer : all) JetDeleteRow(*file, model.table, pointer);
    EXPECT_EQ(model.table.rowCount, 0u);
    model.rows.clear();
    model.untouched.clear();
    file = WriteChanges(file);
    ExpectRows(path, "Table1", model);

    for (int i = 0; i < 40; ++i) Insert(*file, model, SampleRow(i + 1000));
    file = WriteChanges(file);
    ExpectRows(path, "Table1", model);
  }
}

// Jet 3 rows over 256 bytes need the jump table of their field offsets:
// the 89 Text(50) fields of the Jet 3 sample's Table2 at lengths that put
// offsets on both sides of each 256-byte boundary (up to 20 characters a
// field: a Jet 3 row holds at most a page).
TEST(JetWriteRows, Jet3RowsOverTwoHundredFiftySixBytes) {
  Scratch scratch;
  const std::string path = CopyFixture(scratch, "jet3-sample.mdb");
  std::shared_ptr<JetFile> file = OpenJetFile(path, path, true);
  Model model = StartModel(*file, "Table2");
  const size_t columns = model.table.columns.size();
  for (size_t length : {0, 1, 2, 3, 5, 8, 13, 20}) {
    for (size_t nulls : {0, 3}) {
      std::vector<JetValue> values;
      for (size_t i = 0; i < columns; ++i)
        values.push_back(nulls && i % nulls == 0 ? kNull : Text(Filler((length + i) % 21)));
      Insert(*file, model, values);
    }
  }
  file = WriteChanges(file);
  ExpectRows(path, "Table2", model);
}

// Memo values around the boundaries of inline (64 bytes), one long-value
// row (4072 bytes in Jet 4) and chains; compressed (at most 1024
// characters, each one byte) or not; then updated to other sizes and
// deleted, their long values freed.
TEST(JetWriteRows, MemosAroundTheirBoundaries) {
  Scratch scratch;
  const std::string path = CopyFixture(scratch, "jet/fixedNumericTestV2000.mdb");
  std::shared_ptr<JetFile> file = OpenJetFile(path, path, true);
  Model model = StartModel(*file, "test");
  ASSERT_EQ(model.table.columns.size(), 7u);
  const std::string euro = "\x80";  // no one-byte code in Unicode: never compressed
  const std::vector<std::string> memos = {"",
                                          "ab",
                                          Filler(3),
                                          Filler(62),
                                          Filler(64),
                                          euro + Filler(31),
                                          euro + Filler(32),
                                          Filler(65),
                                          Filler(1024),
                                          Filler(1025),
                                          euro + Filler(2035),
                                          euro + Filler(2036),
                                          euro + Filler(2037),
                                          Filler(4073),
                                          Filler(12000),
                                          euro + Filler(9000)};
  std::vector<uint32_t> pointers;
  for (size_t i = 0; i < memos.size(); ++i) {
    std::vector<JetValue> values = {Text(memos[i])};
    for (int k = 0; k < 6; ++k)
      values.push_back(k == (int)i % 6 ? kNull : Real((double)(i * 1000 + k) - 3000));
    Insert(*file, model, values);
  }
  file = WriteChanges(file);
  ExpectRows(path, "test", model);

  // Each memo changed to the size of another, some rows deleted.
  std::vector<uint32_t> rows;
  for (const auto &row : model.rows) rows.push_back(row.first);
  for (size_t i = 0; i < rows.size(); ++i) {
    std::vector<JetValue> values = model.rows[rows[i]];
    values[0] = Text(memos[(i + 7) % memos.size()]);
    Update(*file, model, rows[i], values);
  }
  for (size_t i = 0; i < rows.size(); i += 3) {
    JetDeleteRow(*file, model.table, rows[i]);
    model.rows.erase(rows[i]);
  }
  file = WriteChanges(file);
  ExpectRows(path, "test", model);
}

// A memo's chain written after other long values on a page were deleted
// (their rows left flagged and empty): the chain must read whole, whatever
// page its last part would fit on. mdb-reader read nothing of a chain's
// part placed after a flagged row. Short memos (one row each, sharing a
// page) are written, some deleted, then a chain; then the chain is deleted
// and short memos written after its place.
TEST(JetWriteRows, ChainsAfterDeletedLongValues) {
  struct Case {
    const char *what;
    size_t shortMemos;
    std::vector<size_t> deleted;  // of the short memos, in the order written
    size_t chainCharacters;       // two bytes each: 4076 a part
  };
  const Case cases[] = {
      {"the last one deleted", 5, {4}, 4500},
      {"the last two deleted", 6, {4, 5}, 9000},
      {"some in the middle and the last two deleted", 9, {2, 7, 8}, 9000},
      {"the last two deleted, late on the page", 30, {28, 29}, 8400},
      {"every one deleted", 4, {0, 1, 2, 3}, 9000},
  };
  const std::string euro = "\x80";  // no one-byte code in Unicode: never compressed
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    const std::string path = CopyFixture(scratch, "jet/fixedNumericTestV2000.mdb");
    std::shared_ptr<JetFile> file = OpenJetFile(path, path, true);
    Model model = StartModel(*file, "test");
    auto row = [&](const std::string &memo, int n) {
      std::vector<JetValue> values = {Text(memo)};
      for (int k = 0; k < 6; ++k) values.push_back(Real(n * 10 + k));
      return values;
    };
    std::vector<uint32_t> shortRows;
    for (size_t i = 0; i < c.shortMemos; ++i) {
      shortRows.push_back(Insert(*file, model, row(euro + Filler(39 + i % 3), (int)i)));
    }
    for (size_t i : c.deleted) {
      JetDeleteRow(*file, model.table, shortRows[i]);
      model.rows.erase(shortRows[i]);
    }
    const uint32_t chainRow = Insert(*file, model, row(euro + Filler(c.chainCharacters - 1), 1000));
    file = WriteChanges(file);
    ExpectRows(path, "test", model);

    JetDeleteRow(*file, model.table, chainRow);
    model.rows.erase(chainRow);
    for (int i = 0; i < 3; ++i) Insert(*file, model, row(euro + Filler(50), 2000 + i));
    file = WriteChanges(file);
    ExpectRows(path, "test", model);
  }
}

// OLE data (bytes of every value) inline, in one row and in a chain, in
// the wide table of test2V2000 (74 fields of most types).
TEST(JetWriteRows, OleDataInAWideTable) {
  Scratch scratch;
  const std::string path = CopyFixture(scratch, "jet/test2V2000.mdb");
  std::shared_ptr<JetFile> file = OpenJetFile(path, path, true);
  Model model = StartModel(*file, "MSP_PROJECTS");
  for (size_t size : {0, 1, 64, 65, 4072, 4073, 9000}) {
    std::string bytes;
    for (size_t i = 0; i < size; ++i) bytes.push_back((char)(i * 31 + size));
    std::vector<JetValue> values;
    for (const JetColumn &c : model.table.columns)
      values.push_back(c.type == kJetOle ? Blob(bytes) : kNull);
    Insert(*file, model, values);
  }
  file = WriteChanges(file);
  ExpectRows(path, "MSP_PROJECTS", model);
}

// A row that grows past the room of its page moves, its first place
// keeping a pointer; it grows again (moved again) and shrinks back into
// its first place. Its pointer stays the same throughout.
TEST(JetWriteRows, UpdatesMoveARowAndBringItBack) {
  for (const char *fixture : {"jet4-sample.mdb", "jet3-sample.mdb"}) {
    SCOPED_TRACE(fixture);
    Scratch scratch;
    const std::string path = CopyFixture(scratch, fixture);
    std::shared_ptr<JetFile> file = OpenJetFile(path, path, true);
    Model model = StartModel(*file, "Table1");
    // Rows until a page is full, of small rows.
    std::vector<uint32_t> pointers;
    for (int i = 0; i < 400; ++i) {
      std::vector<JetValue> small = SampleRow(i);
      small[1] = kNull;
      Insert(*file, model, small);
    }
    const uint32_t target = model.rows.begin()->first;
    std::vector<JetValue> values = model.rows[target];
    values[0] = Text(Filler(50));
    values[1] = Text(Filler(100));
    Update(*file, model, target, values);
    EXPECT_EQ(RowFlags(*file, target), kJetRowMoved);
    file = WriteChanges(file);
    ExpectRows(path, "Table1", model);

    values[1] = Text(Filler(99, "XYZ"));
    Update(*file, model, target, values);
    EXPECT_EQ(RowFlags(*file, target), kJetRowMoved);
    values[0] = kNull;
    values[1] = kNull;
    Update(*file, model, target, values);
    EXPECT_EQ(RowFlags(*file, target), 0u);
    file = WriteChanges(file);
    ExpectRows(path, "Table1", model);

    // A moved row deleted frees both places.
    values[1] = Text(Filler(100));
    values[0] = Text(Filler(50));
    Update(*file, model, target, values);
    JetDeleteRow(*file, model.table, target);
    model.rows.erase(target);
    file = WriteChanges(file);
    ExpectRows(path, "Table1", model);
  }
}

// Autonumbers: Null takes the next number, a number given is kept and
// raises the next past it, a smaller one leaves the next as it was.
TEST(JetWriteRows, AutoNumbersGivenAndNot) {
  bool tested = false;
  for (const char *fixture :
       {"jet4-sample.mdb", "jet3-sample.mdb", "jet/indexTestV2000.mdb", "jet/indexTestV1997.mdb"}) {
    SCOPED_TRACE(fixture);
    Scratch scratch;
    const std::string path = CopyFixture(scratch, fixture);
    std::shared_ptr<JetFile> file = OpenJetFile(path, path, true);
    // The first table with an autonumber field.
    std::string name;
    size_t autoColumn = 0;
    for (const JetCatalogEntry &e : ReadJetCatalog(*file)) {
      const JetTable t = ReadJetTable(*file, e.definitionPage, e.name);
      for (size_t i = 0; i < t.columns.size() && name.empty(); ++i)
        if (t.columns[i].AutoNumber() && t.columns[i].type == kJetLong)
          name = e.name, autoColumn = i;
      if (!name.empty()) break;
    }
    if (name.empty()) continue;
    tested = true;
    Model model = StartModel(*file, name);
    const uint32_t last = model.table.nextAutoNumber;
    auto row = [&](const JetValue &number) {
      std::vector<JetValue> values(model.table.columns.size());
      values[autoColumn] = number;
      for (size_t i = 0; i < values.size(); ++i)
        if (i != autoColumn && model.table.columns[i].type == kJetText) values[i] = Text("t");
      return values;
    };
    std::vector<JetValue> values = row(kNull);
    Insert(*file, model, values);
    EXPECT_EQ(model.rows.rbegin()->second[autoColumn].integer, (int64_t)last + 1);
    Insert(*file, model, row(Int(last + 100)));
    Insert(*file, model, row(Int(5000 > last + 100 ? 1 : 0)));
    EXPECT_EQ(model.table.nextAutoNumber, last + 100);
    Insert(*file, model, row(kNull));
    EXPECT_EQ(model.table.nextAutoNumber, last + 101);
    file = WriteChanges(file);
    EXPECT_EQ(FindTable(*file, name).nextAutoNumber, last + 101);
    ExpectRows(path, name, model);
  }
  EXPECT_TRUE(tested) << "no fixture has an autonumber field";
}

// GUIDs (Replication ID) written from their text back to the bytes the
// reader shows as that text, in lower or upper case, with NULLs.
TEST(JetWriteRows, GuidsFromTheirText) {
  for (const char *fixture : {"jet4-sample.mdb", "jet3-sample.mdb"}) {
    SCOPED_TRACE(fixture);
    Scratch scratch;
    const std::string path = CopyFixture(scratch, fixture);
    std::shared_ptr<JetFile> file = OpenJetFile(path, path, true);
    Model model = StartModel(*file, "Table4");
    Insert(*file, model, {Text("upper"), Text("{01234567-89AB-CDEF-0123-456789ABCDEF}")});
    Insert(*file, model, {Text("none"), kNull});
    std::vector<JetValue> lower = {Text("lower"), Text("{fedcba98-7654-3210-fedc-ba9876543210}")};
    JetInsertRow(*file, model.table, lower);
    // Read back as Access shows a GUID: upper case.
    model.untouched.push_back("lower\t{FEDCBA98-7654-3210-FEDC-BA9876543210}");
    std::sort(model.untouched.begin(), model.untouched.end());
    file = WriteChanges(file);
    ExpectRows(path, "Table4", model);
  }
}

// Values a field cannot hold are refused with the SQLSTATE the caller
// reports, the file's pages unchanged by the call.
TEST(JetWriteRows, RefusesWhatAFieldCannotHold) {
  struct Case {
    size_t column;
    JetValue value;
    const char *state;
  };
  const Case cases[] = {
      {0, Text(Filler(51)), "22001"}, {2, Int(256), "22003"},       {2, Int(-1), "22003"},
      {3, Int(32768), "22003"},       {4, Int(1LL << 31), "22003"}, {6, Text("a day"), "22007"},
      {6, Int(3), "22018"},           {0, Int(3), "22018"},         {5, Text("x"), "22018"},
  };
  for (const char *fixture : {"jet4-sample.mdb", "jet3-sample.mdb"}) {
    Scratch scratch;
    const std::string path = CopyFixture(scratch, fixture);
    std::shared_ptr<JetFile> file = OpenJetFile(path, path, true);
    JetTable table = FindTable(*file, "Table1");
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(fixture) + " column " + std::to_string(c.column) + " " + c.state);
      std::vector<JetValue> values = SampleRow(1);
      values[c.column] = c.value;
      try {
        JetInsertRow(*file, table, values);
        ADD_FAILURE() << "accepted";
      } catch (const DriverError &e) {
        EXPECT_EQ(e.sqlstate, c.state) << e.what();
      }
      EXPECT_TRUE(file->changed.empty());
    }
  }
}

}  // namespace
