// Genuine Access files (Jet 3 and Jet 4, made by Access): read and written
// in place through the driver with the same SQL, staying Access files that
// other readers read as the driver does. The fixtures are copied into a
// temporary folder before anything may write.
#include <cerrno>
#include <csignal>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "jet/jet_header.h"
#include "odbc_session.h"
#include "outside_readers.h"

namespace {

const Rows kTable1 = {
    {"a", "b", "0", "0", "0", "0", "1981-12-12 00:00:00", "0.0000", "0"},
    {"abcdefg", "hijklmnop", "2", "222", "333333333", "444.555", "1974-09-21 00:00:00", "3.5000",
     "1"},
};

class JetFiles : public ::testing::TestWithParam<const char *> {
 protected:
  TempDir dir;
  std::string path;
  std::string fixture;

  void SetUp() override {
    fixture = std::string(TALLIX_FIXTURES_DIR) + "/" + GetParam();
    ASSERT_TRUE(FileExists(fixture)) << "no fixture " << fixture;
    path = dir.File("access.mdb");
    WriteFile(path, ReadFile(fixture));
  }
};

TEST_P(JetFiles, ReadWithTheSameSql) {
  OdbcSession s;
  Outcome o = s.ConnectTo(path);
  ASSERT_EQ(o.rc, SQL_SUCCESS) << o.message;
  EXPECT_EQ(s.Query("SELECT * FROM Table1 ORDER BY A"), kTable1);
  EXPECT_EQ(s.Query("SELECT A FROM Table1 WHERE (' ' & B & ' ') LIKE '%[ ]HIJ%' AND I = -1"),
            Rows{{Cell("abcdefg")}});
  EXPECT_EQ(s.Query("SELECT A FROM table1 WHERE G < #1/1/1980#"), Rows{{Cell("abcdefg")}});
  ASSERT_EQ(s.Exec("SELECT C, D, E, F, G, H, I FROM Table1").rc, SQL_SUCCESS);
  const SQLSMALLINT types[] = {SQL_TINYINT,        SQL_SMALLINT, SQL_INTEGER, SQL_DOUBLE,
                               SQL_TYPE_TIMESTAMP, SQL_NUMERIC,  SQL_BIT};
  for (SQLUSMALLINT i = 1; i <= 7; ++i) {
    SQLSMALLINT type = 0;
    SQLDescribeCol(s.stmt, i, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr);
    EXPECT_EQ(type, types[i - 1]) << "column " << i;
  }
  Rows wide = s.Query("SELECT column1, column89 FROM Table2");
  EXPECT_EQ(wide.size(), 0u);
  EXPECT_EQ(s.Query("SELECT COUNT(*) FROM Table3"), Rows{{Cell("0")}});
  // Reading never writes.
  s.Disconnect();
  EXPECT_EQ(ReadFile(path), ReadFile(fixture));
  // The same connection handle then serves a file of the driver's own.
  std::string native = dir.File("native.mdb");
  MakeSnippetDatabase(native);
  ASSERT_EQ(s.ConnectTo(native).rc, SQL_SUCCESS);
  EXPECT_EQ(s.Exec("INSERT INTO Table1 (subject) VALUES ('x')").rc, SQL_SUCCESS);
  EXPECT_FALSE(FileExists(native + ".access-original"));
}

// The Access file a write leaves: still the same format, version and
// header (its password among them), nothing kept or left beside it.
void ExpectStillTheAccessFile(const std::string &path, const std::string &original) {
  const std::string now = ReadFile(path);
  ASSERT_GE(now.size(), original.size());
  EXPECT_EQ(now.substr(0, 0x80), original.substr(0, 0x80)) << "the header changed";
  EXPECT_FALSE(FileExists(path + ".access-original"));
  EXPECT_FALSE(FileExists(path + "-jetjournal"));
}

TEST_P(JetFiles, WritesStayInTheAccessFile) {
  // A private file stays private.
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  {
    OdbcSession s;
    ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
    Outcome o = s.Exec(
        "INSERT INTO Table1 (A, B, C, D, E, F, G, H, I) VALUES "
        "('new', 'row \xB4', 7, -3, 12, 1.25, #05/17/08 14:03:09#, 2.5, -1)");
    ASSERT_EQ(o.rc, SQL_SUCCESS) << o.message;
    // The same connection reads what it wrote.
    EXPECT_EQ(s.Query("SELECT COUNT(*) FROM Table1"), Rows{{Cell("3")}});
    o = s.Exec("UPDATE Table1 SET B = 'changed', D = D + 1 WHERE A = 'abcdefg'");
    ASSERT_EQ(o.rc, SQL_SUCCESS) << o.message;
    o = s.Exec("DELETE FROM Table1 WHERE A = 'a'");
    ASSERT_EQ(o.rc, SQL_SUCCESS) << o.message;
    // Text limits hold: B is Text (100).
    EXPECT_EQ(s.Exec("UPDATE Table1 SET B = '" + std::string(101, 'x') + "'").state, "22001");
  }
  ExpectStillTheAccessFile(path, ReadFile(fixture));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
  const Rows expected = {
      {"abcdefg", "changed", "2", "223", "333333333", "444.555", "1974-09-21 00:00:00", "3.5000",
       "1"},
      {"new", "row \xB4", "7", "-3", "12", "1.25", "2008-05-17 14:03:09", "2.5000", "1"}};
  EXPECT_EQ(s.Query("SELECT * FROM Table1 ORDER BY A"), expected);
  EXPECT_EQ(s.Query("SELECT A FROM Table1 WHERE A = 'new'"), Rows{{Cell("new")}});
  EXPECT_EQ(OutsideReadersDisagree(path, GetParam()), "");
}

// Written through a link, the file the link names is written; the link
// stays a link.
TEST_P(JetFiles, WritesThroughALinkReachTheFileItNames) {
  std::string link = dir.File("linked.mdb");
  ASSERT_EQ(symlink("access.mdb", link.c_str()), 0);
  {
    OdbcSession s;
    ASSERT_EQ(s.ConnectTo(link).rc, SQL_SUCCESS);
    Outcome o = s.Exec("INSERT INTO Table1 (A) VALUES ('via link')");
    ASSERT_EQ(o.rc, SQL_SUCCESS) << o.message;
  }
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ExpectStillTheAccessFile(path, ReadFile(fixture));
  EXPECT_EQ(FolderNames(dir.path), (std::vector<std::string>{"access.mdb", "linked.mdb"}));
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
  EXPECT_EQ(s.Query("SELECT COUNT(*) FROM Table1 WHERE A = 'via link'"), Rows{{Cell("1")}});
}

// A relative name that begins "file:" is the file of that name: read as a
// URI, another file would be written.
TEST_P(JetFiles, ARelativeNameIsWrittenWhereItStands) {
  const std::string named = dir.File("file:x.mdb");
  ASSERT_EQ(rename(path.c_str(), named.c_str()), 0);
  InFolder(dir.path, [] {
    OdbcSession s;
    Outcome o = s.ConnectTo("file:x.mdb");
    EXPECT_EQ(o.rc, SQL_SUCCESS) << o.message;
    o = s.Exec("INSERT INTO Table3 (a, b) VALUES (1, 'x')");
    EXPECT_EQ(o.rc, SQL_SUCCESS) << o.message;
  });
  EXPECT_EQ(FolderNames(dir.path), std::vector<std::string>{"file:x.mdb"});
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(named).rc, SQL_SUCCESS);
  EXPECT_EQ(s.Query("SELECT a, b FROM Table3"), (Rows{{"1", "x"}}));
}

// Two connections on one file: each sees the other's committed writes at
// its next statement, and a connection reading (an open cursor) makes the
// other's commit wait until it is done, giving up with HYT00.
TEST_P(JetFiles, TwoConnectionsSeeEachOthersWrites) {
  OdbcSession first, second;
  ASSERT_EQ(first.ConnectTo(path).rc, SQL_SUCCESS);
  ASSERT_EQ(second.ConnectTo(path).rc, SQL_SUCCESS);
  EXPECT_EQ(second.Query("SELECT COUNT(*) FROM Table3"), Rows{{Cell("0")}});
  ASSERT_EQ(first.Exec("INSERT INTO Table3 (a, b) VALUES (1, 'first')").rc, SQL_SUCCESS);
  EXPECT_EQ(second.Query("SELECT a, b FROM Table3"), (Rows{{"1", "first"}}));
  ASSERT_EQ(first.Exec("SELECT a FROM Table3").rc, SQL_SUCCESS);
  Outcome o = second.Exec("INSERT INTO Table3 (a, b) VALUES (2, 'second')");
  EXPECT_EQ(o.state, "HYT00") << o.message;
  ASSERT_EQ(SQLCloseCursor(first.stmt), SQL_SUCCESS);
  o = second.Exec("INSERT INTO Table3 (a, b) VALUES (2, 'second')");
  ASSERT_EQ(o.rc, SQL_SUCCESS) << o.message;
  EXPECT_EQ(first.Query("SELECT a, b FROM Table3 ORDER BY a"),
            (Rows{{"1", "first"}, {"2", "second"}}));
  // Rows a manual-commit transaction wrote are seen once it commits.
  ASSERT_EQ(SQLSetConnectAttr(first.dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0),
            SQL_SUCCESS);
  ASSERT_EQ(first.Exec("DELETE FROM Table3 WHERE a = 1").rc, SQL_SUCCESS);
  ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, first.dbc, SQL_COMMIT), SQL_SUCCESS);
  EXPECT_EQ(second.Query("SELECT a FROM Table3"), Rows{{Cell("2")}});
  first.Disconnect();
  second.Disconnect();
  EXPECT_EQ(OutsideReadersDisagree(path, GetParam()), "");
}

// A statement that fails, or changes nothing, leaves the file as it was,
// byte for byte, and nothing of it in what the connection reads; so does
// a transaction rolled back.
TEST_P(JetFiles, WriteThatChangesNothingLeavesTheFileAsItIs) {
  struct Case {
    std::string sql;
    SQLRETURN rc;
    std::string state;
  };
  const Case cases[] = {
      {"INSERT INTO Missing (a) VALUES (1)", SQL_ERROR, "42S02"},
      {"INSERT INTO Table1 (A, B) VALUES ('x')", SQL_ERROR, "21S01"},
      {"UPDATE Table1 SET B = '" + std::string(101, 'x') + "'", SQL_ERROR, "22001"},
      {"UPDATE Table1 SET B = 'x' WHERE A = 'no such row'", SQL_NO_DATA, ""},
      {"DELETE FROM Table1 WHERE D = 12345", SQL_NO_DATA, ""},
      // The second row fails after the first was written.
      {"UPDATE Table1 SET A = 'same'", SQL_ERROR, "23000"},
      {"CREATE TABLE Table1 (x LONG)", SQL_ERROR, "42S01"},
      {"DROP TABLE Missing", SQL_ERROR, "42S02"},
  };
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
  for (const Case &c : cases) {
    Outcome o = s.Exec(c.sql);
    EXPECT_EQ(o.rc, c.rc) << c.sql << ": " << o.message;
    EXPECT_EQ(o.state, c.state) << c.sql;
    EXPECT_EQ(ReadFile(path), ReadFile(fixture)) << c.sql;
  }
  ASSERT_EQ(SQLSetConnectAttr(s.dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0),
            SQL_SUCCESS);
  ASSERT_EQ(s.Exec("INSERT INTO Table1 (A) VALUES ('rolled back')").rc, SQL_SUCCESS);
  ASSERT_EQ(s.Exec("DELETE FROM Table1 WHERE A = 'a'").rc, SQL_SUCCESS);
  // A failed statement inside the transaction undoes itself alone.
  EXPECT_EQ(s.Exec("UPDATE Table1 SET A = 'same'").state, "23000");
  EXPECT_EQ(s.Query("SELECT A FROM Table1 ORDER BY A"), (Rows{{"abcdefg"}, {"rolled back"}}));
  ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, s.dbc, SQL_ROLLBACK), SQL_SUCCESS);
  EXPECT_EQ(ReadFile(path), ReadFile(fixture));
  EXPECT_EQ(s.Query("SELECT A, B FROM Table1 ORDER BY A"),
            (Rows{{"a", "b"}, {"abcdefg", "hijklmnop"}}));
}

// The table's rules hold: Table1's primary key A (unique, never NULL), the
// Yes/No field I (never NULL, No unless given), the numbers' default 0,
// Table4's required data.
TEST_P(JetFiles, TheTablesRulesHold) {
  struct Case {
    std::string sql;
    std::string state;
  };
  const Case refused[] = {
      {"INSERT INTO Table1 (A, B) VALUES ('abcdefg', 'duplicate key')", "23000"},
      {"INSERT INTO Table1 (B) VALUES ('no key')", "23000"},
      {"UPDATE Table1 SET A = 'a' WHERE A = 'abcdefg'", "23000"},
      {"UPDATE Table1 SET A = NULL", "23000"},
      {"UPDATE Table1 SET I = NULL", "23000"},
      {"INSERT INTO Table4 (name, data) VALUES ('x', NULL)", "23000"},
  };
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
  for (const Case &c : refused) {
    Outcome o = s.Exec(c.sql);
    EXPECT_EQ(o.rc, SQL_ERROR) << c.sql;
    EXPECT_EQ(o.state, c.state) << c.sql << ": " << o.message;
    EXPECT_EQ(ReadFile(path), ReadFile(fixture)) << c.sql;
  }
  ASSERT_EQ(s.Exec("INSERT INTO Table1 (A) VALUES ('new')").rc, SQL_SUCCESS);
  EXPECT_EQ(s.Query("SELECT C, D, E, F, H, I FROM Table1 WHERE A = 'new'"),
            (Rows{{"0", "0", "0", "0", "0.0000", "0"}}));
  SQLSMALLINT nullable = -1;
  ASSERT_EQ(s.Exec("SELECT A, B, I FROM Table1").rc, SQL_SUCCESS);
  for (SQLUSMALLINT column : {1, 2, 3}) {
    SQLDescribeCol(s.stmt, column, nullptr, 0, nullptr, nullptr, nullptr, nullptr, &nullable);
    EXPECT_EQ(nullable, column == 2 ? SQL_NULLABLE : SQL_NO_NULLS) << "column " << column;
  }
  s.Disconnect();
  EXPECT_EQ(OutsideReadersDisagree(path, GetParam()), "");
}

TEST_P(JetFiles, DamagedAccessFileFailsToConnect) {
  const std::string bytes = ReadFile(fixture);
  const size_t page = bytes[0x14] == 0 ? 2048 : 4096;
  std::string cut = bytes.substr(0, bytes.size() - 100);
  std::string noCatalog = bytes;  // the system table's definition page
  for (size_t i = 2 * page; i < 3 * page; ++i) noCatalog[i] = '\xFF';
  // A field defined twice in Table1's definition: "B" renamed "A".
  const bool jet3 = bytes[0x14] == 0;
  const std::string fieldB = jet3 ? std::string(
                                        "\x01"
                                        "A\x01"
                                        "B",
                                        4)
                                  : std::string("\x02\0A\0\x02\0B\0", 8);
  std::string twice = bytes;
  size_t at = twice.find(fieldB);
  ASSERT_NE(at, std::string::npos);
  twice[at + fieldB.size() - (jet3 ? 1 : 2)] = 'A';
  for (const std::string &damaged : {cut, noCatalog, twice}) {
    WriteFile(path, damaged);
    OdbcSession s;
    Outcome o = s.ConnectTo(path);
    EXPECT_EQ(o.state, "08001");
    EXPECT_NE(o.message.find(path), std::string::npos) << o.message;
  }
}

// The database password is checked as Access checks it (exactly, letter
// case counting) before anything is read; a protected file is written in
// place and keeps its password.
TEST(ProtectedJetFile, OpensOnlyWithItsPasswordAndKeepsIt) {
  const std::string fixture = std::string(TALLIX_FIXTURES_DIR) + "/jet4-protected.mdb";
  ASSERT_TRUE(FileExists(fixture)) << "no fixture " << fixture;
  TempDir dir;
  const std::string path = dir.File("protected.mdb");
  WriteFile(path, ReadFile(fixture));
  const std::string connect = ConnectionStringFor(path);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "as made by Access" : "written by the driver");
    for (const char *refused :
         {"", ";PWD=", ";PWD=wrong", ";PWD=PASSWORD", ";PWD=passwor", ";PWD=password1"}) {
      OdbcSession s;
      Outcome o = s.Connect(connect + refused);
      EXPECT_EQ(o.rc, SQL_ERROR) << refused;
      EXPECT_EQ(o.state, "HY000") << refused;
      EXPECT_EQ(o.message, "[Tallix][mdb driver]Not a valid password.") << refused;
    }
    OdbcSession s;
    Outcome o = s.Connect(connect + ";PWD=password");
    ASSERT_EQ(o.rc, SQL_SUCCESS) << o.message;
    if (round == 0) {
      EXPECT_EQ(s.Query("SELECT Data FROM Table1 ORDER BY ID"),
                (Rows{{"One"}, {"Two"}, {"Three"}}));
      for (const char *write : {"INSERT INTO Table1 (Data) VALUES ('Four')",
                                "UPDATE Table1 SET Data = 'Zwei' WHERE Data = 'Two'",
                                "DELETE FROM Table1 WHERE Data = 'One'"}) {
        o = s.Exec(write);
        EXPECT_EQ(o.rc, SQL_SUCCESS) << write << ": " << o.message;
      }
    } else {
      EXPECT_EQ(s.Query("SELECT Data FROM Table1 ORDER BY ID"),
                (Rows{{"Zwei"}, {"Three"}, {"Four"}}));
    }
  }
  ExpectStillTheAccessFile(path, ReadFile(fixture));
  EXPECT_EQ(OutsideReadersDisagree(path, "jet4-protected.mdb", "password"), "");
  // A password given for a file without one is of no consequence.
  const std::string sample = dir.File("sample.mdb");
  WriteFile(sample, ReadFile(std::string(TALLIX_FIXTURES_DIR) + "/jet3-sample.mdb"));
  OdbcSession other;
  EXPECT_EQ(other.Connect(ConnectionStringFor(sample) + ";PWD=anything").rc, SQL_SUCCESS);
}

// SQLConnect passes its password argument on as the connection string's
// PWD, through the driver manager and a data source naming the protected
// file: refused in the same words as PWD, accepted only as it is. The
// password stays one value: what it holds never becomes another attribute
// (a second PWD or a DBQ naming a file without a password), and blanks and
// braces around it are part of it.
TEST(ProtectedJetFile, SqlConnectPasswordIsCheckedAsPwdIs) {
  TempDir dir;
  const std::string path = dir.File("protected.mdb");
  WriteFile(path, ReadFile(std::string(TALLIX_FIXTURES_DIR) + "/jet4-protected.mdb"));
  const std::string sample = dir.File("sample.mdb");
  WriteFile(sample, ReadFile(std::string(TALLIX_FIXTURES_DIR) + "/jet3-sample.mdb"));
  const std::string ini = dir.File("odbc.ini");
  WriteFile(ini, "[protected]\nDriver = Microsoft Access Driver (*.mdb)\nDBQ = " + path + "\n");
  ScopedEnv odbcIni("ODBCINI", ini);

  Outcome pwdRefusal;
  {
    OdbcSession s;
    pwdRefusal = s.Connect(ConnectionStringFor(path) + ";PWD=wrong");
    ASSERT_EQ(pwdRefusal.rc, SQL_ERROR);
    ASSERT_EQ(pwdRefusal.state, "HY000");
    ASSERT_EQ(pwdRefusal.message, "[Tallix][mdb driver]Not a valid password.");
  }
  // unixODBC puts its own tag before the driver's message when SQLConnect
  // fails (not when SQLDriverConnect does); the driver's words follow it.
  auto sqlConnect = [](OdbcSession &s, const char *password) {
    SQLRETURN rc = SQLConnect(s.dbc, (SQLCHAR *)"protected", SQL_NTS, (SQLCHAR *)"Admin", SQL_NTS,
                              (SQLCHAR *)password, password ? SQL_NTS : 0);
    if (SQL_SUCCEEDED(rc)) return Outcome{rc, "", ""};
    Outcome o = Diagnose(SQL_HANDLE_DBC, s.dbc, rc);
    const std::string managerTag = "[unixODBC]";
    if (o.message.rfind(managerTag, 0) == 0) o.message.erase(0, managerTag.size());
    return o;
  };
  const std::string refused[] = {"",
                                 "wrong",
                                 "PASSWORD",
                                 "passwor",
                                 "password1",
                                 "wrong;PWD=password",
                                 "wrong;DBQ=" + sample,
                                 " password",
                                 "password ",
                                 "{password}",
                                 "password}"};
  {
    OdbcSession s;
    Outcome o = sqlConnect(s, nullptr);
    EXPECT_EQ(o.rc, SQL_ERROR) << "no password";
    EXPECT_EQ(o.state, pwdRefusal.state) << "no password";
    EXPECT_EQ(o.message, pwdRefusal.message) << "no password";
  }
  for (const std::string &password : refused) {
    OdbcSession s;
    Outcome o = sqlConnect(s, password.c_str());
    EXPECT_EQ(o.rc, SQL_ERROR) << "'" << password << "'";
    EXPECT_EQ(o.state, pwdRefusal.state) << "'" << password << "'";
    EXPECT_EQ(o.message, pwdRefusal.message) << "'" << password << "'";
  }
  OdbcSession s;
  Outcome o = sqlConnect(s, "password");
  ASSERT_EQ(o.rc, SQL_SUCCESS) << o.state << " " << o.message;
  ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, s.dbc, &s.stmt), SQL_SUCCESS);
  EXPECT_EQ(s.Query("SELECT Data FROM Table1 ORDER BY ID"), (Rows{{"One"}, {"Two"}, {"Three"}}));
}

// Jet 4 keeps text in Unicode; the driver keeps Windows-1252. A file
// holding a character Windows-1252 has no place for (here a Cyrillic letter
// in Table1.B) is read with '?' for it, as the program's code page shows
// it; a write that would put the '?' back into the file is refused, the
// file unchanged, while the field itself may be replaced and other rows
// written.
TEST(JetFileText, BeyondWindows1252IsReadButNeverWrittenAway) {
  TempDir dir;
  const std::string path = dir.File("unicode.mdb");
  std::string bytes = ReadFile(std::string(TALLIX_FIXTURES_DIR) + "/jet4-sample.mdb");
  const std::string stored("h\0i\0j\0k\0l\0m\0n\0o\0p\0", 18);  // "hijklmnop", UTF-16
  const size_t at = bytes.find(stored);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 2, "\x16\x04", 2);  // U+0416 for the "h"
  WriteFile(path, bytes);
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
  EXPECT_EQ(s.Query("SELECT B FROM Table1 WHERE A = 'abcdefg'"), Rows{{Cell("?ijklmnop")}});
  Outcome o = s.Exec("UPDATE Table1 SET C = 9 WHERE A = 'abcdefg'");
  EXPECT_EQ(o.rc, SQL_ERROR);
  EXPECT_EQ(o.state, "HY000");
  EXPECT_NE(o.message.find("'B'"), std::string::npos) << o.message;
  EXPECT_EQ(ReadFile(path), bytes);
  for (const char *write : {"UPDATE Table1 SET C = 9 WHERE A = 'a'",
                            "INSERT INTO Table3 (a, b) VALUES (1, 'x')",
                            "UPDATE Table1 SET B = 'plain' WHERE A = 'abcdefg'"}) {
    o = s.Exec(write);
    EXPECT_EQ(o.rc, SQL_SUCCESS) << write << ": " << o.message;
  }
  EXPECT_EQ(s.Query("SELECT B, C FROM Table1 ORDER BY A"), (Rows{{"b", "9"}, {"plain", "2"}}));
}

// The Jet 4 sample with Table1.B made a Memo field whose value in the row
// "abcdefg" is `chars` letters (a, b, ... z, a, ...) of UTF-16 text, kept as
// Access keeps a long memo: on pages added at the end, one row each, every
// row naming the next.
std::string SampleWithLongMemo(size_t chars) {
  std::string bytes = ReadFile(std::string(TALLIX_FIXTURES_DIR) + "/jet4-sample.mdb");
  const size_t kPage = 4096, kTypeOfB = 0x18070;  // B's entry in Table1's definition
  EXPECT_EQ(bytes[kTypeOfB], '\x0A') << "B is no longer where it was";
  bytes[kTypeOfB] = '\x0C';  // Memo instead of Text
  const size_t at = bytes.find(std::string("h\0i\0j\0k\0l\0m\0n\0o\0p\0", 18));
  EXPECT_NE(at, std::string::npos);
  auto put32 = [](std::string &to, size_t where, size_t value) {
    for (int i = 0; i < 4; ++i) to[where + (size_t)i] = (char)(value >> (8 * i));
  };
  const size_t first = bytes.size() / kPage, perPage = (kPage - 20) / 2;
  const size_t pages = (chars + perPage - 1) / perPage;
  put32(bytes, at, chars * 2);       // its length, on pages of its own
  put32(bytes, at + 4, first << 8);  // page and row where it starts
  put32(bytes, at + 8, 0);
  for (size_t k = 0, done = 0; k < pages; ++k) {
    const size_t n = std::min(perPage, chars - done), start = kPage - 4 - 2 * n;
    std::string page(kPage, '\0');
    page[0] = page[1] = 1;  // a long-value page with one row, from start to the end
    page.replace(4, 4, "LVAL");
    page[12] = 1;
    page[14] = (char)(start & 0xFF);
    page[15] = (char)(start >> 8);
    put32(page, start, k + 1 < pages ? (first + k + 1) << 8 : 0);
    for (size_t i = 0; i < n; ++i) page[start + 4 + 2 * i] = (char)('a' + (done + i) % 26);
    done += n;
    bytes += page;
  }
  return bytes;
}

// A memo is read where it lies, whatever its length: a value of a chain of
// long-value pages comes back whole, also beyond a mebibyte.
TEST(JetFileMemo, IsReadWholeWhateverItsLength) {
  TempDir dir;
  const std::string path = dir.File("memo.mdb");
  for (size_t chars : {(size_t)1 << 20, ((size_t)1 << 20) + 1, (size_t)3 << 20}) {
    SCOPED_TRACE(chars);
    WriteFile(path, SampleWithLongMemo(chars));
    OdbcSession s;
    Outcome o = s.ConnectTo(path);
    ASSERT_EQ(o.rc, SQL_SUCCESS) << o.message;
    std::string expected(chars, ' ');
    for (size_t i = 0; i < chars; ++i) expected[i] = (char)('a' + i % 26);
    EXPECT_TRUE(s.Query("SELECT B FROM Table1 WHERE A = 'abcdefg'") == Rows{{Cell(expected)}});
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JetFiles,
                         ::testing::Values("jet3-sample.mdb", "jet4-sample.mdb"),
                         [](const auto &info) { return std::string(info.param).substr(0, 4); });

// The driver's module alone reads Access files: nothing beside it (no
// helper program) and nothing left beside the file or in TMPDIR.
TEST(JetReader, NeedsNothingBesideTheDriverModule) {
  TempDir dir;
  const std::string module = dir.File("libtallixodbc.so");
  WriteFile(module, ReadFile(TALLIX_DRIVER_MODULE));
  const std::string data = dir.File("data"), temp = dir.File("tmp");
  ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(temp.c_str(), 0755), 0);
  ScopedEnv tmpdir("TMPDIR", temp);
  const std::string path = data + "/sample.mdb";
  const std::string bytes = ReadFile(std::string(TALLIX_FIXTURES_DIR) + "/jet3-sample.mdb");
  WriteFile(path, bytes);
  {
    OdbcSession s;
    Outcome o = s.Connect("DBQ=" + path + ";DRIVER={" + module + "}");
    ASSERT_EQ(o.rc, SQL_SUCCESS) << o.message;
    EXPECT_EQ(s.Query("SELECT COUNT(*) FROM Table1"), Rows{{Cell("2")}});
  }
  EXPECT_EQ(FolderNames(data), std::vector<std::string>{"sample.mdb"});
  EXPECT_EQ(FolderNames(temp), std::vector<std::string>{});
  EXPECT_EQ(ReadFile(path), bytes);
}

}  // namespace
