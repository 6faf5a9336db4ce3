// The ODBC surface as the program and the driver manager use it:
// connecting (paths, errors), statement options, chunked SQLGetData,
// cursor states, descriptions and the ODBC 2 / ODBC 3 differences.
#include <cstring>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "odbc_session.h"

namespace {

using Api = SnippetFileTest;

// Three spellings of one connection string must each connect: attributes in either order, the path
// bare or in braces, keywords in lower case, and a trailing ';' after the last attribute.
TEST_F(Api, ConnectionStringForms) {
  const std::string forms[] = {
      "DBQ=" + path + ";DRIVER={Microsoft Access Driver (*.mdb)}",
      "DRIVER={Microsoft Access Driver (*.mdb)};DBQ={" + path + "}",
      "dbq=" + path + ";driver={Microsoft Access Driver (*.mdb)};",
  };
  // A fresh session for each form, so a connection made by one form cannot carry over into the
  // check of the next.
  for (const std::string &text : forms) {
    OdbcSession s;
    Outcome o = s.Connect(text);
    EXPECT_EQ(o.rc, SQL_SUCCESS) << text << "\n" << o.message;
  }
}

TEST_F(Api, DataSourceNamesTheFileForEitherConnect) {
  std::string ini = dir.File("odbc.ini");
  // The data source "snips" gives the driver and the fixture's database as DBQ, so connecting by
  // its name alone must open that file.
  WriteFile(ini, "[snips]\nDriver = Microsoft Access Driver (*.mdb)\nDBQ = " + path + "\n");
  // With overwrite on, the driver manager reads this file in place of whatever ODBCINI held before
  // in this process.
  setenv("ODBCINI", ini.c_str(), 1);
  {
    OdbcSession s;
    // SQLConnect gets only the data source name, terminated by SQL_NTS, with no user or password;
    // the file can only come from the data source's DBQ.
    SQLRETURN rc = SQLConnect(s.dbc, (SQLCHAR *)"snips", SQL_NTS, nullptr, 0, nullptr, 0);
    EXPECT_EQ(rc, SQL_SUCCESS) << Diagnose(SQL_HANDLE_DBC, s.dbc, rc).message;
  }
  // SQLDriverConnect reads the data source too; a DBQ given in the string
  // comes before the data source's.
  const std::string strings[] = {"DSN=snips", "DSN={snips};", "DSN=snips;DBQ=" + path};
  // The name bare, in braces with a trailing ';', and beside a DBQ that repeats the same path:
  // each must connect.
  for (const std::string &text : strings) {
    OdbcSession s;
    Outcome o = s.Connect(text);
    EXPECT_EQ(o.rc, SQL_SUCCESS) << text << "\n" << o.message;
  }
  {
    OdbcSession s;
    // other.mdb is never made, so this fails with 08001 only if the string's DBQ wins; were the
    // data source's DBQ used instead, the fixture's file would open and the connection would
    // succeed.
    Outcome o = s.Connect("DSN=snips;DBQ=" + dir.File("other.mdb"));
    EXPECT_EQ(o.state, "08001") << o.message;
  }
  // Unset so that tests later in the same process find no data source through this file.
  unsetenv("ODBCINI");
}

TEST_F(Api, BracedPathMayHoldSemicolonsAndBraces) {
  // The file name holds ';', a blank and both braces; unbraced, the ';' would end the DBQ
  // attribute early.
  std::string odd = dir.File("a;b {c}.mdb");
  // A database is made at that name, so a successful connect can only have found this file.
  MakeSnippetDatabase(odd);
  // '}' doubled inside braces; the driver attribute before or after.
  std::string braced = "{" + dir.path + "/a;b {c}}.mdb}";
  // Both orders must parse, so the reading of DBQ cannot depend on its coming first or last.
  for (const std::string &text : {"DBQ=" + braced + ";DRIVER={Microsoft Access Driver (*.mdb)}",
                                  "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=" + braced}) {
    OdbcSession s;
    Outcome o = s.Connect(text);
    EXPECT_EQ(o.rc, SQL_SUCCESS) << text << "\n" << o.message;
  }
}

// A Wine prefix made by hand: dosdevices/z: links to the root and dosdevices/c: to the test
// folder, the links Wine uses to map drive letters to host folders; WINEPREFIX points the driver
// at it.
TEST_F(Api, WindowsPathThroughWineDrives) {
  std::string prefix = dir.File("prefix");
  mkdir(prefix.c_str(), 0755);
  mkdir((prefix + "/dosdevices").c_str(), 0755);
  ASSERT_EQ(symlink("/", (prefix + "/dosdevices/z:").c_str()), 0);
  ASSERT_EQ(symlink(dir.path.c_str(), (prefix + "/dosdevices/c:").c_str()), 0);
  setenv("WINEPREFIX", prefix.c_str(), 1);
  // Z: stands for "/", so the absolute path with its slashes turned to backslashes names the
  // fixture's file: with the folder at /tmp/t, "/tmp/t/snips.mdb" becomes "Z:\tmp\t\snips.mdb".
  std::string windows = "Z:" + path;
  for (char &c : windows)
    if (c == '/') c = '\\';
  // The program's code page is Windows-1252; Wine keeps names in UTF-8 and
  // matches them without case, accented letters too.
  MakeSnippetDatabase(dir.File("caf\xC3\xA9.mdb"));
  // "." and ".." are resolved on the Windows path, as Windows does, and
  // never climb above the drive's root.
  const std::string dbqs[] = {windows,
                              "z:" + path,
                              "C:\\SNIPS.MDB",
                              "c:/snips.mdb",
                              "C:\\caf\xE9.mdb",
                              "C:\\CAF\xC9.MDB",
                              "C:\\nowhere\\..\\snips.mdb",
                              "C:\\..\\..\\snips.mdb",
                              "C:\\.\\sub\\.\\..\\snips.mdb"};
  // Every entry names an existing file: the drive letter in either case, '/' as separator, the
  // fixture's snips.mdb asked for in capitals, the made file asked for by its Windows-1252 bytes
  // in both cases while it lies on disk under a UTF-8 name, and dot segments resolved on the text,
  // so "C:\nowhere\..\snips.mdb" works though nowhere does not exist and "C:\..\..\snips.mdb"
  // stops at C:\.
  for (const std::string &dbq : dbqs) {
    OdbcSession s;
    Outcome o = s.Connect("DBQ=" + dbq + ";DRIVER={Microsoft Access Driver (*.mdb)}");
    EXPECT_EQ(o.rc, SQL_SUCCESS) << dbq << "\n" << o.message;
  }
  // C:\..\<the folder C: stands for>\snips.mdb is C:\<that name>\snips.mdb,
  // which does not exist: the drive's root is not left.
  const std::string outside = "C:\\..\\" + dir.path.substr(dir.path.rfind('/') + 1) + "\\snips.mdb";
  // Q: has no link under dosdevices, so it names no folder; both failures must quote the DBQ as
  // the caller wrote it, not a translated host path.
  for (const std::string &dbq : {std::string("Q:\\x.mdb"), outside}) {
    OdbcSession s;
    Outcome o = s.Connect("DBQ=" + dbq + ";DRIVER={Microsoft Access Driver (*.mdb)}");
    EXPECT_EQ(o.state, "08001") << dbq;
    EXPECT_NE(o.message.find(dbq), std::string::npos) << o.message;
  }
  // Unset so that later tests in this process resolve no drive letters through the prefix.
  unsetenv("WINEPREFIX");
}

// A relative name that begins "file:" is that file, not a URI for another.
TEST_F(Api, ARelativeNameIsTheFileItNames) {
  // Two files: a separate y.mdb, and the fixture's database renamed to "file:y.mdb"; read as a
  // "file:" URI the relative name would open y.mdb, and the queries below tell which file took the
  // insert.
  const std::string other = dir.File("y.mdb");
  MakeSnippetDatabase(other);
  ASSERT_EQ(rename(path.c_str(), dir.File("file:y.mdb").c_str()), 0);
  // The name is relative to the test folder the lambda runs in, the only place where "file:y.mdb"
  // is a file.
  InFolder(dir.path, [] {
    OdbcSession s;
    Outcome o = s.ConnectTo("file:y.mdb");
    ASSERT_EQ(o.rc, SQL_SUCCESS) << o.message;
    o = s.Exec("INSERT INTO Table1 (subject) VALUES ('mine')");
    EXPECT_EQ(o.rc, SQL_SUCCESS) << o.message;
  });
  // The same file reached by its absolute path holds the row, and a count of 0 in y.mdb shows the
  // insert did not go there.
  OdbcSession named, unnamed;
  ASSERT_EQ(named.ConnectTo(dir.File("file:y.mdb")).rc, SQL_SUCCESS);
  EXPECT_EQ(named.Query("SELECT subject FROM Table1"), Rows{{Cell("mine")}});
  ASSERT_EQ(unnamed.ConnectTo(other).rc, SQL_SUCCESS);
  EXPECT_EQ(unnamed.Query("SELECT COUNT(*) FROM Table1"), Rows{{Cell("0")}});
}

// A file kept elsewhere and linked into place (a synced folder, another
// disk) is the file itself: read and written through the link, which stays
// a link; a link to nothing is a missing file.
TEST_F(Api, SymbolicLinksAreFollowedToTheFile) {
  // One real file in a subfolder and three links to it: absolute, relative (resolved against the
  // link's own folder, so "elsewhere/real.mdb" from the test folder), and a chain that links to
  // the relative link.
  mkdir(dir.File("elsewhere").c_str(), 0755);
  std::string target = dir.File("elsewhere/real.mdb");
  ASSERT_EQ(rename(path.c_str(), target.c_str()), 0);
  ASSERT_EQ(symlink(target.c_str(), dir.File("absolute.mdb").c_str()), 0);
  ASSERT_EQ(symlink("elsewhere/real.mdb", dir.File("relative.mdb").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("relative.mdb").c_str(), dir.File("chain.mdb").c_str()), 0);
  const char *links[] = {"absolute.mdb", "relative.mdb", "chain.mdb"};
  for (const char *name : links) {
    OdbcSession s;
    Outcome o = s.ConnectTo(dir.File(name));
    ASSERT_EQ(o.rc, SQL_SUCCESS) << name << "\n" << o.message;
    // Each insert is written through a link; afterwards lstat, which looks at the name without
    // following it, must still find a link, so the write did not leave a plain file in the link's
    // place.
    o = s.Exec(std::string("INSERT INTO Table1 (subject) VALUES ('through ") + name + "')");
    EXPECT_EQ(o.rc, SQL_SUCCESS) << name << "\n" << o.message;
    struct stat st;
    ASSERT_EQ(lstat(dir.File(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
  }
  // Opening the target itself shows all three rows in ID order, so every link wrote into this one
  // file.
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(target).rc, SQL_SUCCESS);
  EXPECT_EQ(s.Query("SELECT subject FROM Table1 WHERE subject LIKE 'through %' ORDER BY ID"),
            (Rows{{Cell("through absolute.mdb")},
                  {Cell("through relative.mdb")},
                  {Cell("through chain.mdb")}}));
  // The session is reused: disconnected first, then pointed at a link whose target gone.mdb never
  // exists.
  s.Disconnect();
  ASSERT_EQ(symlink(dir.File("gone.mdb").c_str(), dir.File("dangling.mdb").c_str()), 0);
  Outcome o = s.ConnectTo(dir.File("dangling.mdb"));
  EXPECT_EQ(o.state, "08001");
  // The error must name the link as asked, dangling.mdb, so the caller sees the name it gave.
  EXPECT_NE(o.message.find("dangling.mdb"), std::string::npos) << o.message;
}

// Files that exist or not but hold no database this driver takes, each refused with SQL_ERROR and
// 08001 and a message quoting the path.
TEST_F(Api, FilesThatCannotBeOpenedFailWith08001NamingThem) {
  std::string garbage = dir.File("garbage.mdb");
  WriteFile(garbage, std::string(4096, 'x'));
  std::string truncated = dir.File("truncated.mdb");
  // Only the first 100 bytes of a real database: a valid start with nothing behind it.
  WriteFile(truncated, ReadFile(path).substr(0, 100));
  std::string foreignSqlite = dir.File("other.mdb");
  {
    // An SQLite file of another program.
    std::string bytes = ReadFile(path);
    // Bytes 68 to 71 of an SQLite file header hold its application ID; zeroing them leaves a
    // well-formed SQLite file whose ID is not the one the driver's own files carry.
    bytes[68] = bytes[69] = bytes[70] = bytes[71] = 0;  // application_id
    WriteFile(foreignSqlite, bytes);
  }
  // Its bytes are kept to show after the loop that the refused connect wrote nothing into it.
  const std::string foreignBytes = ReadFile(foreignSqlite);
  const std::string missing = dir.File("missing.mdb");
  // A pipe would block the connection forever on its first read.
  const std::string pipe = dir.File("pipe.mdb");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Missing, filled with 'x', cut short, foreign, a folder and a pipe; the pipe must be refused
  // like the rest, with Connect returning an error instead of waiting on it.
  for (const std::string &p : {missing, garbage, truncated, foreignSqlite, dir.path, pipe}) {
    OdbcSession s;
    Outcome o = s.ConnectTo(p);
    EXPECT_EQ(o.rc, SQL_ERROR) << p;
    EXPECT_EQ(o.state, "08001") << p << " " << o.message;
    EXPECT_NE(o.message.find(p), std::string::npos) << o.message;
  }
  // Refusing leaves no trace: the missing name is not created, the foreign file keeps every byte
  // and gains no SQLite "-wal" write-ahead log beside it.
  EXPECT_FALSE(FileExists(missing)) << "connecting must never create a file";
  EXPECT_EQ(ReadFile(foreignSqlite), foreignBytes) << "a foreign file is left as it was";
  EXPECT_FALSE(FileExists(foreignSqlite + "-wal"));
  OdbcSession s;
  // With no DBQ at all there is no file to name, and the state is still 08001.
  Outcome o = s.Connect("DRIVER={Microsoft Access Driver (*.mdb)}");
  EXPECT_EQ(o.state, "08001");
}

TEST_F(Api, DamagedPagesGiveAnErrorNotACrash) {
  {
    OdbcSession s;
    ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
    // Fifty rows with a 3000-byte msgcode each put about 150 000 bytes of data in the file, well
    // past the 40 000 the size check asks for.
    for (int i = 0; i < 50; ++i)
      ASSERT_EQ(s.Exec("INSERT INTO Table1 (subject, msgcode) VALUES ('s', '" +
                       std::string(3000, 'b') + "')")
                    .rc,
                SQL_SUCCESS);
  }
  std::string bytes = ReadFile(path);
  ASSERT_GT(bytes.size(), 40000u);
  // From byte 8192 on, every seventh byte becomes the low byte of i * 31, the same on every run;
  // the first 8192 bytes, which hold the SQLite header, stay whole so the file may still open.
  for (size_t i = 8192; i < bytes.size(); i += 7) bytes[i] = (char)(i * 31);
  WriteFile(path, bytes);
  OdbcSession s;
  Outcome o = s.ConnectTo(path);
  // Either outcome passes: the damage may already be found on connecting, with 08001, or else
  // reading the rows must meet it.
  if (o.rc == SQL_ERROR) {
    EXPECT_EQ(o.state, "08001");
    return;
  }
  o = s.Exec("SELECT ID, msgcode FROM Table1 ORDER BY ID DESC");
  bool failed = o.rc == SQL_ERROR;
  // Fetches until SQL_NO_DATA or an error; a read that reaches the end cleanly leaves failed false
  // and fails the checks below.
  while (!failed) {
    SQLRETURN rc = SQLFetch(s.stmt);
    if (rc == SQL_NO_DATA) break;
    failed = rc == SQL_ERROR;
    if (failed) o = Diagnose(SQL_HANDLE_STMT, s.stmt, rc);
  }
  EXPECT_TRUE(failed);
  EXPECT_EQ(o.state, "HY000");
  EXPECT_NE(o.message.find("damaged"), std::string::npos) << o.message;
}

// An empty file is taken as a new database, not refused like the 100-byte truncated one:
// connecting works and Table1 simply does not exist, 42S02.
TEST_F(Api, ZeroLengthFileIsANewEmptyDatabase) {
  std::string fresh = dir.File("fresh.mdb");
  WriteFile(fresh, "");
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(fresh).rc, SQL_SUCCESS);
  Outcome o = s.Exec("SELECT * FROM Table1");
  EXPECT_EQ(o.state, "42S02");
}

TEST_F(Api, LongBodyComesInChunksWithTruncationInfo) {
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
  std::string body;
  // Letters a to z repeating, cut to exactly 65 534 bytes; byte 100 is then set to 0xB4 so a byte
  // above 0x7F passes through the chunks too.
  for (size_t i = 0; body.size() < 65534; ++i) body += (char)('a' + i % 26);
  body.resize(65534);
  body[100] = '\xB4';
  ASSERT_EQ(s.Exec("INSERT INTO Table1 (subject, msgcode) VALUES ('long', '" + body + "')").rc,
            SQL_SUCCESS);
  // The fixture's table starts empty, so the row just inserted has ID 1.
  ASSERT_EQ(s.Exec("SELECT msgcode from Table1 WHERE ID =  1").rc, SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(s.stmt), SQL_SUCCESS);
  // The program's body buffer: 65 534 bytes, so 65 533 characters fit.
  std::vector<char> buffer(65534);
  SQLLEN indicator = 0;
  // With the terminator taking one byte, the first call fills 65 533 bytes and warns 01004; the
  // indicator holds the whole length still to come, 65 534, not what was written.
  SQLRETURN rc = SQLGetData(s.stmt, 1, SQL_C_CHAR, buffer.data(), 65534, &indicator);
  EXPECT_EQ(rc, SQL_SUCCESS_WITH_INFO);
  EXPECT_EQ(Diagnose(SQL_HANDLE_STMT, s.stmt, rc).state, "01004");
  EXPECT_EQ(indicator, 65534);
  EXPECT_EQ(std::string(buffer.data()), body.substr(0, 65533));
  // The second call goes on where the first stopped: one byte left, so indicator 1 and
  // SQL_SUCCESS; a third call has nothing left and answers SQL_NO_DATA.
  rc = SQLGetData(s.stmt, 1, SQL_C_CHAR, buffer.data(), 65534, &indicator);
  EXPECT_EQ(rc, SQL_SUCCESS);
  EXPECT_EQ(indicator, 1);
  EXPECT_EQ(std::string(buffer.data()), body.substr(65533));
  EXPECT_EQ(SQLGetData(s.stmt, 1, SQL_C_CHAR, buffer.data(), 65534, &indicator), SQL_NO_DATA);
  // Small pieces put together give the whole value back.
  EXPECT_EQ(s.Query("SELECT msgcode FROM Table1"), Rows{{Cell(body)}});
}

// One SQLGetData call: its return, indicator and the bytes it wrote at the
// start of the buffer; every byte after those must stay as it was.
struct Piece {
  // The return code the call must give.
  SQLRETURN rc;
  // The indicator expected after the call; -7 means the call must leave it alone, since
  // ExpectPiece sets -7 beforehand.
  SQLLEN indicator;
  // Exactly the bytes written from the buffer's start, the terminator included when there is one.
  std::string written;
};

// A value's bytes, as SQLGetData writes a fixed-size C type.
template <class T>
std::string Raw(const T &v) {
  // The object's bytes as they lie in memory, in host byte order, which is how a fixed-size value
  // lands in the buffer.
  return std::string((const char *)&v, sizeof v);
}

// Text with its terminator, narrow and wide (UTF-16, as SQLWCHAR).
std::string Z(const std::string &text) { return text + '\0'; }
// One UTF-16 code unit per character plus a zero unit, two bytes each: u"ab" gives 6 bytes.
std::string WZ(const std::u16string &text) {
  return std::string((const char *)text.c_str(), (text.size() + 1) * 2);
}

// Short name for the warning return the tables use again and again.
const SQLRETURN kInfo = SQL_SUCCESS_WITH_INFO;

// One row to convert: a date, a Long too large for a short and text with a
// Windows-1252 character above 0x7F (0x80, the euro sign).
class GetData : public Api {
 protected:
  // One connection for each test of this fixture, made in SetUp.
  OdbcSession s;

  // The base SetUp runs first since it provides path; then the row every test here reads is
  // inserted.
  void SetUp() override {
    Api::SetUp();
    ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
    ASSERT_EQ(s.Exec("INSERT INTO Table1 (date_recvd, typecode, subject) "
                     "VALUES (#5/17/2008 14:03:09#, 40000, 'ab\x80xy')")
                  .rc,
              SQL_SUCCESS);
  }

  // Runs "SELECT <expr> FROM Table1" and fetches its first row.
  void Select(const std::string &expr) {
    // ORDER BY ID keeps the SetUp row first even when a test inserts more rows after it.
    ASSERT_EQ(s.Exec("SELECT " + expr + " FROM Table1 ORDER BY ID").rc, SQL_SUCCESS) << expr;
    ASSERT_EQ(SQLFetch(s.stmt), SQL_SUCCESS) << expr;
  }

  // One SQLGetData call of column 1 into a buffer larger than capacity,
  // checked against what is expected, a warning against infoState.
  // Returns the call's diagnostic.
  Outcome ExpectPiece(const std::string &label, SQLSMALLINT cType, SQLLEN capacity,
                      const Piece &expected, const char *infoState = "01004") {
    // 0xEE fills all 64 bytes, more than any capacity passed, so a byte written beyond what is
    // expected, even beyond the capacity, shows up as a changed 0xEE.
    unsigned char buffer[64];
    memset(buffer, 0xEE, sizeof buffer);
    // -7 is no length or ODBC marker the driver would write, so a call that leaves the indicator
    // alone is seen as such.
    SQLLEN indicator = -7;
    SQLRETURN rc = SQLGetData(s.stmt, 1, cType, buffer, capacity, &indicator);
    Outcome o = Diagnose(SQL_HANDLE_STMT, s.stmt, rc);
    EXPECT_EQ(rc, expected.rc) << label << "\n" << o.state << " " << o.message;
    // Only a warning has a state to check; the default 01004 is string truncation, and the number
    // conversions pass 01S07.
    if (rc == kInfo) {
      EXPECT_EQ(o.state, infoState) << label;
    }
    EXPECT_EQ(indicator, expected.indicator) << label;
    // The expected buffer is the written bytes followed by 0xEE for the rest: with Z("ab") that is
    // 3 bytes and 61 untouched.
    const std::string untouched(sizeof buffer - expected.written.size(), '\xEE');
    EXPECT_EQ(std::string((const char *)buffer, sizeof buffer), expected.written + untouched)
        << label;
    return o;
  }
};

// The row's text, number and date read through SQLGetData in pieces, each call taking up where the
// last stopped.
TEST_F(GetData, TextComesInPiecesInEveryCharacterType) {
  struct Case {
    const char *expr;
    SQLSMALLINT cType;
    SQLLEN capacity;
    std::vector<Piece> pieces;  // after a last SQL_SUCCESS comes SQL_NO_DATA
  };
  // Traced: 'abcdefg' into 4 bytes gives "abc" plus terminator with indicator 7, then "def" with
  // 4, then "g" with 1. Wide into 8 bytes holds three code units and a terminator, so 'ab\x80xy'
  // gives three characters with indicator 10, five characters of two bytes, then "xy" with 4; 7
  // bytes hold only three whole units, so 'ab\x81' gives two characters and a terminator, its
  // seventh byte left as 0xEE.
  const Case cases[] = {
      // Narrow: the terminator takes a byte of every piece.
      {"'abcdefg'",
       SQL_C_CHAR,
       4,
       {{kInfo, 7, Z("abc")}, {kInfo, 4, Z("def")}, {SQL_SUCCESS, 1, Z("g")}}},
      {"'abc'", SQL_C_CHAR, 4, {{SQL_SUCCESS, 3, Z("abc")}}},
      {"subject",
       SQL_C_CHAR,
       3,
       {{kInfo, 5, Z("ab")}, {kInfo, 3, Z("\x80x")}, {SQL_SUCCESS, 1, Z("y")}}},
      {"typecode",
       SQL_C_CHAR,
       3,
       {{kInfo, 5, Z("40")}, {kInfo, 3, Z("00")}, {SQL_SUCCESS, 1, Z("0")}}},
      {"date_recvd", SQL_C_CHAR, 20, {{SQL_SUCCESS, 19, Z("2008-05-17 14:03:09")}}},
      {"''", SQL_C_CHAR, 4, {{SQL_SUCCESS, 0, Z("")}}},
      {"''", SQL_C_CHAR, 0, {{SQL_SUCCESS, 0, ""}}},
      // No room: the value stays where it was.
      {"'abc'", SQL_C_CHAR, 1, {{kInfo, 3, Z("")}, {kInfo, 3, Z("")}}},
      {"'abc'", SQL_C_CHAR, 0, {{kInfo, 3, ""}, {kInfo, 3, ""}}},
      // Binary: no terminator.
      {"'abcde'", SQL_C_BINARY, 2, {{kInfo, 5, "ab"}, {kInfo, 3, "cd"}, {SQL_SUCCESS, 1, "e"}}},
      {"subject", SQL_C_BINARY, 5, {{SQL_SUCCESS, 5, "ab\x80xy"}}},
      {"'abc'", SQL_C_BINARY, 0, {{kInfo, 3, ""}, {kInfo, 3, ""}}},
      // Wide: a character for each Windows-1252 byte, the indicator in
      // bytes, characters above 0x7F on either side of a piece's end.
      {"subject", SQL_C_WCHAR, 8, {{kInfo, 10, WZ(u"ab\u20AC")}, {SQL_SUCCESS, 4, WZ(u"xy")}}},
      {"'abc\x80\x9Fz'",
       SQL_C_WCHAR,
       8,
       {{kInfo, 12, WZ(u"abc")}, {SQL_SUCCESS, 6, WZ(u"\u20AC\u0178z")}}},
      {"'ab\x81'", SQL_C_WCHAR, 7, {{kInfo, 6, WZ(u"ab")}, {SQL_SUCCESS, 2, WZ(u"\x81")}}},
      {"'\xE9'", SQL_C_WCHAR, 4, {{SQL_SUCCESS, 2, WZ(u"\u00E9")}}},
      {"''", SQL_C_WCHAR, 2, {{SQL_SUCCESS, 0, WZ(u"")}}},
      {"'ab'", SQL_C_WCHAR, 2, {{kInfo, 4, WZ(u"")}, {kInfo, 4, WZ(u"")}}},
      {"'ab'", SQL_C_WCHAR, 1, {{kInfo, 4, ""}, {kInfo, 4, ""}}},
  };
  // Each case runs its own SELECT, so the position of one case's pieces never carries into the
  // next.
  for (const Case &c : cases) {
    const std::string label = std::string(c.expr) + " as C type " + std::to_string(c.cType) +
                              " into " + std::to_string(c.capacity);
    Select(c.expr);
    for (size_t i = 0; i < c.pieces.size(); ++i)
      ExpectPiece(label + ", piece " + std::to_string(i + 1), c.cType, c.capacity, c.pieces[i]);
    // A value read to its end answers SQL_NO_DATA with the indicator untouched; the cases ending
    // on a warning are those with no room, where asking again gives the same warning again.
    if (c.pieces.back().rc == SQL_SUCCESS)
      ExpectPiece(label + ", after the last piece", c.cType, c.capacity, {SQL_NO_DATA, -7, ""});
  }
}

// The piece position belongs to one column of one row: reading another column, or fetching, makes
// the next read of a column start from its beginning.
TEST_F(GetData, PiecesStartOverInAnotherColumnOrRow) {
  ASSERT_EQ(s.Exec("INSERT INTO Table1 (subject) VALUES ('xyz')").rc, SQL_SUCCESS);
  // The same column twice, so column 2 holds the same text as the half-read column 1.
  Select("subject, subject");
  ExpectPiece("first column", SQL_C_CHAR, 3, {kInfo, 5, Z("ab")});
  char buffer[8];
  SQLLEN indicator = 0;
  // Column 2 is read whole though column 1 was left after two bytes, as SQL_GD_ANY_COLUMN and
  // SQL_GD_ANY_ORDER allow.
  EXPECT_EQ(SQLGetData(s.stmt, 2, SQL_C_CHAR, buffer, sizeof buffer, &indicator), SQL_SUCCESS);
  EXPECT_EQ(std::string(buffer), "ab\x80xy");
  // Back on column 1 the read starts over: indicator 5 again, not the 3 still to come before.
  ExpectPiece("first column again", SQL_C_CHAR, 3, {kInfo, 5, Z("ab")});
  ASSERT_EQ(SQLFetch(s.stmt), SQL_SUCCESS);
  // The next row is the 'xyz' inserted above, also read from its beginning.
  ExpectPiece("next row", SQL_C_CHAR, 3, {kInfo, 3, Z("xy")});
}

// A column bound with an indicator but no buffer learns its value's length.
TEST_F(GetData, ColumnBoundWithoutBufferGetsTheLength) {
  struct Case {
    const char *expr;
    SQLSMALLINT cType;
    SQLLEN indicator;
  };
  // Each indicator is a length in bytes: 5 for the text as narrow or binary, 10 for five UTF-16
  // units, 4 for an SQLINTEGER, 6 for an SQL_DATE_STRUCT of three 16-bit fields.
  const Case cases[] = {
      {"subject", SQL_C_CHAR, 5},         {"subject", SQL_C_BINARY, 5},
      {"subject", SQL_C_WCHAR, 10},       {"typecode", SQL_C_SLONG, 4},
      {"date_recvd", SQL_C_TYPE_DATE, 6},
  };
  for (const Case &c : cases) {
    const std::string label = std::string(c.expr) + " as C type " + std::to_string(c.cType);
    ASSERT_EQ(s.Exec(std::string("SELECT ") + c.expr + " FROM Table1").rc, SQL_SUCCESS);
    SQLLEN indicator = -7;
    // The target is null while a buffer length of 64 and an indicator are given, so the fetch can
    // write only the indicator.
    ASSERT_EQ(SQLBindCol(s.stmt, 1, c.cType, nullptr, 64, &indicator), SQL_SUCCESS) << label;
    EXPECT_TRUE(SQL_SUCCEEDED(SQLFetch(s.stmt))) << label;
    EXPECT_EQ(indicator, c.indicator) << label;
  }
}

// Fixed-size C types are never split: a value is written whole, written cut with 01S07, or refused
// with nothing written.
TEST_F(GetData, DatesAndNumbersComeWholeOrNotAtAll) {
  struct Case {
    const char *expr;
    SQLSMALLINT cType;
    const char *state;  // empty when converted; 01S07 when converted cut
    std::string value;  // what is written; its length is the indicator
  };
  // 2008-05-17 14:03:09, the SetUp row's date, with a fraction of 0.
  const SQL_TIMESTAMP_STRUCT stamp = {2008, 5, 17, 14, 3, 9, 0};
  // A time alone converts with the date 1899-12-30, and seconds 0 since '14:03' has none.
  const SQL_TIMESTAMP_STRUCT timeOnly = {1899, 12, 30, 14, 3, 0, 0};
  const SQL_DATE_STRUCT day = {2008, 5, 17};
  // Traced: 32767.9 fits a short once its fraction is cut, so 32767 with 01S07; -2.7 gives -2, cut
  // toward zero; -9007199254740993 is -(2^53 + 1), which a double cannot hold, so it must arrive
  // exactly; '9223372036854775808' is 2^63 and '18446744073709551616' is 2^64, each one past its
  // type's largest value.
  const Case cases[] = {
      {"date_recvd", SQL_C_TYPE_TIMESTAMP, "", Raw(stamp)},
      {"date_recvd", SQL_C_TIMESTAMP, "", Raw(stamp)},
      {"date_recvd", SQL_C_DEFAULT, "", Raw(stamp)},
      {"date_recvd", SQL_C_TYPE_DATE, "01S07", Raw(day)},  // without its time
      {"date_recvd", SQL_C_DATE, "01S07", Raw(day)},
      {"'5/17/08'", SQL_C_TYPE_DATE, "", Raw(day)},
      {"'14:03'", SQL_C_TYPE_TIMESTAMP, "", Raw(timeOnly)},
      {"'not a date'", SQL_C_TYPE_DATE, "22018", ""},
      {"'2/30/2008'", SQL_C_TIMESTAMP, "22018", ""},
      {"typecode", SQL_C_DEFAULT, "", Raw((SQLINTEGER)40000)},
      {"typecode", SQL_C_SHORT, "22003", ""},
      {"typecode", SQL_C_SSHORT, "22003", ""},
      {"typecode", SQL_C_USHORT, "", Raw((SQLUSMALLINT)40000)},
      {"32767", SQL_C_SHORT, "", Raw((SQLSMALLINT)32767)},
      {"-32768", SQL_C_SSHORT, "", Raw((SQLSMALLINT)-32768)},
      {"-32769", SQL_C_SSHORT, "22003", ""},
      {"32767.9", SQL_C_SHORT, "01S07", Raw((SQLSMALLINT)32767)},
      {"65536", SQL_C_USHORT, "22003", ""},
      {"-1", SQL_C_USHORT, "22003", ""},
      {"2147483648", SQL_C_SLONG, "22003", ""},
      {"-2.7", SQL_C_LONG, "01S07", Raw((SQLINTEGER)-2)},
      {"'12'", SQL_C_SLONG, "", Raw((SQLINTEGER)12)},
      {"'12x'", SQL_C_SLONG, "22018", ""},
      {"4294967295", SQL_C_ULONG, "", Raw((SQLUINTEGER)4294967295u)},
      {"-1", SQL_C_ULONG, "22003", ""},
      {"-9007199254740993", SQL_C_SBIGINT, "", Raw((SQLBIGINT)-9007199254740993LL)},
      {"1.5 * 9223372036854775807", SQL_C_SBIGINT, "22003", ""},
      {"-1", SQL_C_UBIGINT, "22003", ""},
      // Text one past the largest 64-bit value is out of range, not wrapped
      // round; an unsigned byte above 127 comes whole.
      {"'-9223372036854775808'", SQL_C_SBIGINT, "", Raw((SQLBIGINT)INT64_MIN)},
      {"'9223372036854775808'", SQL_C_SBIGINT, "22003", ""},
      {"'18446744073709549568'", SQL_C_UBIGINT, "", Raw((SQLUBIGINT)18446744073709549568ULL)},
      {"'18446744073709551616'", SQL_C_UBIGINT, "22003", ""},
      {"'255.5'", SQL_C_UTINYINT, "01S07", Raw((unsigned char)255)},
      {"255", SQL_C_UTINYINT, "", Raw((unsigned char)255)},
      {"256", SQL_C_UTINYINT, "22003", ""},
      {"-128", SQL_C_STINYINT, "", Raw((SQLSCHAR)-128)},
      {"128", SQL_C_TINYINT, "22003", ""},
      {"1.5", SQL_C_DOUBLE, "", Raw((SQLDOUBLE)1.5)},
      {"'1.5'", SQL_C_FLOAT, "", Raw((SQLREAL)1.5f)},
      {"1E+300", SQL_C_FLOAT, "22003", ""},
      {"-1E+300", SQL_C_FLOAT, "22003", ""},
      {"'abc'", SQL_C_DOUBLE, "22018", ""},
      {"2", SQL_C_BIT, "", Raw((unsigned char)1)},
      {"0", SQL_C_BIT, "", Raw((unsigned char)0)},
      {"typecode", SQL_C_GUID, "HY003", ""},
  };
  for (const Case &c : cases) {
    const std::string label = std::string(c.expr) + " as C type " + std::to_string(c.cType);
    const std::string state = c.state;
    // cut is 01S07 and converted covers success and cut; any other state is an error expected with
    // the indicator left at -7 and nothing written.
    const bool cut = state == "01S07";
    const bool converted = state.empty() || cut;
    Select(c.expr);
    // Capacity 0: for fixed-size C types the buffer length is ignored, so the whole value must
    // still be written.
    Outcome o = ExpectPiece(label, c.cType, 0,
                            {SQLRETURN(cut         ? kInfo
                                       : converted ? SQL_SUCCESS
                                                   : SQL_ERROR),
                             converted ? (SQLLEN)c.value.size() : -7, c.value},
                            "01S07");
    EXPECT_EQ(o.state, state) << label << "\n" << o.message;
    // The value is done with, converted or refused; only a C type the
    // driver does not know leaves it to be asked for again.
    const bool unknownType = state == "HY003";
    // Asked again, the value is gone: SQL_NO_DATA with indicator and buffer untouched and no
    // diagnostic, after warnings and errors alike.
    o = ExpectPiece(label + ", asked again", c.cType, 0,
                    {SQLRETURN(unknownType ? SQL_ERROR : SQL_NO_DATA), -7, ""});
    EXPECT_EQ(o.state, unknownType ? state : "") << label;
  }
}

// Three columns left NULL by an insert that names only subject; each answers SQL_SUCCESS with
// SQL_NULL_DATA in the indicator.
TEST_F(Api, NullCellsGiveNullData) {
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
  ASSERT_EQ(s.Exec("INSERT INTO Table1 (subject) VALUES ('only subject')").rc, SQL_SUCCESS);
  ASSERT_EQ(s.Exec("SELECT author, date_recvd, typecode FROM Table1").rc, SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(s.stmt), SQL_SUCCESS);
  for (SQLUSMALLINT col = 1; col <= 3; ++col) {
    char buffer[16] = "unchanged";
    SQLLEN indicator = 0;
    EXPECT_EQ(SQLGetData(s.stmt, col, SQL_C_CHAR, buffer, sizeof buffer, &indicator), SQL_SUCCESS);
    EXPECT_EQ(indicator, SQL_NULL_DATA);
  }
  char buffer[16];
  SQLLEN indicator = 0;
  // Column 3 was already read as NULL, so asking again is past its end: SQL_NO_DATA.
  EXPECT_EQ(SQLGetData(s.stmt, 3, SQL_C_CHAR, buffer, sizeof buffer, &indicator), SQL_NO_DATA);
  // NULL with nowhere to say so is an error, not a silent empty value.
  SQLRETURN rc = SQLGetData(s.stmt, 1, SQL_C_CHAR, buffer, sizeof buffer, nullptr);
  // Going back to column 1 starts it over, so the NULL is met again, and with no indicator to hold
  // SQL_NULL_DATA the call fails with 22002.
  EXPECT_EQ(Diagnose(SQL_HANDLE_STMT, s.stmt, rc).state, "22002");
}

TEST_F(Api, CursorStatesAndSequenceErrors) {
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
  char buffer[16];
  SQLLEN indicator;
  // The driver manager answers these sequence errors itself.
  SQLRETURN rc = SQLFetch(s.stmt);
  // On a statement with nothing executed yet the fetch is out of sequence, HY010.
  EXPECT_EQ(Diagnose(SQL_HANDLE_STMT, s.stmt, rc).state, "HY010");
  // What the program's GetRow does after an INSERT: the fetch fails.
  ASSERT_EQ(s.Exec("INSERT INTO Table1 (subject) VALUES ('x')").rc, SQL_SUCCESS);
  // An INSERT leaves no result set, so a fetch after it must fail; any nonempty state will do.
  rc = SQLFetch(s.stmt);
  EXPECT_EQ(rc, SQL_ERROR);
  EXPECT_NE(Diagnose(SQL_HANDLE_STMT, s.stmt, rc).state, "");
  EXPECT_EQ(SQLFreeStmt(s.stmt, SQL_CLOSE), SQL_SUCCESS);

  // Table1 now holds the single 'x' row, so one fetch below succeeds and those after it find no
  // more.
  ASSERT_EQ(s.Exec("SELECT subject FROM Table1").rc, SQL_SUCCESS);
  rc = SQLGetData(s.stmt, 1, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
  EXPECT_EQ(Diagnose(SQL_HANDLE_STMT, s.stmt, rc).state, "24000") << "no row fetched yet";
  // A second statement on a handle whose cursor is still open is refused with 24000, and the open
  // cursor still fetches afterwards.
  rc = SQLExecDirect(s.stmt, (SQLCHAR *)"SELECT ID FROM Table1", SQL_NTS);
  EXPECT_EQ(Diagnose(SQL_HANDLE_STMT, s.stmt, rc).state, "24000") << "cursor still open";
  ASSERT_EQ(SQLFetch(s.stmt), SQL_SUCCESS);
  // Column 2 of a one-column result is out of range, 07009.
  rc = SQLGetData(s.stmt, 2, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
  EXPECT_EQ(Diagnose(SQL_HANDLE_STMT, s.stmt, rc).state, "07009");
  // Past the end, every further fetch keeps answering SQL_NO_DATA.
  EXPECT_EQ(SQLFetch(s.stmt), SQL_NO_DATA);
  EXPECT_EQ(SQLFetch(s.stmt), SQL_NO_DATA);
  EXPECT_EQ(SQLFreeStmt(s.stmt, SQL_CLOSE), SQL_SUCCESS);
  EXPECT_EQ(SQLFreeStmt(s.stmt, SQL_CLOSE), SQL_SUCCESS) << "closing twice is harmless";

  // SQLError hands out the record once, then SQL_NO_DATA.
  rc = SQLExecDirect(s.stmt, (SQLCHAR *)"SELECT FROM", SQL_NTS);
  // "SELECT FROM" has no column list, a syntax error with state 42000.
  ASSERT_EQ(rc, SQL_ERROR);
  SQLCHAR state[6];
  SQLINTEGER native;
  SQLCHAR message[512];
  SQLSMALLINT length;
  EXPECT_EQ(SQLError(SQL_NULL_HENV, SQL_NULL_HDBC, s.stmt, state, &native, message, sizeof message,
                     &length),
            SQL_SUCCESS);
  EXPECT_STREQ((const char *)state, "42000");
  // SQLError, the ODBC 2 call, removes each record it returns, so the second call finds none.
  EXPECT_EQ(SQLError(SQL_NULL_HENV, SQL_NULL_HDBC, s.stmt, state, &native, message, sizeof message,
                     &length),
            SQL_NO_DATA);
}

TEST_F(Api, StatementOptionsAreKept) {
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);  // sets keyset-driven and values
  SQLULEN value = 0;
  EXPECT_EQ(SQLGetStmtAttr(s.stmt, SQL_ATTR_CURSOR_TYPE, &value, 0, nullptr), SQL_SUCCESS);
  EXPECT_EQ(value, (SQLULEN)SQL_CURSOR_KEYSET_DRIVEN);
  EXPECT_EQ(SQLGetStmtAttr(s.stmt, SQL_ATTR_CONCURRENCY, &value, 0, nullptr), SQL_SUCCESS);
  EXPECT_EQ(value, (SQLULEN)SQL_CONCUR_VALUES);
  // Setting forward-only afterwards must give plain SQL_SUCCESS, not a warning that the value was
  // changed.
  EXPECT_EQ(SQLSetStmtAttr(s.stmt, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)SQL_CURSOR_FORWARD_ONLY, 0),
            SQL_SUCCESS);
}

TEST_F(Api, DescribeColGivesAccessTypes) {
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
  ASSERT_EQ(s.Exec("SELECT * FROM Table1").rc, SQL_SUCCESS);
  SQLSMALLINT count = 0;
  SQLNumResultCols(s.stmt, &count);
  // Table1 has eight columns; the table below gives each name, SQL type and column size in column
  // order.
  ASSERT_EQ(count, 8);
  struct Expected {
    const char *name;
    SQLSMALLINT type;
    SQLULEN size;
  } expected[] = {{"ID", SQL_INTEGER, 10},       {"date_recvd", SQL_TYPE_TIMESTAMP, 19},
                  {"author", SQL_VARCHAR, 50},   {"email", SQL_VARCHAR, 100},
                  {"subject", SQL_VARCHAR, 255}, {"revision", SQL_INTEGER, 10},
                  {"typecode", SQL_INTEGER, 10}, {"msgcode", SQL_LONGVARCHAR, 1073741823}};
  // Sizes traced: 10 digits for a 32-bit integer, 19 characters for "yyyy-mm-dd hh:mm:ss" as the
  // character conversion writes dates, and 1073741823, which is 2^30 − 1, for the long text.
  for (SQLUSMALLINT i = 1; i <= 8; ++i) {
    SQLCHAR name[64];
    SQLSMALLINT nameLength, type, digits, nullable;
    SQLULEN size;
    ASSERT_EQ(
        SQLDescribeCol(s.stmt, i, name, sizeof name, &nameLength, &type, &size, &digits, &nullable),
        SQL_SUCCESS);
    EXPECT_STREQ((const char *)name, expected[i - 1].name);
    EXPECT_EQ(type, expected[i - 1].type) << expected[i - 1].name;
    EXPECT_EQ(size, expected[i - 1].size) << expected[i - 1].name;
  }
  // autoUnique starts at 0 and the call's return is not checked, so a call that fails without
  // writing still fails the expectation.
  SQLLEN autoUnique = 0;
  SQLColAttribute(s.stmt, 1, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr, &autoUnique);
  EXPECT_EQ(autoUnique, SQL_TRUE);
}

TEST_F(Api, PreparedStatementIsDescribedBeforeItRuns) {
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
  ASSERT_EQ(s.Exec("INSERT INTO Table1 (subject) VALUES ('prepared')").rc, SQL_SUCCESS);
  ASSERT_EQ(SQLPrepare(s.stmt, (SQLCHAR *)"SELECT ID, subject FROM Table1", SQL_NTS), SQL_SUCCESS);
  // Described after SQLPrepare, after SQLExecute, and again once closed.
  for (int round = 0; round < 3; ++round) {
    // Round 0 describes right after SQLPrepare with nothing run, round 1 with the cursor open
    // after SQLExecute, round 2 after SQL_CLOSE, which keeps the statement prepared.
    if (round == 1) {
      ASSERT_EQ(SQLExecute(s.stmt), SQL_SUCCESS);
    } else if (round == 2) {
      ASSERT_EQ(SQLFreeStmt(s.stmt, SQL_CLOSE), SQL_SUCCESS);
    }
    SQLSMALLINT count = 0;
    EXPECT_EQ(SQLNumResultCols(s.stmt, &count), SQL_SUCCESS);
    EXPECT_EQ(count, 2) << "round " << round;
    SQLCHAR name[64] = "";
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    SQLRETURN rc =
        SQLDescribeCol(s.stmt, 2, name, sizeof name, &nameLength, &type, &size, &digits, &nullable);
    EXPECT_EQ(rc, SQL_SUCCESS) << Diagnose(SQL_HANDLE_STMT, s.stmt, rc).message;
    EXPECT_STREQ((const char *)name, "subject");
    EXPECT_EQ(type, SQL_VARCHAR);
  }
  // Still prepared after the close: executing again and fetching works without a new SQLPrepare.
  ASSERT_EQ(SQLExecute(s.stmt), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(s.stmt), SQL_SUCCESS);
  SQLFreeStmt(s.stmt, SQL_CLOSE);
  // A statement without a result has no columns; a missing table is
  // reported when the statement is prepared.
  ASSERT_EQ(SQLPrepare(s.stmt, (SQLCHAR *)"DELETE * FROM Table1 WHERE ID= 9", SQL_NTS),
            SQL_SUCCESS);
  // count starts at -1 so a call that leaves it alone is told apart from one that reports 0.
  SQLSMALLINT count = -1;
  EXPECT_EQ(SQLNumResultCols(s.stmt, &count), SQL_SUCCESS);
  EXPECT_EQ(count, 0);
  // The unknown table is reported by SQLPrepare itself, before anything runs.
  SQLRETURN rc = SQLPrepare(s.stmt, (SQLCHAR *)"SELECT ID FROM Nowhere", SQL_NTS);
  EXPECT_EQ(Diagnose(SQL_HANDLE_STMT, s.stmt, rc).state, "42S02");
}

TEST_F(Api, SearchedChangeOfNoRowDependsOnOdbcVersion) {
  {
    // The session is made for ODBC 2, where a searched DELETE or UPDATE that meets no row is
    // SQL_SUCCESS with a row count of 0.
    OdbcSession s(/*odbc2=*/true);
    ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
    EXPECT_EQ(s.Exec("DELETE * FROM Table1 WHERE ID= 0").rc, SQL_SUCCESS);
    EXPECT_EQ(s.Exec("UPDATE Table1 SET subject = 'x' WHERE ID =  42").rc, SQL_SUCCESS);
    // -5 is a sentinel the row count must overwrite.
    SQLLEN count = -5;
    SQLRowCount(s.stmt, &count);
    EXPECT_EQ(count, 0);
  }
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
  // Under ODBC 3 the same DELETE of no row answers SQL_NO_DATA.
  EXPECT_EQ(s.Exec("DELETE * FROM Table1 WHERE ID= 0").rc, SQL_NO_DATA);
}

TEST_F(Api, GetInfoAndFunctionsAnswerTheManager) {
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
  char text[64];
  SQLSMALLINT length;
  ASSERT_EQ(SQLGetInfo(s.dbc, SQL_DBMS_NAME, text, sizeof text, &length), SQL_SUCCESS);
  EXPECT_STREQ(text, "ACCESS");
  SQLUSMALLINT supported = 0;
  EXPECT_EQ(SQLGetFunctions(s.dbc, SQL_API_SQLGETDATA, &supported), SQL_SUCCESS);
  EXPECT_EQ(supported, SQL_TRUE);
  // Every type row is fetched and counted; at least ten must come back.
  SQLRETURN rc = SQLGetTypeInfo(s.stmt, SQL_ALL_TYPES);
  ASSERT_EQ(rc, SQL_SUCCESS) << Diagnose(SQL_HANDLE_STMT, s.stmt, rc).message;
  int types = 0;
  while (SQLFetch(s.stmt) == SQL_SUCCESS) ++types;
  EXPECT_GE(types, 10);
}

// The answers of SQLGetInfo that clients act on, and beside them what the
// driver does: cursors of every type it takes move forward only, names
// quote with '`', ORDER BY takes expressions of fields not selected.
TEST_F(Api, GetInfoTellsWhatTheDriverDoes) {
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
  // The cursor attribute bits each cursor type that fetches must report: read-only and value
  // concurrency and a row limit on SELECT.
  const SQLUINTEGER kCursorKeeps =
      SQL_CA2_READ_ONLY_CONCURRENCY | SQL_CA2_OPT_VALUES_CONCURRENCY | SQL_CA2_MAX_ROWS_SELECT;
  const struct {
    SQLUSMALLINT type;
    SQLUINTEGER value;
    SQLSMALLINT size;
  } kNumbers[] = {
      {SQL_SCROLL_OPTIONS, SQL_SO_FORWARD_ONLY, 4},
      {SQL_FETCH_DIRECTION, SQL_FD_FETCH_NEXT, 4},
      {SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1, SQL_CA1_NEXT, 4},
      {SQL_STATIC_CURSOR_ATTRIBUTES1, SQL_CA1_NEXT, 4},
      {SQL_KEYSET_CURSOR_ATTRIBUTES1, SQL_CA1_NEXT, 4},
      {SQL_DYNAMIC_CURSOR_ATTRIBUTES1, 0, 4},
      {SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2, kCursorKeeps, 4},
      {SQL_STATIC_CURSOR_ATTRIBUTES2, kCursorKeeps, 4},
      {SQL_KEYSET_CURSOR_ATTRIBUTES2, kCursorKeeps, 4},
      {SQL_POS_OPERATIONS, 0, 4},
      {SQL_GETDATA_EXTENSIONS, SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND, 4},
      {SQL_TXN_CAPABLE, SQL_TC_ALL, 2},  // RollbackTakesBackTablesMadeOrDropped
      {SQL_CURSOR_COMMIT_BEHAVIOR, SQL_CB_CLOSE, 2},
      {SQL_CURSOR_ROLLBACK_BEHAVIOR, SQL_CB_CLOSE, 2},
      {SQL_MAX_TABLES_IN_SELECT, 1, 2},
      {SQL_CORRELATION_NAME, SQL_CN_NONE, 2},
      {SQL_GROUP_BY, SQL_GB_NOT_SUPPORTED, 2},
      {SQL_AGGREGATE_FUNCTIONS, SQL_AF_COUNT, 4},
      {SQL_CONCAT_NULL_BEHAVIOR, SQL_CB_NON_NULL, 2},
      {SQL_NULL_COLLATION, SQL_NC_LOW, 2},
      {SQL_STRING_FUNCTIONS, 0, 4},
  };
  // Each answer goes into a variable of its own width preset to a sentinel, so a value the driver
  // did not write, or wrote in the wrong width, fails the value or the length check.
  for (const auto &n : kNumbers) {
    SQLUINTEGER wide = 0xdeadbeef;
    SQLUSMALLINT narrow = 0xbeef;
    // Answers of size 2 are SQLUSMALLINT and go into narrow; those of size 4 are SQLUINTEGER and
    // go into wide.
    SQLPOINTER value = n.size == 2 ? (SQLPOINTER)&narrow : (SQLPOINTER)&wide;
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQLGetInfo(s.dbc, n.type, value, sizeof wide, &length), SQL_SUCCESS) << n.type;
    EXPECT_EQ(length, n.size) << n.type;
    EXPECT_EQ(n.size == 2 ? narrow : wide, n.value) << n.type;
  }
  const struct {
    SQLUSMALLINT type;
    const char *value;
  } kTexts[] = {
      {SQL_DBMS_NAME, "ACCESS"},         {SQL_DATA_SOURCE_READ_ONLY, "N"},
      {SQL_DATABASE_NAME, path.c_str()}, {SQL_IDENTIFIER_QUOTE_CHAR, "`"},
      {SQL_SEARCH_PATTERN_ESCAPE, "\\"}, {SQL_COLUMN_ALIAS, "Y"},
      {SQL_EXPRESSIONS_IN_ORDERBY, "Y"}, {SQL_ORDER_BY_COLUMNS_IN_SELECT, "N"},
      {SQL_MULT_RESULT_SETS, "N"},
  };
  // SQL_DATABASE_NAME must be the path connected to, and the quote character '`' is the one the
  // query below uses.
  for (const auto &t : kTexts) {
    char text[512] = "";
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQLGetInfo(s.dbc, t.type, text, sizeof text, &length), SQL_SUCCESS) << t.type;
    EXPECT_STREQ(text, t.value) << t.type;
  }
  char shortBuffer[3];
  SQLSMALLINT length = 0;
  SQLRETURN rc = SQLGetInfo(s.dbc, SQL_DBMS_NAME, shortBuffer, sizeof shortBuffer, &length);
  EXPECT_EQ(Diagnose(SQL_HANDLE_DBC, s.dbc, rc).state, "01004");
  // A 3-byte buffer holds two letters and a terminator; 01004 warns of the cut while length still
  // reports all six characters.
  EXPECT_EQ(length, 6);
  // 9999 is no information type, so HY096.
  rc = SQLGetInfo(s.dbc, 9999, shortBuffer, sizeof shortBuffer, &length);
  EXPECT_EQ(Diagnose(SQL_HANDLE_DBC, s.dbc, rc).state, "HY096");

  // What the driver does.
  ASSERT_EQ(s.Exec("INSERT INTO Table1 (subject, revision) VALUES ('a', 2)").rc, SQL_SUCCESS);
  ASSERT_EQ(s.Exec("INSERT INTO Table1 (subject, revision) VALUES ('b', 1)").rc, SQL_SUCCESS);
  // revision * -1 sorts by a field not selected: 'a' with revision 2 gives -2 and comes before 'b'
  // with -1.
  EXPECT_EQ(s.Query("SELECT `subject` FROM `Table1` ORDER BY revision * -1"),
            (Rows{{Cell("a")}, {Cell("b")}}));
  const struct {
    SQLULEN cursor;
    SQLUSMALLINT attributes;
  } kCursors[] = {{SQL_CURSOR_FORWARD_ONLY, SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1},
                  {SQL_CURSOR_STATIC, SQL_STATIC_CURSOR_ATTRIBUTES1},
                  {SQL_CURSOR_KEYSET_DRIVEN, SQL_KEYSET_CURSOR_ATTRIBUTES1}};
  const struct {
    SQLSMALLINT orientation;
    SQLUINTEGER needs;
  } kMoves[] = {{SQL_FETCH_NEXT, SQL_CA1_NEXT},        {SQL_FETCH_FIRST, SQL_CA1_ABSOLUTE},
                {SQL_FETCH_LAST, SQL_CA1_ABSOLUTE},    {SQL_FETCH_ABSOLUTE, SQL_CA1_ABSOLUTE},
                {SQL_FETCH_PRIOR, SQL_CA1_RELATIVE},   {SQL_FETCH_RELATIVE, SQL_CA1_RELATIVE},
                {SQL_FETCH_BOOKMARK, SQL_CA1_BOOKMARK}};
  // For each cursor type and each fetch direction, SQLFetchScroll must succeed exactly when the
  // attributes that type reports hold the bit the direction needs; with only SQL_CA1_NEXT
  // reported, as the table above expects, only SQL_FETCH_NEXT may succeed.
  for (const auto &c : kCursors) {
    SQLUINTEGER offered = 0;
    // offered stays 0 if this call fails, which would expect every direction to fail.
    SQLGetInfo(s.dbc, c.attributes, &offered, sizeof offered, nullptr);
    for (const auto &m : kMoves) {
      // The type is set on a closed statement each time, and a new SELECT opens the cursor under
      // that type.
      SQLFreeStmt(s.stmt, SQL_CLOSE);
      ASSERT_TRUE(
          SQL_SUCCEEDED(SQLSetStmtAttr(s.stmt, SQL_ATTR_CURSOR_TYPE, (SQLPOINTER)c.cursor, 0)));
      ASSERT_EQ(SQLExecDirect(s.stmt, (SQLCHAR *)"SELECT subject FROM Table1", SQL_NTS),
                SQL_SUCCESS);
      // The offset 1 means row 1 for SQL_FETCH_ABSOLUTE and one row on for SQL_FETCH_RELATIVE; the
      // other directions ignore it.
      rc = SQLFetchScroll(s.stmt, m.orientation, 1);
      EXPECT_EQ(SQL_SUCCEEDED(rc), (offered & m.needs) != 0)
          << "cursor " << c.cursor << ", orientation " << m.orientation;
    }
  }
}

// Parameters are not supported: a '?' is a syntax error (42000) and the
// functions that bind or describe parameters are missing (IM001 from the
// driver manager); SQLGetFunctions says so.
TEST_F(Api, ParametersAreRefusedPlainly) {
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
  // '?' is refused by SQLPrepare already, as by SQLExecDirect in the next line.
  SQLRETURN rc = SQLPrepare(s.stmt, (SQLCHAR *)"SELECT ID FROM Table1 WHERE ID = ?", SQL_NTS);
  EXPECT_EQ(Diagnose(SQL_HANDLE_STMT, s.stmt, rc).state, "42000");
  EXPECT_EQ(s.Exec("INSERT INTO Table1 (subject) VALUES (?)").state, "42000");
  SQLINTEGER id = 1;
  SQLLEN indicator = 0;
  // The driver has no SQLBindParameter, so the driver manager answers IM001 itself.
  rc = SQLBindParameter(s.stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0,
                        &indicator);
  EXPECT_EQ(Diagnose(SQL_HANDLE_STMT, s.stmt, rc).state, "IM001");
  // A statement without '?' has no parameters to describe.
  ASSERT_EQ(SQLPrepare(s.stmt, (SQLCHAR *)"SELECT ID FROM Table1 WHERE ID = 1", SQL_NTS),
            SQL_SUCCESS);
  SQLSMALLINT count = -1, type = 0, digits = 0, nullable = 0;
  // SQLNumParams exists and reports 0 for a statement without '?'; count starts at -1 so the 0
  // must be written.
  EXPECT_EQ(SQLNumParams(s.stmt, &count), SQL_SUCCESS);
  EXPECT_EQ(count, 0);
  SQLULEN size = 0;
  rc = SQLDescribeParam(s.stmt, 1, &type, &size, &digits, &nullable);
  EXPECT_EQ(Diagnose(SQL_HANDLE_STMT, s.stmt, rc).state, "IM001");
  // supported starts at SQL_TRUE, so only a written SQL_FALSE passes.
  for (SQLUSMALLINT function : {SQL_API_SQLBINDPARAMETER, SQL_API_SQLDESCRIBEPARAM}) {
    SQLUSMALLINT supported = SQL_TRUE;
    EXPECT_EQ(SQLGetFunctions(s.dbc, function, &supported), SQL_SUCCESS);
    EXPECT_EQ(supported, SQL_FALSE) << function;
  }
}

TEST_F(Api, ManualCommitAndRollback) {
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
  ASSERT_EQ(SQLSetConnectAttr(s.dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0),
            SQL_SUCCESS);
  ASSERT_EQ(s.Exec("INSERT INTO Table1 (subject) VALUES ('gone')").rc, SQL_SUCCESS);
  // Rollback takes back 'gone'; the next insert opens a new transaction that the commit keeps.
  ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, s.dbc, SQL_ROLLBACK), SQL_SUCCESS);
  ASSERT_EQ(s.Exec("INSERT INTO Table1 (subject) VALUES ('kept')").rc, SQL_SUCCESS);
  ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, s.dbc, SQL_COMMIT), SQL_SUCCESS);
  // A second connection sees committed rows only, so a single 'kept' row shows both ends of the
  // transaction worked.
  OdbcSession other;
  ASSERT_EQ(other.ConnectTo(path).rc, SQL_SUCCESS);
  EXPECT_EQ(other.Query("SELECT subject FROM Table1"), Rows{{Cell("kept")}});
}

// The tables a rolled-back transaction made or dropped are as they were:
// a table made and rolled back may be made again, one dropped and rolled
// back is there to read.
TEST_F(Api, RollbackTakesBackTablesMadeOrDropped) {
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
  ASSERT_EQ(SQLSetConnectAttr(s.dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0),
            SQL_SUCCESS);
  ASSERT_EQ(s.Exec("CREATE TABLE Notes (ID COUNTER, body MEMO)").rc, SQL_SUCCESS);
  // A table made and another dropped in the same transaction, then both rolled back.
  ASSERT_EQ(s.Exec("DROP TABLE Table1").rc, SQL_SUCCESS);
  ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, s.dbc, SQL_ROLLBACK), SQL_SUCCESS);
  // Notes is gone again (42S02), Table1 is back and readable, and the name Notes is free to be
  // made a second time.
  EXPECT_EQ(s.Exec("SELECT body FROM Notes").state, "42S02");
  EXPECT_EQ(s.Query("SELECT COUNT(*) FROM Table1"), Rows{{Cell("0")}});
  Outcome o = s.Exec("CREATE TABLE Notes (ID COUNTER, body MEMO)");
  EXPECT_EQ(o.rc, SQL_SUCCESS) << o.message;
  ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, s.dbc, SQL_COMMIT), SQL_SUCCESS);
  OdbcSession other;
  ASSERT_EQ(other.ConnectTo(path).rc, SQL_SUCCESS);
  // The second connection finds Notes after the commit, with no rows.
  EXPECT_EQ(other.Query("SELECT COUNT(*) FROM Notes"), Rows{{Cell("0")}});
}

// Disconnecting in the middle of a manual-commit transaction that has
// written fails and keeps both open, so nothing is rolled back behind the
// application's back; one that has only read ends with the connection.
TEST_F(Api, DisconnectKeepsAnUncommittedTransaction) {
  OdbcSession s, other;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
  ASSERT_EQ(other.ConnectTo(path).rc, SQL_SUCCESS);
  ASSERT_EQ(SQLSetConnectAttr(s.dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0),
            SQL_SUCCESS);
  ASSERT_EQ(s.Exec("INSERT INTO Table1 (subject) VALUES ('kept')").rc, SQL_SUCCESS);
  // Diagnose reads the record off the connection; 25000 marks the transaction still open, and the
  // connection stays usable below.
  Outcome o = Diagnose(SQL_HANDLE_DBC, s.dbc, SQLDisconnect(s.dbc));
  EXPECT_EQ(o.rc, SQL_ERROR);
  EXPECT_EQ(o.state, "25000") << o.message;
  // Still connected, the change still pending: committing keeps it.
  EXPECT_EQ(s.Query("SELECT subject FROM Table1"), Rows{{Cell("kept")}});
  // The other connection sees no row while the change is uncommitted, and the row once SQLEndTran
  // commits.
  EXPECT_EQ(other.Query("SELECT COUNT(*) FROM Table1"), Rows{{Cell("0")}});
  ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, s.dbc, SQL_COMMIT), SQL_SUCCESS);
  EXPECT_EQ(other.Query("SELECT subject FROM Table1"), Rows{{Cell("kept")}});
  // Reading only opens a transaction too; it ends without a word.
  EXPECT_EQ(s.Query("SELECT COUNT(*) FROM Table1"), Rows{{Cell("1")}});
  // The statement is freed and its handle cleared in the session so nothing later uses the freed
  // handle; the disconnect then succeeds since the open transaction has only read.
  SQLFreeStmt(s.stmt, SQL_DROP);
  s.stmt = SQL_NULL_HSTMT;
  EXPECT_EQ(SQLDisconnect(s.dbc), SQL_SUCCESS);
}

// A write error in the middle of a manual-commit transaction (here a file
// size limit, as a full disk) makes the engine roll the whole transaction
// back. The application must not be told afterwards that its transaction
// was committed, nor get only the part after the error committed.
TEST_F(Api, TransactionRolledBackByAWriteErrorIsNeverReportedCommitted) {
  struct Case {
    const char *name;
    const char *afterError;   // a statement run after the failed one, or nullptr
    bool switchAutocommitOn;  // ends the transaction that way instead of SQLEndTran
  };
  const Case cases[] = {
      {"commit at once", nullptr, false},
      {"commit after another statement", "INSERT INTO Table1 (subject) VALUES ('after')", false},
      {"autocommit switched back on", nullptr, true},
  };
  // The insert carries 5 << 20 = 5 242 880 bytes of 'x', five times the 1 << 20 = 1 048 576-byte
  // file size limit set in the child.
  const std::string big =
      "INSERT INTO Table1 (subject, msgcode) VALUES ('big', '" + std::string(5 << 20, 'x') + "')";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new file named after it, so one case's leftovers cannot affect the next.
    const std::string file = dir.File(std::string(c.name) + ".mdb");
    MakeSnippetDatabase(file);
    int report[2];
    // The child reports by writing one line of text into this pipe; checks made in the child would
    // never reach the parent's results.
    ASSERT_EQ(pipe(report), 0);
    // The file size limit and the ignored signal hold for a whole process, so they are set in a
    // forked child and never reach the parent's later tests.
    pid_t child = fork();
    if (child == 0) {
      close(report[0]);
      std::string line;
      {
        OdbcSession s;
        // Exit codes 2, 3 and 4 mark setup failures, which the parent's status check reports.
        if (s.ConnectTo(file).rc != SQL_SUCCESS) _exit(2);
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of the signal
        // ending the process.
        signal(SIGXFSZ, SIG_IGN);
        // Set after connecting, so opening the file is not limited; from here every write beyond 1
        // MiB fails.
        struct rlimit limit = {1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        SQLSetConnectAttr(s.dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0);
        if (s.Exec("INSERT INTO Table1 (subject) VALUES ('before')").rc != SQL_SUCCESS) _exit(3);
        // The line records, in order: whether the big insert failed and its message says "rolled
        // back", the state of any later statement, the return and state of ending the transaction,
        // and the return of one more commit.
        Outcome failed = s.Exec(big);
        line += failed.rc == SQL_ERROR ? "failed" : "rc " + std::to_string(failed.rc);
        line += failed.message.find("rolled back") != std::string::npos ? ", said rolled back"
                                                                        : ", said nothing more";
        // An empty state here means the statement after the error ran; the final table check shows
        // it was not committed either.
        if (c.afterError) line += ", after: " + s.Exec(c.afterError).state;
        SQLRETURN rc;
        if (c.switchAutocommitOn) {
          rc = SQLSetConnectAttr(s.dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
        } else {
          rc = SQLEndTran(SQL_HANDLE_DBC, s.dbc, SQL_COMMIT);
        }
        // Expected: SQL_ERROR with 25S03, the transaction rolled back, for SQLEndTran and for
        // turning autocommit on alike.
        line += ", end: " + std::to_string(rc) + " " + Diagnose(SQL_HANDLE_DBC, s.dbc, rc).state;
        // The connection goes on as usual.
        line += ", next: " + std::to_string(SQLEndTran(SQL_HANDLE_DBC, s.dbc, SQL_COMMIT));
      }
      // _exit ends the child without running the copied test runner's exit handlers or flushing
      // its copied output.
      ssize_t written = write(report[1], line.data(), line.size());
      _exit(written > 0 ? 0 : 4);
    }
    // The parent closes its write end so that read sees end of file once the child's end is
    // closed; with it open, read would wait forever.
    close(report[1]);
    std::string line;
    char buffer[256];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
      line.append(buffer, (size_t)n);
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A nonzero status means setup failed, or the line could not be written.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(line, std::string("failed, said rolled back") + (c.afterError ? ", after: " : "") +
                        ", end: " + std::to_string(SQL_ERROR) + " 25S03, next: 0");
    // Read straight from the file: neither 'before' nor 'after' reached it, so nothing of the
    // transaction was committed.
    EXPECT_EQ(SqliteQuery(file, "SELECT subject FROM Table1"), Rows{});
  }
}

TEST_F(Api, TwoProcessesWriteTheSameFile) {
  const int kRows = 100;
  // Child and parent each insert 100 rows into the same file at the same time, each through its
  // own connection.
  pid_t child = fork();
  if (child == 0) {
    int failures = 0;
    {
      OdbcSession s;
      if (s.ConnectTo(path).rc != SQL_SUCCESS) _exit(2);
      for (int i = 0; i < kRows; ++i)
        if (s.Exec("INSERT INTO Table1 (subject) VALUES ('child')").rc != SQL_SUCCESS) ++failures;
    }
    // The child's session closes at the end of its block, before _exit; the status is 1 if any
    // insert failed.
    _exit(failures ? 1 : 0);
  }
  {
    OdbcSession s;
    ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
    for (int i = 0; i < kRows; ++i) {
      Outcome o = s.Exec("INSERT INTO Table1 (subject) VALUES ('parent')");
      EXPECT_EQ(o.rc, SQL_SUCCESS) << o.message;
      // A read between writes, so reads and writes of both processes interleave; the count must
      // come back as one row each time.
      Rows rows = s.Query("SELECT COUNT(*) FROM Table1");  // reads between writes
      EXPECT_EQ(rows.size(), 1u);
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
  // 200 rows in the end: no insert of either process was lost.
  EXPECT_EQ(s.Query("SELECT COUNT(*) FROM Table1"), Rows{{Cell(std::to_string(2 * kRows))}});
}

}  // namespace
