// How NEW DB makes its file: a copy of the template under Wine or from a
// genuine Access template, else the Access driver's CREATE_DB request and
// Table1 through the program's connection. The driver's two calls are
// stand-ins here (Windows' Access driver does not exist under Wine); the
// statement itself also runs through the project's driver.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/odbc_connection.h"
#include "data/query_runner.h"
#include "dialogs/manage_databases.h"
#include "dialogs/new_database.h"
#include "manage_fixture.h"
#include "settings/db_list.h"
#include "toolkit/helpers.h"
#include "toolkit/program_info.h"

namespace {

using Texts = std::vector<std::string>;

// What the stand-ins were handed, and how they answer.
struct DriverStandIn {
  Texts attributes, paths, statements;
  std::string configureFailure, runFailure;  // the driver's message, "" for success
} standIn;

std::string ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// As the Access driver does: the file named in the request appears, even
// when the request then fails part way.
bool StandInConfigure(const std::string &attribute, std::string *message) {
  standIn.attributes.push_back(attribute);
  size_t open = attribute.find('"'), close = attribute.rfind('"');
  if (open != std::string::npos && close > open)
    std::ofstream(attribute.substr(open + 1, close - open - 1), std::ios::binary) << "made";
  *message = standIn.configureFailure;
  return standIn.configureFailure.empty();
}

bool StandInRun(const std::string &path, const std::string &statement, std::string *message) {
  standIn.paths.push_back(path);
  standIn.statements.push_back(statement);
  *message = standIn.runFailure;
  return standIn.runFailure.empty();
}

const std::string kJetHeader = std::string("\x00\x01\x00\x00", 4) + "Standard Jet DB" +
                               std::string(1, '\0') + std::string(100, '\0');

class NewDatabaseTest : public ManageDatabasesTest {
 protected:
  void SetUp() override {
    ManageDatabasesTest::SetUp();
    standIn = {};
    NewDatabaseDriver = {StandInConfigure, StandInRun};
    SetRunningUnderWine(0);
    templatePath = folder + "template.tdb";
    // A template of the driver's own format, which Windows' Access driver
    // cannot open: there NEW DB has the driver make the file. (The built
    // template is a genuine Access file, copied everywhere.)
    ASSERT_TRUE(CopyFileA(templatePath.c_str(), (folder + "built.tdb").c_str(), FALSE));
    MakeFile("template.tdb", std::string("SQLite format 3\0", 16) + std::string(84, '\0'));
  }
  void TearDown() override {
    NewDatabaseDriver = RealNewDatabaseDriver;
    SetRunningUnderWine(-1);
    Disconnect();
    ManageDatabasesTest::TearDown();
  }
  std::string templatePath;
};

TEST_F(NewDatabaseTest, CopiesUnderWineOrAGenuineAccessTemplate) {
  const std::string ours = ReadBytes(templatePath);
  ASSERT_FALSE(ours.empty());
  const struct {
    const char *what;
    std::string bytes;  // the template's content
    bool copyOnWindows;
  } templates[] = {
      {"the project driver's format", ours, false},
      {"the program's built template", ReadBytes(folder + "built.tdb"), true},
      {"a Jet file", kJetHeader, true},
      {"a newer Access engine's file",
       std::string("\x00\x01\x00\x00", 4) + "Standard ACE DB" + std::string(101, '\0'), false},
      {"an empty file", "", false},
      {"a short file", std::string("\x00\x01\x00\x00", 4) + "Standard Jet", false},
  };
  for (const auto &t : templates) {
    std::string path = MakeFile("probe.tdb", t.bytes);
    SetRunningUnderWine(0);
    EXPECT_EQ(IsAccessFile(path), t.copyOnWindows) << t.what;
    EXPECT_EQ(NewDatabaseByCopy(path), t.copyOnWindows) << t.what << " on Windows";
    SetRunningUnderWine(1);
    EXPECT_TRUE(NewDatabaseByCopy(path)) << t.what << " under Wine";
  }
  EXPECT_FALSE(IsAccessFile(folder + "none.tdb"));
}

TEST_F(NewDatabaseTest, OnWindowsTheAccessDriverMakesTheFileAndTable1) {
  const std::string path = folder + "my snips.mdb";
  std::string message = "stale";
  ASSERT_TRUE(MakeNewDatabase(templatePath, path, &message)) << message;
  EXPECT_EQ(message, "");
  EXPECT_EQ(standIn.attributes, (Texts{"CREATE_DB=\"" + path + "\" General"}));
  EXPECT_EQ(standIn.paths, (Texts{path}));
  EXPECT_EQ(standIn.statements,
            (Texts{"CREATE TABLE Table1 (ID COUNTER, date_recvd DATETIME, author TEXT(255), "
                   "email TEXT(255), subject TEXT(255), revision LONG, typecode LONG, "
                   "msgcode MEMO, CONSTRAINT PrimaryKey PRIMARY KEY (ID))"}));
  EXPECT_TRUE(FileExists(path));
}

TEST_F(NewDatabaseTest, ADriverFailureIsToldAndLeavesNoFile) {
  const struct {
    const char *what;
    std::string configureFailure, runFailure;
    size_t statements;
  } cases[] = {
      {"CREATE_DB refused", "[Microsoft][ODBC Microsoft Access Driver] Disk or network error.", "",
       0},
      {"CREATE TABLE refused", "", "[Microsoft][ODBC Microsoft Access Driver] Syntax error.", 1},
  };
  for (const auto &c : cases) {
    standIn = {};
    standIn.configureFailure = c.configureFailure;
    standIn.runFailure = c.runFailure;
    const std::string path = folder + "half.mdb";
    std::string message;
    EXPECT_FALSE(MakeNewDatabase(templatePath, path, &message)) << c.what;
    EXPECT_EQ(message, c.configureFailure + c.runFailure) << c.what;
    EXPECT_EQ(standIn.statements.size(), c.statements) << c.what;
    EXPECT_FALSE(FileExists(path)) << c.what << ": the half-made file is removed";
  }
}

TEST_F(NewDatabaseTest, AGenuineAccessTemplateIsCopiedOnWindowsToo) {
  MakeFile("template.tdb", kJetHeader);
  const std::string path = folder + "copied.mdb";
  std::string message;
  ASSERT_TRUE(MakeNewDatabase(templatePath, path, &message)) << message;
  EXPECT_TRUE(standIn.attributes.empty());
  EXPECT_TRUE(standIn.statements.empty());
  EXPECT_EQ(ReadBytes(path), kJetHeader);
}

TEST_F(NewDatabaseTest, NewDBInTheDialogTakesEitherWay) {
  standIn.runFailure = "[Microsoft][ODBC Microsoft Access Driver] Could not lock file.";
  inputAnswers = {"refused", "made"};
  Texts messages;
  std::vector<DialogRow> rows;
  RunDialog([&](HWND dialog) {
    Press(dialog, kManageNewDB);
    standIn.runFailure.clear();
    Press(dialog, kManageNewDB);
    messages = Messages();
    rows = DialogRows(dialog);
    Press(dialog, kManageCancel);
  });
  EXPECT_EQ(messages, (Texts{"The database " + folder + "refused.mdb could not be made:\r\n" +
                             "[Microsoft][ODBC Microsoft Access Driver] Could not lock file."}));
  EXPECT_EQ(standIn.attributes, (Texts{"CREATE_DB=\"" + folder + "refused.mdb\" General",
                                       "CREATE_DB=\"" + folder + "made.mdb\" General"}));
  EXPECT_EQ(rows, (std::vector<DialogRow>{{false, true, folder + "made.mdb"}}));
  EXPECT_EQ(ListedPaths(), (Texts{folder + "made.mdb"}));
  EXPECT_FALSE(FileExists(folder + "refused.mdb"));
}

// The real statement call, through the project's driver: an empty file
// becomes a snippet database; a failing statement or file gives the
// driver's own words.
TEST_F(NewDatabaseTest, TheTableStatementRunsThroughTheProgramsConnection) {
  const std::string path = MakeFile("fresh.mdb");
  std::string message;
  ASSERT_TRUE(RealNewDatabaseDriver.RunStatement(path, NewTableStatement, &message)) << message;
  ASSERT_EQ(OpenDB(path), 0);
  EXPECT_EQ(ExecSQL("INSERT INTO Table1 (date_recvd, author, email, subject, revision, typecode, "
                    "msgcode) VALUES (#05/17/08 14:03:09#, 'ann', 'a@x.org', 's', 1, 2, 'b')"),
            0);
  EXPECT_EQ(ExecSQL("SELECT ID, subject FROM Table1"), 0);
  EXPECT_EQ(FetchRow(), 0);
  Disconnect();

  EXPECT_FALSE(RealNewDatabaseDriver.RunStatement(path, NewTableStatement, &message));
  EXPECT_NE(message.find("Table1"), std::string::npos) << message;
  message.clear();
  const std::string text = MakeFile("notes.mdb", "not a database");
  EXPECT_FALSE(RealNewDatabaseDriver.RunStatement(text, NewTableStatement, &message));
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(ReadBytes(text), "not a database");
}

}  // namespace
