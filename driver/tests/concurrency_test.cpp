// Connections and processes writing one file at the same time: a writer
// that waits too long for another's transaction gives up with HYT00 and
// harms nothing; several writer processes and a reader lose, duplicate and
// damage nothing. Children are forked before the parent opens the file, so
// that none inherits an open connection.
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "odbc_session.h"

namespace {

// One line of text over a pipe: a child's report, or the parent's go-ahead.
void SendLine(int fd, const std::string &text) {
  const std::string line = text + "\n";
  ssize_t written = write(fd, line.data(), line.size());
  (void)written;
}

std::string ReceiveLine(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

// What a statement ended with, as a child reports it: "OK" or the SQLSTATE.
std::string Ending(const Outcome &o) {
  return o.rc == SQL_SUCCESS ? "OK" : o.state.empty() ? "rc " + std::to_string(o.rc) : o.state;
}

// SELECT COUNT(*) FROM Table1 without the test's expectations, for a child.
bool CountRows(OdbcSession &s, long long &count) {
  if (s.Exec("SELECT COUNT(*) FROM Table1").rc != SQL_SUCCESS) return false;
  char text[32] = {0};
  SQLLEN indicator = 0;
  if (SQLFetch(s.stmt) != SQL_SUCCESS ||
      SQLGetData(s.stmt, 1, SQL_C_CHAR, text, sizeof text, &indicator) != SQL_SUCCESS)
    return false;
  count = std::atoll(text);
  return true;
}

class Concurrency : public SnippetFileTest {
 protected:
  // The file as SQLite itself finds it once every connection is gone.
  void ExpectIntact() {
    EXPECT_EQ(SqliteQuery(path, "PRAGMA integrity_check"), Rows{{Cell("ok")}});
  }
};

// A transaction held open by one connection (manual commit) makes another
// connection's write wait, in the same process as in another one, and then
// fail with HYT00 instead of hanging; the waiting writes leave nothing, the
// holder's transaction commits as it was, both waiters write afterwards and
// the file is sound.
TEST_F(Concurrency, WriterWaitingOnAHeldTransactionFailsWithHyt00) {
  int go[2], report[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(report), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(go[1]);
    close(report[0]);
    {
      OdbcSession s;
      Outcome o = s.ConnectTo(path);
      if (o.rc != SQL_SUCCESS) {
        SendLine(report[1], "connect " + Ending(o));
        _exit(1);
      }
      for (const char *subject : {"other process, waited", "other process, after"}) {
        ReceiveLine(go[0]);
        SendLine(report[1], Ending(s.Exec(std::string("INSERT INTO Table1 (subject) VALUES ('") +
                                          subject + "')")));
      }
    }
    _exit(0);
  }
  close(go[0]);
  close(report[1]);
  {
    OdbcSession holder, waiter;
    ASSERT_EQ(holder.ConnectTo(path).rc, SQL_SUCCESS);
    ASSERT_EQ(SQLSetConnectAttr(holder.dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0),
              SQL_SUCCESS);
    ASSERT_EQ(holder.Exec("INSERT INTO Table1 (subject) VALUES ('held')").rc, SQL_SUCCESS);
    ASSERT_EQ(waiter.ConnectTo(path).rc, SQL_SUCCESS);

    // Both waiters at once: the child in its process, the waiter here.
    SendLine(go[1], "write");
    Outcome o = waiter.Exec("INSERT INTO Table1 (subject) VALUES ('same process, waited')");
    EXPECT_EQ(o.rc, SQL_ERROR);
    EXPECT_EQ(o.state, "HYT00") << o.message;
    EXPECT_NE(o.message.find("in use by another process"), std::string::npos) << o.message;
    EXPECT_EQ(ReceiveLine(report[0]), "HYT00");
    // Readers do not wait: the waiter reads what was committed, the holder
    // its own row.
    EXPECT_EQ(waiter.Query("SELECT COUNT(*) FROM Table1"), Rows{{Cell("0")}});
    EXPECT_EQ(holder.Query("SELECT subject FROM Table1"), Rows{{Cell("held")}});

    ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, holder.dbc, SQL_COMMIT), SQL_SUCCESS);
    o = waiter.Exec("INSERT INTO Table1 (subject) VALUES ('same process, after')");
    EXPECT_EQ(o.rc, SQL_SUCCESS) << o.state << " " << o.message;
    SendLine(go[1], "write");
    EXPECT_EQ(ReceiveLine(report[0]), "OK");
  }
  close(go[1]);
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ExpectIntact();
  EXPECT_EQ(SqliteQuery(path, "SELECT subject FROM Table1 ORDER BY subject"),
            (Rows{{"held"}, {"other process, after"}, {"same process, after"}}));
}

// Four writer processes insert rows of their own while a fifth process
// counts them. Every row a writer was told was written is in the file once,
// no other row is, the reader's count never went back, and the file is
// sound.
TEST_F(Concurrency, FourWriterProcessesAndAReaderLoseNothing) {
  const int kWriters = 4, kRows = 40;
  int start[2], stop[2];
  ASSERT_EQ(pipe(start), 0);
  ASSERT_EQ(pipe(stop), 0);
  auto told = [&](int writer) { return dir.File("told-" + std::to_string(writer)); };
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(start[1]);
      close(stop[0]);
      close(stop[1]);
      int failures = 0;
      {
        OdbcSession s;
        if (s.ConnectTo(path).rc != SQL_SUCCESS) _exit(2);
        ReceiveLine(start[0]);  // all start together once the parent lets go
        FILE *out = fopen(told(w).c_str(), "w");
        if (!out) _exit(2);
        for (int i = 0; i < kRows; ++i) {
          const std::string subject = "writer " + std::to_string(w) + " row " + std::to_string(i);
          Outcome o = s.Exec("INSERT INTO Table1 (subject) VALUES ('" + subject + "')");
          if (o.rc == SQL_SUCCESS)
            fprintf(out, "%s\n", subject.c_str());
          else
            fprintf(out, "! %s %s\n", o.state.c_str(), subject.c_str()), ++failures;
        }
        fclose(out);
      }
      _exit(failures ? 1 : 0);
    }
    writers.push_back(child);
  }
  pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    close(start[1]);
    close(stop[1]);
    int result = 0;
    {
      OdbcSession s;
      if (s.ConnectTo(path).rc != SQL_SUCCESS) _exit(2);
      ReceiveLine(start[0]);
      long long last = 0;
      for (bool stopped = false; !stopped;) {
        struct pollfd p = {stop[0], POLLIN, 0};
        stopped = poll(&p, 1, 0) == 1;  // the parent closed its end: one last count
        long long count = -1;
        if (!CountRows(s, count))
          result = 3;
        else if (count < last)
          result = 4;
        last = count;
      }
    }
    _exit(result);
  }
  close(start[0]);
  close(stop[0]);
  close(start[1]);  // go
  for (pid_t child : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer exit " << status;
  }
  close(stop[1]);
  int status = 0;
  ASSERT_EQ(waitpid(reader, &status, 0), reader);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "reader exit " << status;

  Rows written;
  for (int w = 0; w < kWriters; ++w) {
    std::string text = ReadFile(told(w));
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      std::string line = text.substr(at, end - at);
      EXPECT_NE(line[0], '!') << line;  // a write that failed
      if (line[0] != '!') written.push_back({Cell(line)});
    }
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written.size(), (size_t)(kWriters * kRows));
  EXPECT_EQ(SqliteQuery(path, "SELECT subject FROM Table1 ORDER BY subject"), written);
  ExpectIntact();
}

}  // namespace
