// Damaged genuine Access files, each a fault fuzzing found: the statement
// (or the connection) fails with its SQLSTATE and a message naming the file
// and the damaged page, the process goes on, and the file is left as it
// was. Each case damages a copy of a fixture, replacing bytes where they
// are found or at a place read off the genuine file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "odbc_session.h"

namespace {

std::string Double(double value) {
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

std::string Little32(uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += (char)(value >> (8 * i));
  return bytes;
}

// Bytes written over a fixture: at the first place find is, or (find
// empty) at an offset read off the genuine file, page * page size + place.
struct Patch {
  std::string find;
  size_t at;
  std::string bytes;
};

struct DamageCase {
  const char *name;
  const char *fixture;  // under the fixtures folder
  std::vector<Patch> patches;
  const char *sql;  // "" when connecting fails already
  const char *state;
  const char *page;  // "page N" the message must name
};

const DamageCase kCases[] = {
    // A date whose serial number is far beyond any year: it overflowed
    // the conversion to a whole number of days.
    {"DateBeyondAnyYear",
     "jet3-sample.mdb",
     {{Double(27293.0), 0, Double(1e300)}},
     "SELECT * FROM Table1",
     "HY000",
     "page 31"},
    // A pointer beyond the file named the page it leads to, which does not
    // exist, instead of the page holding it: here the table's definition
    // (page 29) with the pointer to its usage map,
    {"UsageMapBeyondTheFile",
     "jet/delTestV1997.mdb",
     {{"", 29 * 2048 + 0x23, Little32(1000 << 8)}},
     "SELECT * FROM [Table]",
     "HY000",
     "page 29"},
    // and a data page (31) whose first row is marked moved to page 0xFFFF00.
    {"MovedRowBeyondTheFile",
     "jet/delTestV1997.mdb",
     {{"", 31 * 2048 + 0x0A, "\xF8\x47"}, {"", 31 * 2048 + 0x7F8, Little32(0xFFFF0000u)}},
     "SELECT COUNT(*) FROM [Table]",
     "HY000",
     "page 31"},
    // Two fields of one name (the second field's 'b' made 'A') failed the
    // connection with the engine's message, naming neither file nor page.
    {"TwoFieldsOfOneName",
     "jet/delTestV1997.mdb",
     {{"", 29 * 2048 + 82, "A"}},
     "",
     "08001",
     "page 29"},
    // A text longer than its field (field A of Table1 made Text(2)) cannot
    // be written back when another field of its row changes.
    {"TextLongerThanItsField",
     "jet3-sample.mdb",
     {{"", 29 * 2048 + 75, std::string("\x02\x00", 2)}},
     "UPDATE Table1 SET C = 1",
     "HY000",
     "page 31"},
};

// Runs sql and reads every row and field: damage in a field shows only
// when it is read. The first failure, or success.
Outcome ReadAll(OdbcSession &s, const std::string &sql) {
  Outcome o = s.Exec(sql);
  if (o.rc != SQL_SUCCESS) return o;
  SQLSMALLINT columns = 0;
  SQLNumResultCols(s.stmt, &columns);
  for (SQLRETURN rc; (rc = SQLFetch(s.stmt)) != SQL_NO_DATA;) {
    if (!SQL_SUCCEEDED(rc)) return Diagnose(SQL_HANDLE_STMT, s.stmt, rc);
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
      char buffer[256];
      SQLLEN indicator = 0;
      while ((rc = SQLGetData(s.stmt, (SQLUSMALLINT)c, SQL_C_CHAR, buffer, sizeof buffer,
                              &indicator)) == SQL_SUCCESS_WITH_INFO) {
      }
      if (rc == SQL_ERROR) return Diagnose(SQL_HANDLE_STMT, s.stmt, rc);
    }
  }
  return o;
}

void PrintTo(const DamageCase &c, std::ostream *out) { *out << c.name; }

class JetDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(JetDamage, FailsNamingTheFileAndPage) {
  const DamageCase &c = GetParam();
  TempDir dir;
  const std::string path = dir.File("damaged.mdb");
  std::string bytes = ReadFile(std::string(TALLIX_FIXTURES_DIR) + "/" + c.fixture);
  ASSERT_FALSE(bytes.empty()) << "no fixture " << c.fixture;
  for (const Patch &patch : c.patches) {
    const size_t at = patch.find.empty() ? patch.at : bytes.find(patch.find);
    ASSERT_LE(at + patch.bytes.size(), bytes.size()) << "no place to damage in " << c.fixture;
    bytes.replace(at, patch.bytes.size(), patch.bytes);
  }
  WriteFile(path, bytes);

  OdbcSession s;
  Outcome o = s.ConnectTo(path);
  if (*c.sql) {
    ASSERT_EQ(o.rc, SQL_SUCCESS) << o.message;
    o = ReadAll(s, c.sql);
  }
  EXPECT_EQ(o.rc, SQL_ERROR);
  EXPECT_EQ(o.state, c.state) << o.message;
  EXPECT_NE(o.message.find(path), std::string::npos) << o.message;
  EXPECT_NE(o.message.find(std::string(c.page) + ":"), std::string::npos) << o.message;
  s.Disconnect();
  EXPECT_EQ(ReadFile(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, JetDamage, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
