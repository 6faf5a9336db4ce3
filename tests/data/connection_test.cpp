// The connection: its string, one bad file among good ones, releasing what
// is held, and the report modes.
#include "data/connection_string.h"
#include "data/query_runner.h"

#include "data_fixture.h"
#include "support/test_support.h"

#include <cstdio>

namespace {

// Exactly what the string says, with the tools' database passwords beside
// the program's paths (the driver's own tests read the same values back).
TEST(MakeConnectionString, ValuesGoInUnchangedUnlessTheyCouldAddAttributes) {
  const std::string driver = ";DRIVER={Microsoft Access Driver (*.mdb)}";
  const struct {
    const char *path, *password;
    const char *dbq, *pwd;  // the values as written; pwd null: no PWD at all
  } cases[] = {
      {"C:\\snips\\code.mdb", "", "C:\\snips\\code.mdb", nullptr},
      {"C:\\my snips\\caf\xe9.mdb", "", "C:\\my snips\\caf\xe9.mdb", nullptr},
      {"C:\\a;b.mdb", "", "{C:\\a;b.mdb}", nullptr},
      {"C:\\a}b{.mdb", "", "{C:\\a}}b{.mdb}", nullptr},
      {"C:\\x.mdb;DRIVER={Other}", "", "{C:\\x.mdb;DRIVER={Other}}}", nullptr},
      // A value runs to the next ";", so "=" needs no braces.
      {"C:\\a=b.mdb", "", "C:\\a=b.mdb", nullptr},
      {"C:\\p.mdb", "pass word", "C:\\p.mdb", "pass word"},
      {"C:\\p.mdb", "x=y", "C:\\p.mdb", "x=y"},
      {"C:\\p.mdb", "a;DBQ=b}", "C:\\p.mdb", "{a;DBQ=b}}}"},
      {"C:\\{p}.mdb", "{pw}", "{C:\\{p}}.mdb}", "{{pw}}}"},
  };
  for (const auto &c : cases) {
    std::string expected = "DBQ=" + std::string(c.dbq) + driver;
    if (c.pwd) expected += ";PWD=" + std::string(c.pwd);
    EXPECT_EQ(MakeConnectionString(c.path, c.password), expected) << c.path << " " << c.password;
  }
}

using ConnectionTest = DataTest;

TEST_F(ConnectionTest, ReleasingNothingSucceedsAndReportsNothing) {
  EXPECT_EQ(Disconnect(), 0);
  EXPECT_EQ(CloseDB(0), 0);
  EXPECT_EQ(CloseDB(-1), 0);
  EXPECT_EQ(LastReportedError, "");
  // Without a connection statements fail without reaching ODBC.
  EXPECT_EQ(ExecSQL(ListingStatement), SQL_INVALID_HANDLE);
  EXPECT_EQ(DoQuery(ListingStatement), -1);
  EXPECT_EQ(GetRow(), -1);
  EXPECT_EQ(DeleteRows("Table1", "ID", " 1"), SQL_INVALID_HANDLE);
}

TEST_F(ConnectionTest, ReportErrorKeepsTheMessageAndShowsNothing) {
  testing::internal::CaptureStdout();
  WatchDialogs(PressButton(IDOK));
  ReportError("kept");
  StopWatchingDialogs();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(SeenDialogs().empty());
  EXPECT_EQ(LastReportedError, "kept");
}

using OpenTest = DatabaseTest;

TEST_F(OpenTest, OneBadFileFailsOnlyItsOwnOperation) {
  InsertSnippet("kept");
  ASSERT_EQ(Disconnect(), 0);
  std::string garbage = folder + "damaged.mdb";
  FILE *file = std::fopen(garbage.c_str(), "wb");
  std::fputs("this is not a database file at all, only some text", file);
  std::fclose(file);
  for (const std::string &bad : {folder + "missing.mdb", garbage}) {
    LastReportedError.clear();
    EXPECT_NE(OpenDB(bad), 0) << bad;
    EXPECT_EQ(OpenFailed, 1);
    EXPECT_EQ(ConnectionString, MakeConnectionString(bad));
    EXPECT_EQ(LastReportedError, "Unable to connect to DataSource [" + ConnectionString + "]");
    EXPECT_EQ(hstmt_1, nullptr);
    EXPECT_EQ(DoQuery(ListingStatement), -1);
    // The connection that never connected is freed all the same.
    EXPECT_EQ(Disconnect(), 0);
    EXPECT_TRUE(hEnv == nullptr && hDbc == nullptr);

    ASSERT_EQ(OpenDB(path), 0) << LastReportedError;
    EXPECT_EQ(OpenFailed, 0);
    EXPECT_EQ(DoQuery(ListingStatement), 0);
    EXPECT_STREQ(GridCell(1, 5), "kept");
    EXPECT_EQ(CloseDB(0), 0);
  }
  // A failed open left unreleased is released by the next open.
  EXPECT_NE(OpenDB(folder + "missing.mdb"), 0);
  ASSERT_EQ(OpenDB(path), 0);
  EXPECT_EQ(DoQuery(ListingStatement), 0);
}

TEST_F(OpenTest, FileNamesWithSeparatorsBracesAndBlanksConnect) {
  ASSERT_EQ(Disconnect(), 0);
  for (const char *name : {"semi;colon.mdb", "brace}{.mdb", "with  blanks.mdb",
                           "x.mdb;DRIVER={SQL Server}.mdb", "equals=sign.mdb"}) {
    std::string database = CopyDatabase(name);
    ASSERT_EQ(OpenDB(database), 0) << name << ": " << LastReportedError;
    InsertSnippet(name);
    EXPECT_EQ(DoQuery(ListingStatement), 0) << name;
    EXPECT_EQ(RowCount, 1);
    EXPECT_STREQ(GridCell(1, 5), name);
    EXPECT_EQ(CloseDB(0), 0);
  }
}

// The path reaches the driver in the program's code page (here "caf" and
// character 233).
TEST_F(OpenTest, AFileNameWithAnAccentConnects) {
  ASSERT_EQ(Disconnect(), 0);
  std::string database = CopyDatabase("caf\xe9.mdb");
  ASSERT_EQ(OpenDB(database), 0) << LastReportedError;
  InsertSnippet("accent");
  EXPECT_EQ(DoQuery(ListingStatement), 0);
  EXPECT_EQ(CloseDB(0), 0);
}

TEST_F(OpenTest, CloseAndDisconnectReleaseEverything) {
  InsertSnippet("a");
  InsertSnippet("b");
  ASSERT_EQ(ExecSQL(ListingStatement), 0);
  ASSERT_EQ(FetchRow(), 0);  // a cursor is open
  EXPECT_EQ(CloseDB(0), 0);
  EXPECT_TRUE(hstmt_1 == nullptr && hDbc == nullptr && hEnv == nullptr);
  EXPECT_EQ(Disconnect(), 0);
  ASSERT_EQ(OpenDB(path), 0);
  EXPECT_EQ(DoQuery(ListingStatement), 0);
  EXPECT_EQ(CloseDB(-1), 0);
  EXPECT_EQ(LastReportedError, "");
}

}  // namespace
