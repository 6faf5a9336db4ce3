// A database file of the driver's own stays the user's whole library: once
// a statement is committed the file alone holds it (users copy and mail
// the file by itself), a journal left by a program that died goes back
// only into the file it was written for, and a connection never writes
// into a file that another program replaced at its path.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "odbc_session.h"

namespace {

class WholeFile : public SnippetFileTest {
 protected:
  void Insert(OdbcSession &s, const std::string &subject) {
    Outcome o = s.Exec("INSERT INTO Table1 (subject) VALUES ('" + subject + "')");
    ASSERT_EQ(o.rc, SQL_SUCCESS) << o.message;
  }
  // The file's rows by subject, as SQLite alone finds them in a copy of the
  // file taken by itself.
  Rows SubjectsOfACopy() {
    const std::string copy = dir.File("copy.mdb");
    WriteFile(copy, ReadFile(path));
    return SqliteQuery(copy, "SELECT COUNT(*), MIN(subject), MAX(subject) FROM Table1");
  }
};

// Copied while connections still have it open, or after they closed in
// either order, the file alone holds every row a statement committed.
TEST_F(WholeFile, HoldsEveryCommittedRowByItself) {
  const struct {
    const char *name;
    bool readerOpen, readerClosesLast, copyWhileOpen;
  } cases[] = {
      {"copied while the writer is connected", false, false, true},
      {"copied while a reader is connected too", true, false, true},
      {"the writer closes last", true, false, false},
      {"a reader closes last", true, true, false},
  };
  int round = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto reader = std::make_unique<OdbcSession>();
    if (c.readerOpen) {
      ASSERT_EQ(reader->ConnectTo(path).rc, SQL_SUCCESS);
    }
    auto writer = std::make_unique<OdbcSession>();
    ASSERT_EQ(writer->ConnectTo(path).rc, SQL_SUCCESS);
    const int rows = 100;
    for (int i = 0; i < rows; ++i) {
      Insert(*writer, "round " + std::to_string(round) + " row " + std::to_string(1000 + i));
      if (c.readerOpen && i % 50 == 0) reader->Query("SELECT COUNT(*) FROM Table1");
    }
    ++round;
    if (!c.copyWhileOpen) {
      (c.readerClosesLast ? writer : reader).reset();
      (c.readerClosesLast ? reader : writer).reset();
    }
    const Rows copied = SubjectsOfACopy();
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0][0], Cell(std::to_string(rows * round)));
    EXPECT_FALSE(FileExists(path + "-wal"));
  }
}

// Leaves a journal beside path as the driver's writer does when it dies in
// the middle of a transaction: once the transaction outgrows SQLite's
// cache, the journal is written and then pages of the file itself, before
// the commit, which never comes.
void DieWhileWriting(const std::string &path) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OdbcSession s;
    if (s.ConnectTo(path).rc != SQL_SUCCESS) _exit(2);
    SQLSetConnectAttr(s.dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0);
    const std::string body(60000, 'x');
    for (int i = 0; i < 100; ++i)
      if (s.Exec("INSERT INTO Table1 (subject, msgcode) VALUES ('dead', '" + body + "')").rc !=
          SQL_SUCCESS)
        _exit(3);
    _exit(0);  // no commit, no rollback, no disconnect
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_TRUE(FileExists(path + "-journal")) << "the dead writer left no journal";
}

// The journal a dead writer left goes back into its own file, or into an
// exact copy of it as it was when the transaction began (which it leaves
// as it is); another file put at the path meanwhile is left as it is, the
// journal set aside beside it and the connection says so (01000).
TEST_F(WholeFile, AJournalLeftByACrashGoesOnlyIntoItsOwnFile) {
  const struct {
    const char *name;
    bool replaced, backup;
  } cases[] = {
      {"the same file", false, false},
      {"a backup of the file as it was before", true, true},
      {"another file put at the path", true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir here;
    const std::string file = here.File("snips.mdb");
    MakeSnippetDatabase(file);
    {
      OdbcSession s;
      ASSERT_EQ(s.ConnectTo(file).rc, SQL_SUCCESS);
      for (int i = 0; i < 20; ++i) Insert(s, "kept " + std::to_string(i));
    }
    const std::string before = ReadFile(file);
    const std::string other = here.File("other.mdb");
    MakeSnippetDatabase(other);
    {
      OdbcSession s;
      ASSERT_EQ(s.ConnectTo(other).rc, SQL_SUCCESS);
      Insert(s, "other");
    }
    DieWhileWriting(file);
    if (c.replaced) {
      if (c.backup) WriteFile(other, before);
      ASSERT_EQ(rename(other.c_str(), file.c_str()), 0);
    }
    OdbcSession s;
    Outcome o = s.ConnectTo(file);
    const bool foreign = c.replaced && !c.backup;
    EXPECT_EQ(o.rc, foreign ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS) << o.message;
    if (foreign) {
      EXPECT_EQ(o.state, "01000");
      EXPECT_NE(o.message.find("set aside as '" + file + "-journal-not-its-own-"),
                std::string::npos)
          << o.message;
    }
    EXPECT_EQ(s.Query("SELECT COUNT(*) FROM Table1"), Rows{{Cell(foreign ? "1" : "20")}});
    s.Disconnect();
    EXPECT_EQ(SqliteQuery(file, "PRAGMA integrity_check"), Rows{{Cell("ok")}});
    EXPECT_FALSE(FileExists(file + "-journal"));
    size_t setAside = 0;
    for (const std::string &name : FolderNames(here.path))
      if (name.find("-journal-not-its-own-") != std::string::npos) ++setAside;
    EXPECT_EQ(setAside, foreign ? 1u : 0u);
  }
}

// A file replaced at its path while a connection has it open (a restore,
// a sync tool, another program's save): the connection's next statement
// works on the file now there, and nothing goes into the one replaced;
// with a transaction of its own open it fails instead, as it does when
// nothing is at the path any more.
TEST_F(WholeFile, AReplacedFileIsNeverWrittenInto) {
  const std::string replacement = dir.File("replacement.mdb");
  const std::string old = dir.File("old.mdb");
  MakeSnippetDatabase(replacement);
  OdbcSession s;
  ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
  Insert(s, "before");
  ASSERT_EQ(link(path.c_str(), old.c_str()), 0);  // the old file stays reachable
  ASSERT_EQ(rename(replacement.c_str(), path.c_str()), 0);
  Insert(s, "after");
  EXPECT_EQ(SqliteQuery(path, "SELECT subject FROM Table1"), Rows{{Cell("after")}});
  EXPECT_EQ(SqliteQuery(old, "SELECT subject FROM Table1"), Rows{{Cell("before")}});

  // A transaction of the connection's own spans the replacement.
  ASSERT_EQ(SQLSetConnectAttr(s.dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0),
            SQL_SUCCESS);
  Insert(s, "in a transaction");
  MakeSnippetDatabase(replacement);
  ASSERT_EQ(rename(replacement.c_str(), path.c_str()), 0);
  Outcome o = s.Exec("INSERT INTO Table1 (subject) VALUES ('lost')");
  EXPECT_EQ(o.state, "HY000");
  EXPECT_NE(o.message.find("was replaced by another program"), std::string::npos) << o.message;
  ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, s.dbc, SQL_ROLLBACK), SQL_SUCCESS);
  ASSERT_EQ(SQLSetConnectAttr(s.dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0),
            SQL_SUCCESS);

  // Nothing at the path.
  ASSERT_EQ(unlink(path.c_str()), 0);
  o = s.Exec("INSERT INTO Table1 (subject) VALUES ('nowhere')");
  EXPECT_EQ(o.state, "HY000");
  EXPECT_NE(o.message.find("removed or renamed"), std::string::npos) << o.message;
}

}  // namespace
