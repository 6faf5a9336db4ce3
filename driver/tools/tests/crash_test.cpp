// A writer killed at random moments loses no statement it had finished,
// and the file it was writing always opens and stays intact.
#include "snippet_db.h"
#include "store/sql_text.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int kRounds = 30;

// What one round's writer reported as done, read back from its pipe.
struct RoundReport {
  std::set<int> inserted;  // insert numbers n of rows with subject "r<round>-<n>"
  int counter = -1;        // last revision written to the row "c<round>"
  int spread = -1;         // op number of the last email update over the round's rows
};

std::string insertSubject(int round, int n) {
  return "r" + std::to_string(round) + "-" + std::to_string(n);
}

// Body text of a size that varies widely, so that statements touch one
// page or many.
std::string makeFiller(std::mt19937 &random, int tag) {
  size_t size = 16 + random() % 24000;
  std::string text = "' op " + std::to_string(tag) + "\n";
  while (text.size() < size) text += "Print \"filler\xB4s line\"; i\n";
  return text;
}

void report(int fd, const std::string &line) {
  std::string out = line + "\n";
  if (write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) _exit(3);
}

// The child: inserts, updates one row and updates all of the round's rows,
// in a loop until killed, reporting each statement once it has returned.
[[noreturn]] void runWriter(const std::string &path, int round, int fd, unsigned seed) {
  std::mt19937 random(seed);
  OdbcLink link;
  std::string error;
  if (!OpenLink(link, path, &error)) _exit(4);
  std::string counterRow = "c" + std::to_string(round);
  if (!ExecSql(
          link,
          "INSERT INTO Table1 (date_recvd, author, email, subject, revision, typecode, msgcode) "
          "VALUES (#05/17/08 14:03:09#, 'crash', '-', '" +
              counterRow + "', 0, 1, 'x')",
          &error))
    _exit(5);
  report(fd, "C");
  for (int op = 0;; ++op) {
    std::string sql;
    std::string done;
    switch (op % 5) {
      case 0:
      case 1:
      case 3:
        sql =
            "INSERT INTO Table1 (date_recvd, author, email, subject, revision, typecode, msgcode) "
            "VALUES (#12/31/09 23:59:59#, 'O''Dowd', 'new', " +
            SqlTextLiteral(insertSubject(round, op)) + ", 1,  2, " +
            SqlTextLiteral(makeFiller(random, op)) + ")";
        done = "I " + std::to_string(op);
        break;
      case 2:
        sql = "UPDATE Table1 SET revision = " + std::to_string(op) +
              ", msgcode = " + SqlTextLiteral(makeFiller(random, op)) + " WHERE subject = '" +
              counterRow + "'";
        done = "U " + std::to_string(op);
        break;
      default:
        sql = "UPDATE Table1 SET email = 'm" + std::to_string(op) + "' WHERE subject LIKE 'r" +
              std::to_string(round) + "-%'";
        done = "M " + std::to_string(op);
        break;
    }
    if (!ExecSql(link, sql, &error)) {
      report(fd, "E " + error);
      _exit(6);
    }
    report(fd, done);
  }
}

// Reads the child's reports into data until it holds `lines` complete lines
// or the pipe closes (lines < 0: until the pipe closes).
void readLines(int fd, int lines, std::string *data) {
  char buf[4096];
  while (lines < 0 || std::count(data->begin(), data->end(), '\n') < lines) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    data->append(buf, static_cast<size_t>(n));
  }
}

// Parses the child's reports. A line cut by the kill has no line end and is
// ignored.
RoundReport parseReports(const std::string &data, std::string *failure) {
  RoundReport out;
  size_t start = 0;
  for (size_t end; (end = data.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = data.substr(start, end - start);
    if (line.size() < 2) continue;
    int value = std::atoi(line.c_str() + 2);
    switch (line[0]) {
      case 'I':
        out.inserted.insert(value);
        break;
      case 'U':
        out.counter = value;
        break;
      case 'M':
        out.spread = value;
        break;
      case 'E':
        *failure = line.substr(2);
        break;
    }
  }
  return out;
}

// Checks every round's reports against the file, read through the driver.
void expectReportsKept(const std::string &path, const std::map<int, RoundReport> &rounds) {
  OdbcLink link;
  std::string error;
  ASSERT_TRUE(OpenLink(link, path, &error)) << error;
  std::vector<OdbcRow> rows;
  ASSERT_TRUE(QueryRows(link, "SELECT subject, revision, email FROM Table1", &rows, &error))
      << error;
  CloseLink(link);

  std::map<std::string, const OdbcRow *> bySubject;
  for (const OdbcRow &row : rows) {
    ASSERT_EQ(row.size(), 3u);
    bySubject[row[0].text] = &row;
  }
  for (const auto &[round, rep] : rounds) {
    for (int n : rep.inserted) {
      EXPECT_TRUE(bySubject.count(insertSubject(round, n)))
          << "lost insert " << n << " of round " << round;
    }
    if (rep.counter >= 0) {
      auto it = bySubject.find("c" + std::to_string(round));
      ASSERT_NE(it, bySubject.end()) << "lost counter row of round " << round;
      EXPECT_GE(std::atoi(it->second->at(1).text.c_str()), rep.counter)
          << "lost update of round " << round;
    }
    if (rep.spread >= 0) {
      // One statement changed all rows inserted before it: they must agree,
      // on that update or a later one.
      std::string seen;
      for (int n = 0; n < rep.spread; ++n) {
        auto it = bySubject.find(insertSubject(round, n));
        if (it == bySubject.end()) continue;  // op n was not an insert
        const std::string &email = it->second->at(2).text;
        if (seen.empty()) seen = email;
        EXPECT_EQ(email, seen) << "half-applied update in round " << round << " row " << n;
      }
      ASSERT_FALSE(seen.empty());
      EXPECT_GE(std::atoi(seen.c_str() + 1), rep.spread) << "lost update of round " << round;
    }
  }
}

void expectIntact(const std::string &path) {
  sqlite3 *db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_stmt *st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "ok");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST(CrashTest, KilledWriterLosesNothingReportedAndLeavesIntactFile) {
  char dir[] = "/tmp/tallix-crash-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/crash.mdb";
  std::string error;
  ASSERT_TRUE(MakeDatabaseFile(
      path, [](OdbcLink &, std::string *) { return true; }, &error, DatabaseFormat::Driver))
      << error;

  // A fixed seed, so that a failure repeats; TALLIX_CRASH_SEED tries others.
  const char *seedText = std::getenv("TALLIX_CRASH_SEED");
  unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20261216u;
  std::printf("crash test seed %u (TALLIX_CRASH_SEED)\n", seed);
  std::mt19937 random(seed);
  std::map<int, RoundReport> rounds;
  int killedWhileWriting = 0;
  for (int round = 0; round < kRounds; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      runWriter(path, round, fds[1], static_cast<unsigned>(random()));
    }
    close(fds[1]);
    // One round in five dies within its first few milliseconds, perhaps
    // before it has connected. The others die once the writer has finished
    // 2 to 40 statements (counted by its reports, so a slow or loaded machine
    // moves the kill no earlier), at a random moment in the statements that
    // follow.
    std::string data;
    if (round % 5 == 0) {
      usleep(static_cast<useconds_t>(random() % 5000));
    } else {
      readLines(fds[0], 2 + static_cast<int>(random() % 39), &data);
      usleep(static_cast<useconds_t>(random() % 20000));
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    readLines(fds[0], -1, &data);
    std::string failure;
    rounds[round] = parseReports(data, &failure);
    close(fds[0]);
    ASSERT_TRUE(failure.empty()) << "writer failed in round " << round << ": " << failure;
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself in round " << round;
    if (!rounds[round].inserted.empty()) ++killedWhileWriting;

    expectReportsKept(path, rounds);
    expectIntact(path);
    if (HasFatalFailure() || HasFailure()) break;
  }
  // Kills that all landed before the first statement would test nothing.
  EXPECT_GT(killedWhileWriting, kRounds / 2);
  std::printf("%d of %d rounds killed after statements had completed\n", killedWhileWriting,
              kRounds);
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
