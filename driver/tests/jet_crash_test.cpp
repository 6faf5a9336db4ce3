// Genuine Access files (Jet 4 and Jet 3) written through ODBC by processes
// that die at random moments, run out of file size or share the file with
// another process: every change the driver acknowledged is kept, nothing of
// a transaction is half there, the file stays one that other readers read
// as the driver does and the consistency checker finds whole.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <random>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "odbc_session.h"
#include "outside_readers.h"

namespace {

// --- Messages between the test and its child processes: a length, then
// the bytes. ---

bool SendMessage(int fd, const std::string &text) {
  const uint32_t size = (uint32_t)text.size();
  std::string out(reinterpret_cast<const char *>(&size), sizeof size);
  out += text;
  for (size_t done = 0; done < out.size();) {
    const ssize_t n = write(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

// Reads exactly size bytes, waiting at most timeoutMs for each piece.
bool ReadExactly(int fd, char *data, size_t size, int timeoutMs) {
  while (size > 0) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    const ssize_t n = read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n, size -= (size_t)n;
  }
  return true;
}

// False when the pipe closed, or nothing came within timeoutMs.
bool ReceiveMessage(int fd, std::string &text, int timeoutMs = 60000) {
  uint32_t size = 0;
  if (!ReadExactly(fd, reinterpret_cast<char *>(&size), sizeof size, timeoutMs)) return false;
  text.assign(size, '\0');
  return ReadExactly(fd, text.data(), size, timeoutMs);
}

// A child process with a pipe each way; the child runs body and ends.
struct Child {
  pid_t pid = -1;
  int toChild = -1, fromChild = -1;
};

Child StartChild(const std::function<void(int in, int out)> &body) {
  int down[2], up[2];
  if (pipe(down) != 0 || pipe(up) != 0) return {};
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(down[1]);
    close(up[0]);
    body(down[0], up[1]);
    _exit(0);
  }
  close(down[0]);
  close(up[1]);
  return {pid, down[1], up[0]};
}

// Waits for the child; its wait status.
int EndChild(Child &c) {
  if (c.toChild >= 0) close(c.toChild);
  if (c.fromChild >= 0) close(c.fromChild);
  c.toChild = c.fromChild = -1;
  int status = 0;
  if (c.pid > 0) waitpid(c.pid, &status, 0);
  c.pid = -1;
  return status;
}

std::string Describe(const Outcome &o) {
  return std::to_string(o.rc) + " " + o.state + " " + o.message;
}

std::string CopyFixture(const TempDir &dir, const std::string &fixture) {
  const std::string from = std::string(TALLIX_FIXTURES_DIR) + "/" + fixture;
  EXPECT_TRUE(FileExists(from)) << "no fixture " << from;
  const std::string path = dir.File("shared.mdb");
  WriteFile(path, ReadFile(from));
  return path;
}

// The table the Jet 4 cases add for memos (a Jet 3 file takes no new table).
const char kCreateNotes[] = "CREATE TABLE Notes (k LONG PRIMARY KEY, tag TEXT(50), body MEMO)";

// --- What the writers write: a stream of units (one statement in
// autocommit, or a manual-commit transaction of a few), made from a seed and
// the tables as they are, so that the test makes the same stream again. ---

// Table1 (primary key A, an index on B) and Notes, by their first field.
struct Tables {
  std::map<std::string, Row> table1, notes;
  bool operator==(const Tables &o) const { return table1 == o.table1 && notes == o.notes; }
};

struct Unit {
  std::vector<std::string> statements;
  bool transaction = false;
};

struct Writes {
  Tables tables;
  bool memos = false;  // the file has Notes (Jet 4)
  std::mt19937 random;
  uint32_t serial = 0;
};

// Text of size characters; accented only when asked (the driver forms no
// Jet 4 index key of an accented letter, and refuses such text in an
// indexed field).
std::string RandomText(std::mt19937 &random, size_t size, bool accented = true) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJ_\xB4\xE9";
  const size_t letters = sizeof kLetters - (accented ? 1 : 3);
  std::string text;
  for (size_t i = 0; i < size; ++i) text += kLetters[random() % letters];
  return text;
}

// Memo sizes around the inline limit, one page and several pages.
const size_t kMemoSizes[] = {1, 40, 63, 64, 65, 300, 1000, 2000, 3900, 4100, 9000, 20000};

std::string PickKey(std::mt19937 &random, const std::map<std::string, Row> &rows) {
  auto it = rows.begin();
  std::advance(it, (long)(random() % rows.size()));
  return it->first;
}

// One statement, applied to w.tables as the driver must apply it.
std::string NextStatement(Writes &w) {
  std::mt19937 &r = w.random;
  Tables &t = w.tables;
  int kind = (int)(r() % (w.memos ? 100 : 70));
  if ((kind >= 40 && kind < 65 && t.table1.empty()) || (kind >= 80 && t.notes.empty()))
    kind = kind < 70 ? 0 : 70;
  const std::string e = std::to_string((int)(r() % 200000) - 100000);
  if (kind < 40) {  // a new row; keys of varied length and order split the indexes
    const std::string a = std::string(1, "pqrs"[r() % 4]) + std::to_string(r() % 100000) + "x" +
                          std::to_string(w.serial++) + std::string(r() % 12, 'z');
    const std::string b = RandomText(r, 20 + r() % 81, !w.memos);
    t.table1[a] = {a, b, e};
    return "INSERT INTO Table1 (A, B, E, I) VALUES ('" + a + "', '" + b + "', " + e + ", 0)";
  }
  if (kind < 55) {  // a row growing or shrinking
    const std::string a = PickKey(r, t.table1);
    const std::string b = RandomText(r, 1 + r() % 100, !w.memos);
    t.table1[a] = {a, b, e};
    return "UPDATE Table1 SET B = '" + b + "', E = " + e + " WHERE A = '" + a + "'";
  }
  if (kind < 65) {
    const std::string a = PickKey(r, t.table1);
    t.table1.erase(a);
    return "DELETE FROM Table1 WHERE A = '" + a + "'";
  }
  if (kind < 70) {  // many rows in one statement
    const char first = "pqrs"[r() % 4];
    for (auto &[a, row] : t.table1)
      if (a[0] == first) row[2] = std::to_string(std::stol(*row[2]) + 1);
    return std::string("UPDATE Table1 SET E = E + 1 WHERE A LIKE '") + first + "%'";
  }
  const std::string body = RandomText(r, kMemoSizes[r() % std::size(kMemoSizes)]);
  const std::string tag = RandomText(r, 1 + r() % 49);  // mdb-export shows "" as NULL
  if (kind < 80) {
    const std::string k = std::to_string(w.serial++);
    t.notes[k] = {k, tag, body};
    return "INSERT INTO Notes (k, tag, body) VALUES (" + k + ", '" + tag + "', '" + body + "')";
  }
  const std::string k = PickKey(r, t.notes);
  if (kind < 93) {
    t.notes[k] = {k, tag, body};
    return "UPDATE Notes SET tag = '" + tag + "', body = '" + body + "' WHERE k = " + k;
  }
  t.notes.erase(k);
  return "DELETE FROM Notes WHERE k = " + k;
}

Unit NextUnit(Writes &w) {
  Unit u;
  u.transaction = w.random() % 10 < 3;
  const int count = u.transaction ? 2 + (int)(w.random() % 3) : 1;
  for (int i = 0; i < count; ++i) u.statements.push_back(NextStatement(w));
  return u;
}

// The tables as a fresh connection reads them.
Tables ReadTables(OdbcSession &s, bool memos) {
  Tables t;
  for (Row &row : s.Query("SELECT A, B, E FROM Table1")) t.table1[row[0].value_or("")] = row;
  if (memos)
    for (Row &row : s.Query("SELECT k, tag, body FROM Notes")) t.notes[row[0].value_or("")] = row;
  return t;
}

// The rows that differ, briefly.
std::string Difference(const Tables &found, const Tables &expected) {
  std::string out;
  auto compare = [&out](const char *name, const std::map<std::string, Row> &f,
                        const std::map<std::string, Row> &e) {
    for (const auto &[key, row] : e) {
      auto it = f.find(key);
      if (it == f.end())
        out += std::string(" ") + name + " lacks " + key + ";";
      else if (it->second != row)
        out += std::string(" ") + name + " differs at " + key + ";";
    }
    for (const auto &[key, row] : f)
      if (!e.count(key)) out += std::string(" ") + name + " has " + key + " too;";
  };
  compare("Table1", found.table1, expected.table1);
  compare("Notes", found.notes, expected.notes);
  return out.size() > 600 ? out.substr(0, 600) + "..." : out;
}

// The child writer: runs the units one after the other, and reports each
// once the driver acknowledged it (SQLExecDirect, or the transaction's
// SQLEndTran, returned success), until killed.
void RunWriter(const std::string &path, Writes w, int out) {
  OdbcSession s;
  Outcome o = s.ConnectTo(path);
  if (!SQL_SUCCEEDED(o.rc)) {
    SendMessage(out, "E connect: " + Describe(o));
    return;
  }
  for (int unit = 0;; ++unit) {
    const Unit u = NextUnit(w);
    if (u.transaction)
      SQLSetConnectAttr(s.dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0);
    for (const std::string &sql : u.statements) {
      o = s.Exec(sql);
      if (o.rc != SQL_SUCCESS && o.rc != SQL_NO_DATA) {  // no data: no row matched
        SendMessage(
            out, "E unit " + std::to_string(unit) + ": " + sql.substr(0, 200) + ": " + Describe(o));
        return;
      }
    }
    if (u.transaction) {
      const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, s.dbc, SQL_COMMIT);
      if (rc != SQL_SUCCESS) {
        SendMessage(out, "E commit of unit " + std::to_string(unit) + ": " +
                             Describe(Diagnose(SQL_HANDLE_DBC, s.dbc, rc)));
        return;
      }
      SQLSetConnectAttr(s.dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
    }
    SendMessage(out, "A");
  }
}

// Waits for an event of the inotify descriptor (made by the caller, with
// its watch) about the file named name in the watched folder; false after
// timeoutMs.
bool WaitForEvent(int inotify, const std::string &name, int timeoutMs) {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    pollfd p = {inotify, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    const ssize_t n = read(inotify, buffer, sizeof buffer);
    if (n <= 0) continue;
    for (char *at = buffer; at < buffer + n;) {
      const inotify_event *e = reinterpret_cast<inotify_event *>(at);
      if (e->len > 0 && name == e->name) return true;
      at += sizeof(inotify_event) + e->len;
    }
  }
}

// Drops the events seen so far.
void DrainEvents(int inotify) {
  char buffer[4096];
  while (read(inotify, buffer, sizeof buffer) > 0) {
  }
}

// When a writer is killed: soon after it started (perhaps before it
// connected); once it had `units` units acknowledged; or then, inside the
// next commit (after its journal was created).
enum class KillAt { Start, AfterUnits, InCommit };
struct Kill {
  KillAt at;
  int units;      // acknowledged units first (AfterUnits, InCommit)
  int maxMicros;  // then a random delay below this
};

struct CrashCase {
  const char *fixture;
  bool memos;
  unsigned seed;
  std::vector<Kill> kills;  // one writer after the other on the same file
};

// How test listings name a case.
void PrintTo(const CrashCase &c, std::ostream *out) { *out << c.fixture << " seed " << c.seed; }

class KilledWriter : public ::testing::TestWithParam<CrashCase> {};

// A writer killed at random moments, one after the other on one copy of
// the fixture: after each, a fresh connection plays the journal back and
// finds every acknowledged unit and the unit in flight wholly there or
// wholly absent; the readers and the checker agree with the driver.
TEST_P(KilledWriter, LosesNoAcknowledgedChangeAndLeavesAWholeFile) {
  const CrashCase &c = GetParam();
  const char *seedText = std::getenv("TALLIX_JET_CRASH_SEED");
  const unsigned seed = seedText ? (unsigned)std::strtoul(seedText, nullptr, 10) : c.seed;
  SCOPED_TRACE("seed " + std::to_string(seed) + " (TALLIX_JET_CRASH_SEED repeats it)");
  TempDir dir;
  const std::string path = CopyFixture(dir, c.fixture);
  const std::string journal = path + "-jetjournal";
  Tables tables;
  {
    OdbcSession s;
    ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
    if (c.memos) {
      ASSERT_EQ(s.Exec(kCreateNotes).rc, SQL_SUCCESS);
    }
    tables = ReadTables(s, c.memos);
  }
  const int inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(inotify, 0);
  ASSERT_GE(inotify_add_watch(inotify, dir.path.c_str(), IN_CREATE), 0);
  std::mt19937 delays(seed);
  int acknowledged = 0, journalsLeft = 0;
  for (size_t round = 0; round < c.kills.size(); ++round) {
    const Kill &plan = c.kills[round];
    SCOPED_TRACE("writer " + std::to_string(round));
    Writes start{tables, c.memos, std::mt19937(seed * 1000 + (unsigned)round),
                 (uint32_t)round * 100000};
    Child child = StartChild([&](int, int out) { RunWriter(path, start, out); });
    ASSERT_GT(child.pid, 0);
    int units = 0;
    std::string message, failure;
    auto readReports = [&](int until) {
      while (units < until && failure.empty() && ReceiveMessage(child.fromChild, message))
        message == "A" ? (void)++units : (void)(failure = message);
    };
    if (plan.at != KillAt::Start) readReports(plan.units);
    if (plan.at == KillAt::InCommit) {
      DrainEvents(inotify);
      EXPECT_TRUE(WaitForEvent(inotify, "shared.mdb-jetjournal", 60000))
          << "the writer committed nothing";
    }
    if (plan.maxMicros > 0) usleep((useconds_t)(delays() % (unsigned)plan.maxMicros));
    kill(child.pid, SIGKILL);
    int status = 0;
    waitpid(child.pid, &status, 0);
    child.pid = -1;
    readReports(1 << 30);  // the reports it sent before it died
    EndChild(child);
    ASSERT_EQ(failure, "");
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";
    acknowledged += units;
    const bool journalLeft = FileExists(journal);
    journalsLeft += journalLeft;

    // What it must have left: the acknowledged units, and the one in
    // flight wholly or not at all.
    Writes again = start;
    for (int i = 0; i < units; ++i) NextUnit(again);
    const Tables without = again.tables;
    NextUnit(again);
    const Tables with = again.tables;
    OdbcSession s;
    Outcome o = s.ConnectTo(path);
    ASSERT_EQ(o.rc, SQL_SUCCESS) << Describe(o);
    tables = ReadTables(s, c.memos);
    s.Disconnect();
    EXPECT_FALSE(FileExists(journal)) << "the journal stayed after a connection";
    ASSERT_TRUE(tables == without || tables == with)
        << units << " units acknowledged, journal " << (journalLeft ? "left" : "none")
        << "; against the acknowledged:" << Difference(tables, without)
        << "\nagainst the one in flight too:" << Difference(tables, with);
    const std::string disagree = OutsideReadersDisagree(path, c.fixture);
    if (!disagree.empty()) {
      const std::string kept =
          "/tmp/jet-crash-" + std::to_string(seed) + "-" + std::to_string(round) + ".mdb";
      WriteFile(kept, ReadFile(path));
      FAIL() << disagree.substr(0, 3000) << "\nthe file is kept as " << kept;
    }
  }
  close(inotify);
  std::printf("seed %u: %d units acknowledged by %zu writers, %d killed with a journal\n", seed,
              acknowledged, c.kills.size(), journalsLeft);
  // Kills that never caught a commit would prove little.
  EXPECT_GT(journalsLeft, 0);
  EXPECT_GT(acknowledged, 100);
}

const std::vector<Kill> kKills = {
    {KillAt::Start, 0, 3000},      {KillAt::AfterUnits, 3, 20000}, {KillAt::InCommit, 8, 500},
    {KillAt::InCommit, 15, 3000},  {KillAt::Start, 0, 30000},      {KillAt::AfterUnits, 40, 50000},
    {KillAt::InCommit, 30, 10000}, {KillAt::InCommit, 20, 0},      {KillAt::AfterUnits, 25, 100000},
    {KillAt::InCommit, 10, 1500},
};

INSTANTIATE_TEST_SUITE_P(JetCrash, KilledWriter,
                         ::testing::Values(CrashCase{"jet4-sample.mdb", true, 4041u, kKills},
                                           CrashCase{"jet3-sample.mdb", false, 3031u, kKills}),
                         [](const ::testing::TestParamInfo<CrashCase> &info) {
                           return std::string(info.param.memos ? "Jet4" : "Jet3");
                         });

// Rows as one text: cells between '|', rows ended by '\n'.
std::string Flatten(const Rows &rows) {
  std::string out;
  for (const Row &row : rows) {
    for (const Cell &cell : row) out += cell.value_or("NULL") + "|";
    out += "\n";
  }
  return out;
}

// --- A full disk: a writer under RLIMIT_FSIZE at the file's size, with
// SIGXFSZ ignored, so that growing the file fails as on a full disk. ---

struct FullDiskCase {
  const char *what;
  const char *fixture;
  bool transaction;  // the statements in one manual-commit transaction
  std::vector<std::string> statements;
};

std::vector<std::string> ManyRows(int count) {
  std::vector<std::string> rows;
  for (int i = 0; i < count; ++i)
    rows.push_back("INSERT INTO Table1 (A, B, I) VALUES ('full" + std::to_string(i) + "', '" +
                   std::string(100, (char)('a' + i % 26)) + "', 0)");
  return rows;
}

// The statement (or the commit) that would grow the file fails with HY000
// and leaves it byte for byte as it was, with no journal; the same
// connection's next smaller write works, and the file stays whole.
TEST(JetFullDisk, AWriteThatCannotGrowTheFileFailsAndChangesNothing) {
  const FullDiskCase cases[] = {
      {"a memo over many pages",
       "jet4-sample.mdb",
       false,
       {"INSERT INTO Notes (k, tag, body) VALUES (1, 'big', '" + std::string(30000, 'm') + "')"}},
      {"a transaction's rows, Jet 4", "jet4-sample.mdb", true, ManyRows(80)},
      {"a transaction's rows, Jet 3", "jet3-sample.mdb", true, ManyRows(80)},
  };
  for (const FullDiskCase &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = CopyFixture(dir, c.fixture);
    const bool jet4 = std::string(c.fixture) == "jet4-sample.mdb";
    if (jet4) {
      OdbcSession s;
      ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
      ASSERT_EQ(s.Exec(kCreateNotes).rc, SQL_SUCCESS);
    }
    const std::string before = ReadFile(path);
    Child child = StartChild([&](int in, int out) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit = {(rlim_t)before.size(), (rlim_t)before.size()};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return (void)SendMessage(out, "no limit");
      OdbcSession s;
      Outcome o = s.ConnectTo(path);
      if (o.rc != SQL_SUCCESS) return (void)SendMessage(out, "connect: " + Describe(o));
      if (c.transaction)
        SQLSetConnectAttr(s.dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0);
      for (const std::string &sql : c.statements) {
        o = s.Exec(sql);
        if (o.rc != SQL_SUCCESS) break;
      }
      if (c.transaction && o.rc == SQL_SUCCESS) {
        const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, s.dbc, SQL_COMMIT);
        o = rc == SQL_SUCCESS ? Outcome{} : Diagnose(SQL_HANDLE_DBC, s.dbc, rc);
        SQLSetConnectAttr(s.dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
      }
      SendMessage(out, Describe(o));
      // The connection reads the file as it is, not the changes it lost.
      SendMessage(out, Flatten(s.Query("SELECT COUNT(*) FROM Table1")));
      std::string go;
      if (!ReceiveMessage(in, go)) return;
      SendMessage(out,
                  Describe(s.Exec("UPDATE Table1 SET B = 'after the full disk' WHERE A = 'a'")));
      s.Disconnect();
    });
    std::string failed, after;
    ASSERT_TRUE(ReceiveMessage(child.fromChild, failed));
    EXPECT_EQ(failed.substr(0, 9), "-1 HY000 ") << failed;
    ASSERT_TRUE(ReceiveMessage(child.fromChild, after));
    EXPECT_EQ(after, "2|\n");
    EXPECT_TRUE(ReadFile(path) == before) << "the file changed";
    EXPECT_FALSE(FileExists(path + "-jetjournal"));
    SendMessage(child.toChild, "go");
    ASSERT_TRUE(ReceiveMessage(child.fromChild, after));
    EXPECT_EQ(after, "0  ");
    const int status = EndChild(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    OdbcSession s;
    ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
    EXPECT_EQ(s.Query("SELECT B FROM Table1 WHERE A = 'a'"), Rows{{Cell("after the full disk")}});
    EXPECT_EQ(s.Query("SELECT COUNT(*) FROM Table1"), Rows{{Cell("2")}});
    if (jet4) {
      EXPECT_EQ(s.Query("SELECT COUNT(*) FROM Notes"), Rows{{Cell("0")}});
    }
    s.Disconnect();
    EXPECT_EQ(OutsideReadersDisagree(path, c.fixture), "");
  }
}

// Tries at killing a writer while its journal is there before a test gives up.
constexpr int kAimedKillAttempts = 10;

// A writer killed while its commit writes the file leaves a whole journal.
// A recovery that cannot write (a user who may only read the file) fails
// with HY000 and leaves file and journal as they are; so does a recovery
// killed while it writes; the next connection that may write puts the file
// back byte for byte as it was before the commit.
TEST(JetRecovery, AJournalThatCannotBePlayedBackWaitsForTheNextConnection) {
  TempDir dir;
  const std::string path = CopyFixture(dir, "jet4-sample.mdb");
  const std::string journal = path + "-jetjournal";
  {
    OdbcSession s;
    ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
    ASSERT_EQ(s.Exec(kCreateNotes).rc, SQL_SUCCESS);
  }
  const std::string before = ReadFile(path);
  const int inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(inotify, 0);
  ASSERT_GE(inotify_add_watch(inotify, dir.path.c_str(), IN_MODIFY), 0);
  // Killed at the first write into the file: the journal is whole by then.
  auto killAtFirstWrite = [&](const std::function<void()> &body) {
    DrainEvents(inotify);
    Child child = StartChild([&](int, int) { body(); });
    EXPECT_TRUE(WaitForEvent(inotify, "shared.mdb", 60000)) << "the file was not written";
    kill(child.pid, SIGKILL);
    return EndChild(child);
  };
  // The kill may land only after a quick writer is done (its journal gone):
  // then the file is put as it was and the writer runs again.
  auto killWhileJournalled = [&](const std::function<void()> &body,
                                 const std::function<void()> &putBack) {
    for (int attempt = 0; attempt < kAimedKillAttempts; ++attempt) {
      const int status = killAtFirstWrite(body);
      if (WIFSIGNALED(status) && FileExists(journal)) return true;
      putBack();
    }
    return false;
  };
  ASSERT_TRUE(killWhileJournalled(
      [&] {
        OdbcSession s;
        s.ConnectTo(path);
        s.Exec("INSERT INTO Notes (k, tag, body) VALUES (1, 'big', '" + std::string(30000, 'm') +
               "')");
      },
      [&] { WriteFile(path, before); }))
      << "every commit ended before the kill";
  const std::string crashed = ReadFile(path);
  const std::string crashedJournal = ReadFile(journal);

  // A user who may only read the file. Root may write any file: the child
  // becomes nobody.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
  Child reader = StartChild([&](int, int out) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
      return (void)SendMessage(out, "cannot become nobody");
    OdbcSession s;
    SendMessage(out, Describe(s.ConnectTo(path)));
  });
  std::string said;
  ASSERT_TRUE(ReceiveMessage(reader.fromChild, said));
  EndChild(reader);
  EXPECT_EQ(said.substr(0, 9), "-1 HY000 ") << said;
  EXPECT_NE(said.find(path), std::string::npos) << said;
  EXPECT_TRUE(FileExists(journal));
  EXPECT_TRUE(ReadFile(path) == crashed);
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);

  // A recovery killed at its first write: the journal still puts it back.
  EXPECT_TRUE(killWhileJournalled(
      [&] {
        OdbcSession s;
        s.ConnectTo(path);
      },
      [&] {
        WriteFile(path, crashed);
        WriteFile(journal, crashedJournal);
      }))
      << "every recovery ended before the kill";
  close(inotify);

  OdbcSession s;
  Outcome o = s.ConnectTo(path);
  ASSERT_EQ(o.rc, SQL_SUCCESS) << Describe(o);
  EXPECT_FALSE(FileExists(journal));
  EXPECT_EQ(s.Query("SELECT COUNT(*) FROM Notes"), Rows{{Cell("0")}});
  s.Disconnect();
  EXPECT_TRUE(ReadFile(path) == before) << "the file was not put back as it was";
  EXPECT_EQ(OutsideReadersDisagree(path, "jet4-sample.mdb"), "");
}

// --- Two processes on one file. ---

// The other process: a connection that runs the test's commands.
//   E<sql> runs a statement, answers its outcome; Q<sql> answers its rows;
//   O<sql> runs a query and fetches one row, keeping its cursor open;
//   C closes the cursor; M turns autocommit off; T commits and turns it on.
void ServeCommands(const std::string &path, int in, int out) {
  OdbcSession s;
  SendMessage(out, Describe(s.ConnectTo(path)));
  for (std::string command; ReceiveMessage(in, command, -1) && !command.empty();) {
    const std::string sql = command.substr(1);
    switch (command[0]) {
      case 'E':
        SendMessage(out, Describe(s.Exec(sql)));
        break;
      case 'Q':
        SendMessage(out, Flatten(s.Query(sql)));
        break;
      case 'O': {
        Outcome o = s.Exec(sql);
        if (o.rc == SQL_SUCCESS) o.rc = SQLFetch(s.stmt);
        SendMessage(out, Describe(o));
        break;
      }
      case 'C':
        SendMessage(out, std::to_string(SQLCloseCursor(s.stmt)));
        break;
      case 'M':
        SendMessage(out, std::to_string(SQLSetConnectAttr(s.dbc, SQL_ATTR_AUTOCOMMIT,
                                                          (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0)));
        break;
      case 'T': {
        SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, s.dbc, SQL_COMMIT);
        if (rc == SQL_SUCCESS)
          rc = SQLSetConnectAttr(s.dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
        SendMessage(out, std::to_string(rc));
        break;
      }
    }
  }
}

// What the other process answers to a command ("" when it is gone).
std::string Ask(Child &other, const std::string &command) {
  std::string answer;
  if (!SendMessage(other.toChild, command) || !ReceiveMessage(other.fromChild, answer)) return "";
  return answer;
}

const char kDone[] = "0  ";  // a statement's outcome: SQL_SUCCESS, no diagnostic

// Two processes writing and reading one file in turn: each sees the
// other's committed writes at its next statement, a transaction's only
// once committed; a cursor open in one makes the other's commit wait and
// give up with HYT00 (after the driver's 10 s); both processes' rows are
// all there at the end.
TEST(JetTwoProcesses, SeeEachOthersCommitsAndWaitForEachOthersReaders) {
  for (const char *fixture : {"jet4-sample.mdb", "jet3-sample.mdb"}) {
    SCOPED_TRACE(fixture);
    TempDir dir;
    const std::string path = CopyFixture(dir, fixture);
    Child other = StartChild([&](int in, int out) { ServeCommands(path, in, out); });
    std::string answer;
    ASSERT_TRUE(ReceiveMessage(other.fromChild, answer));
    ASSERT_EQ(answer, kDone);
    OdbcSession here;
    ASSERT_EQ(here.ConnectTo(path).rc, SQL_SUCCESS);
    Rows expected;
    for (int i = 0; i < 12; ++i) {
      const std::string mine = std::to_string(10 + 2 * i), theirs = std::to_string(11 + 2 * i);
      ASSERT_EQ(here.Exec("INSERT INTO Table3 (a, b) VALUES (" + mine + ", 'here')").rc,
                SQL_SUCCESS);
      EXPECT_EQ(Ask(other, "QSELECT b FROM Table3 WHERE a = " + mine), "here|\n");
      EXPECT_EQ(Ask(other, "EINSERT INTO Table3 (a, b) VALUES (" + theirs + ", 'there')"), kDone);
      EXPECT_EQ(here.Query("SELECT b FROM Table3 WHERE a = " + theirs), Rows{{Cell("there")}});
      // Each changes the other's row, and the other sees it.
      EXPECT_EQ(Ask(other, "EUPDATE Table3 SET b = 'there too' WHERE a = " + mine), kDone);
      EXPECT_EQ(here.Query("SELECT b FROM Table3 WHERE a = " + mine), Rows{{Cell("there too")}});
      ASSERT_EQ(here.Exec("UPDATE Table3 SET b = 'here too' WHERE a = " + theirs).rc, SQL_SUCCESS);
      EXPECT_EQ(Ask(other, "QSELECT b FROM Table3 WHERE a = " + theirs), "here too|\n");
      expected.push_back({mine, "there too"});
      expected.push_back({theirs, "here too"});
    }
    // A transaction of the other's is seen once committed.
    EXPECT_EQ(Ask(other, "M"), "0");
    EXPECT_EQ(Ask(other, "EINSERT INTO Table3 (a, b) VALUES (1000, 'later')"), kDone);
    EXPECT_EQ(Ask(other, "EDELETE FROM Table3 WHERE a = 11"), kDone);
    EXPECT_EQ(here.Query("SELECT COUNT(*) FROM Table3 WHERE a = 11 OR a = 1000"),
              Rows{{Cell("1")}});
    EXPECT_EQ(Ask(other, "T"), "0");
    EXPECT_EQ(here.Query("SELECT a FROM Table3 WHERE a = 11 OR a = 1000"), Rows{{Cell("1000")}});
    expected.erase(expected.begin() + 1);
    expected.push_back({"1000", "later"});
    if (std::string(fixture) == "jet4-sample.mdb") {
      // The other's open cursor: this commit waits for it, then gives up.
      EXPECT_EQ(Ask(other, "OSELECT a FROM Table3"), kDone);
      Outcome o = here.Exec("INSERT INTO Table3 (a, b) VALUES (2000, 'waited')");
      EXPECT_EQ(o.state, "HYT00") << Describe(o);
      EXPECT_EQ(Ask(other, "C"), "0");
      o = here.Exec("INSERT INTO Table3 (a, b) VALUES (2000, 'waited')");
      EXPECT_EQ(o.rc, SQL_SUCCESS) << Describe(o);
      EXPECT_EQ(Ask(other, "QSELECT b FROM Table3 WHERE a = 2000"), "waited|\n");
      expected.push_back({"2000", "waited"});
    }
    SendMessage(other.toChild, "");
    const int status = EndChild(other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    here.Disconnect();
    OdbcSession s;
    ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
    std::sort(expected.begin(), expected.end(),
              [](const Row &x, const Row &y) { return std::stoi(*x[0]) < std::stoi(*y[0]); });
    EXPECT_EQ(s.Query("SELECT a, b FROM Table3 WHERE a >= 10 ORDER BY a"), expected);
    s.Disconnect();
    EXPECT_FALSE(FileExists(path + "-jetjournal"));
    EXPECT_EQ(OutsideReadersDisagree(path, fixture), "");
  }
}

}  // namespace
