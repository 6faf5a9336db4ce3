// jet_bench [--runs N] [--only fixtures|large|writes] [--profile STATEMENT]
//           [--password FILE=PASSWORD]... --scratch DIR [--large FILE]... FIXTURE...
//
// Times genuine Access files read in place by the driver against the same
// contents in the driver's own format, through the driver both, in the
// same run. The copy in the driver's format is made in DIR, each table as
// CREATE TABLE makes it with the Jet table's rows.
//
// Each fixture: its size, the pages the Jet reader reads to connect and to
// count every table (through the driver's core, in a process of its own),
// and connect + SELECT COUNT(*) of every table on one connection, and
// connect alone. Each large file (a snippet library; --large may be given
// more than once): connect alone beside the smallest fixture's with as many
// tables, connect + COUNT(*), bodies by ID, the program's listing and
// searches, each on a connection of its own as the program does, the
// memory of a process that lists it, and the program's insert, edit and
// delete of a snippet, each on a connection of its own with its commit's
// syncs, on copies of both sides kept in DIR (the writes leave the rows as
// they were, so the copies serve the next run too).
//
// The rounds interleave the sides, each taking each place in turn, so that
// they share the machine's noise; figures are the minimum and the median
// over the rounds, in CPU time and in real time (see driver_bench.cpp).
// --profile runs only the program's statement of that name (or part of
// it) on each large file read in place, runs times, for a profiler.
#include "bench_link.h"
#include "common/driver_error.h"
#include "common/sql_names.h"
#include "jet/jet_file.h"
#include "odbc_client.h"
#include "storage/storage.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Connections per sample of a fixture's case: one takes well under a
// millisecond, too little for the clocks alone.
constexpr int kFixtureRepeat = 20;
constexpr int kConnectRepeat = 50;  // connections per sample of "connect alone"
constexpr int kCountRepeat = 5;     // per sample of the large file's connect + COUNT(*)
constexpr int kBodiesPerRound = 100;
constexpr double kBodyGoalMs = 2.0;
constexpr double kStatementGoal = 1.5;  // the Jet file's time over the driver's format's

struct Subject {
  std::string name;       // the fixture's file name
  std::string jet;        // the genuine file, read in place
  std::string converted;  // the same contents in the driver's format; empty if refused
  std::string refused;    // why the driver would not convert it
  std::string password;
  long long size = 0;
  std::vector<std::string> tables;
};

long long FileSize(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

bool NewerThan(const std::string &path, const std::string &than) {
  struct stat a, b;
  if (stat(path.c_str(), &a) != 0 || stat(than.c_str(), &b) != 0) return false;
  return a.st_mtim.tv_sec > b.st_mtim.tv_sec ||
         (a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec > b.st_mtim.tv_nsec);
}

std::string BaseName(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void CopyFile(const std::string &from, const std::string &to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to + ".part", std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  out.close();
  if (!in || !out || std::rename((to + ".part").c_str(), to.c_str()) != 0)
    Die("cannot copy " + from + " to " + to);
}

bool IsDriverFormat(const std::string &path) {
  char head[16] = {};
  std::ifstream in(path, std::ios::binary);
  in.read(head, sizeof head);
  return in && std::memcmp(head, "SQLite format 3", 16) == 0;
}

// Makes s.converted, the same tables and rows as s.jet in the driver's
// own format (each table made as CREATE TABLE makes it, its rows copied
// through SQLite from the Jet tables); a copy made since the file last
// changed is kept. Sets s.refused when the copy cannot be made.
void MakeConverted(Subject &s, const std::string &scratch) {
  s.converted = scratch + "/" + s.name + ".converted.mdb";
  if (NewerThan(s.converted, s.jet) && IsDriverFormat(s.converted)) return;
  const std::string part = s.converted + ".part";
  std::remove(part.c_str());
  std::ofstream(part, std::ios::binary | std::ios::trunc).close();
  Database jet, own;
  try {
    OpenDatabase(jet, s.jet, s.jet, s.password);
    OpenDatabase(own, part, part);
    for (const auto &table : jet.tables) CreateTable(own, table.second, "");
    CloseDatabase(own);
    std::string quoted = "'";
    for (char c : part) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    std::string sql = "ATTACH " + quoted + "' AS own; BEGIN;";
    for (const auto &table : jet.tables)
      sql += " INSERT INTO own." + QuoteName(table.second.name) + " SELECT * FROM main." +
             QuoteName(table.second.name) + ";";
    sql += " COMMIT; DETACH own;";
    char *error = nullptr;
    if (sqlite3_exec(jet.db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      s.refused = error ? error : "the copy failed";
      sqlite3_free(error);
    }
  } catch (const DriverError &e) {
    s.refused = e.what();
  }
  CloseDatabase(jet);
  CloseDatabase(own);
  if (s.refused.empty() && std::rename(part.c_str(), s.converted.c_str()) != 0)
    s.refused = "cannot rename the copy";
  if (!s.refused.empty()) {
    std::remove(part.c_str());
    s.converted.clear();
  }
}

// The file's tables as SQLTables lists them.
std::vector<std::string> ListTables(const std::string &path, const std::string &password) {
  ProgramLink link;
  Connect(link, path, password);
  SQLFreeStmt(link.stmt, SQL_CLOSE);
  if (!SQL_SUCCEEDED(SQLTables(link.stmt, nullptr, 0, nullptr, 0, (SQLCHAR *)"%", SQL_NTS,
                               (SQLCHAR *)"TABLE", SQL_NTS)))
    Die("cannot list the tables of " + path + ": " + GetDiagText(SQL_HANDLE_STMT, link.stmt));
  std::vector<std::string> tables;
  char name[512];
  while (SQLFetch(link.stmt) == SQL_SUCCESS) {
    SQLLEN indicator = 0;
    if (SQL_SUCCEEDED(SQLGetData(link.stmt, 3, SQL_C_CHAR, name, sizeof name, &indicator)))
      tables.push_back(name);
  }
  Disconnect(link);
  return tables;
}

// One connection; COUNT(*) of every table; returns the rows counted.
long ConnectAndCount(const std::string &path, const std::string &password,
                     const std::vector<std::string> &tables) {
  ProgramLink link;
  Connect(link, path, password);
  long rows = 0;
  char cell[64];
  for (const std::string &table : tables) {
    Execute(link, "SELECT COUNT(*) FROM [" + table + "]");
    SQLLEN indicator = 0;
    if (SQLFetch(link.stmt) == SQL_SUCCESS &&
        SQL_SUCCEEDED(SQLGetData(link.stmt, 1, SQL_C_CHAR, cell, sizeof cell, &indicator)))
      rows += std::atol(cell);
  }
  Disconnect(link);
  return rows;
}

long ConnectAlone(const std::string &path, const std::string &password) {
  ProgramLink link;
  Connect(link, path, password);
  Disconnect(link);
  return 0;
}

// Each work once unmeasured (the file into the page cache), then runs
// rounds in which every work runs repeat times, in turn in each place;
// the figures are per run.
std::vector<Series> Measure(int runs, int repeat, const std::vector<std::function<long()>> &works) {
  std::vector<Series> series(works.size());
  for (const auto &work : works) work();
  for (int round = 0; round < runs; ++round) {
    for (size_t k = 0; k < works.size(); ++k) {
      size_t w = (round + k) % works.size();
      double cpu0 = Now(CLOCK_PROCESS_CPUTIME_ID), real0 = Now(CLOCK_MONOTONIC);
      long rows = 0;
      for (int r = 0; r < repeat; ++r) rows = works[w]();
      series[w].cpu.push_back((Now(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / repeat);
      series[w].real.push_back((Now(CLOCK_MONOTONIC) - real0) / repeat);
      series[w].rows = rows;
    }
  }
  return series;
}

// The pages the Jet reader reads: to connect, then for each statement in
// turn (SQLite's SQL on the connection's engine), through the driver's
// core in a process of its own; last, the pages of the file. -1 where a
// statement failed.
std::vector<long long> PagesRead(const Subject &s, const std::vector<std::string> &statements) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) Die("cannot make a pipe");
  std::fflush(stdout);
  pid_t child = fork();
  if (child < 0) Die("cannot fork");
  if (child == 0) {
    close(pipeEnds[0]);
    std::vector<long long> pages;
    try {
      Database d;
      OpenDatabase(d, s.jet, s.jet, s.password);
      if (!d.jet) _exit(1);
      long long before = (long long)d.jet->pagesRead;
      pages.push_back(before);
      for (const std::string &sql : statements) {
        bool ok = sqlite3_exec(d.db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        long long now = (long long)d.jet->pagesRead;
        pages.push_back(ok ? now - before : -1);
        before = now;
      }
      pages.push_back((long long)d.jet->pageCount);
      CloseDatabase(d);
    } catch (const DriverError &) {
      _exit(1);
    }
    size_t bytes = pages.size() * sizeof pages[0];
    _exit(write(pipeEnds[1], pages.data(), bytes) == (ssize_t)bytes ? 0 : 1);
  }
  close(pipeEnds[1]);
  std::vector<long long> pages(statements.size() + 2, -1);
  size_t bytes = pages.size() * sizeof pages[0];
  bool got = read(pipeEnds[0], pages.data(), bytes) == (ssize_t)bytes;
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    std::fill(pages.begin(), pages.end(), -1);
  return pages;
}

std::vector<std::string> CountStatements(const std::vector<std::string> &tables) {
  std::vector<std::string> statements;
  for (const std::string &t : tables) statements.push_back("SELECT COUNT(*) FROM " + QuoteName(t));
  return statements;
}

// The sum of v[from] to v[to - 1], or -1 when one of them is.
long long Sum(const std::vector<long long> &v, size_t from, size_t to) {
  long long sum = 0;
  for (size_t i = from; i < to; ++i) {
    if (v[i] < 0) return -1;
    sum += v[i];
  }
  return sum;
}

std::string Pages(long long n) { return n < 0 ? "-" : std::to_string(n); }

// ---------------------------------------------------------------- fixtures

void BenchFixtures(std::vector<Subject> &subjects, int runs) {
  std::printf(
      "\nconnect + SELECT COUNT(*) of every table, one connection, %d per sample; CPU min / "
      "median and real median, ms per connection; load average %.2f\n",
      kFixtureRepeat, LoadAverage());
  std::printf("%-28s %7s %6s %6s %9s | %-23s | %-23s | %-13s | %s\n", "file", "KiB", "tables",
              "rows", "Jet pages", "Jet (read in place)", "driver's format", "Jet / format",
              "connect alone, Jet / format (CPU median)");
  for (Subject &s : subjects) {
    std::vector<long long> pages = PagesRead(s, CountStatements(s.tables));
    std::vector<std::function<long()>> works = {
        [&] { return ConnectAndCount(s.jet, s.password, s.tables); }};
    std::vector<std::function<long()>> connects = {[&] { return ConnectAlone(s.jet, s.password); }};
    if (!s.converted.empty()) {
      works.push_back([&] { return ConnectAndCount(s.converted, "", s.tables); });
      connects.push_back([&] { return ConnectAlone(s.converted, ""); });
    }
    std::vector<Series> count = Measure(runs, kFixtureRepeat, works);
    std::vector<Series> connect = Measure(runs, kFixtureRepeat, connects);
    char jetPages[32];
    std::snprintf(jetPages, sizeof jetPages, "%s+%s", Pages(pages[0]).c_str(),
                  Pages(Sum(pages, 1, pages.size() - 1)).c_str());
    std::printf("%-28s %7lld %6zu %6ld %9s | %6.2f %6.2f   %6.2f | ", s.name.c_str(), s.size / 1024,
                s.tables.size(), count[0].rows, jetPages, Min(count[0].cpu), Median(count[0].cpu),
                Median(count[0].real));
    if (s.converted.empty()) {
      // The driver's reason, without the SQLSTATE and the file's name.
      size_t why = s.refused.find("format: ");
      std::printf("not converted: %s\n",
                  s.refused.c_str() + (why == std::string::npos ? 0 : why + 8));
      continue;
    }
    std::printf("%6.2f %6.2f   %6.2f | %5.2fx %5.2fx | %6.3f / %6.3f\n", Min(count[1].cpu),
                Median(count[1].cpu), Median(count[1].real),
                Median(count[0].cpu) / Median(count[1].cpu),
                Median(count[0].real) / Median(count[1].real), Median(connect[0].cpu),
                Median(connect[1].cpu));
  }
  std::printf(
      "(Jet pages: read to connect + read by the counts; ratios of the medians, CPU and "
      "real)\n");
}

// ---------------------------------------------------------------- the large file

// The body the writes store: a snippet of the sample's usual size, encoded
// as the program stores it (lines ended by LF, no apostrophes).
std::string WrittenBody(const char *verb) {
  std::string body;
  for (int line = 0; line < 60; ++line)
    body += "Print \"" + std::string(verb) + " line " + std::to_string(line) +
            " of the benchmark snippet\"\n";
  return body;
}

// The program's statements (store/snippet_store.cpp) for a snippet it
// adds, saves again and deletes.
std::string InsertStatement() {
  return "INSERT INTO Table1 (date_recvd, author, email, subject, revision, typecode, msgcode) "
         "VALUES (#01/02/26 10:00:00#, 'bench', '-', 'bench write', 1, 3, '" +
         WrittenBody("written") + "')";
}

std::string EditStatement(long id) {
  return "UPDATE Table1 SET msgcode = '" + WrittenBody("edited") +
         "', author = 'bench', email = '-', typecode = '3', subject = 'bench write' WHERE ID = " +
         std::to_string(id);
}

std::string DeleteStatement(long id) {
  return "DELETE * FROM Table1 WHERE ID=" + std::to_string(id);
}

// One statement on a connection of its own, as the program writes.
void WriteOnce(const std::string &path, const std::string &sql) {
  ProgramLink link;
  Connect(link, path);
  Execute(link, sql);
  Disconnect(link);
}

// The highest ID of Table1, read through the driver (the snippet just
// added, for the edit and the delete; the driver's SQL has no MAX).
long HighestId(const std::string &path) {
  ProgramLink link;
  Connect(link, path);
  Execute(link, "SELECT TOP 1 ID FROM Table1 ORDER BY ID DESC");
  char cell[64] = "";
  SQLLEN indicator = 0;
  if (SQLFetch(link.stmt) != SQL_SUCCESS ||
      !SQL_SUCCEEDED(SQLGetData(link.stmt, 1, SQL_C_CHAR, cell, sizeof cell, &indicator)))
    Die("cannot read the highest ID of " + path);
  Disconnect(link);
  return std::atol(cell);
}

// A copy of from at to, made anew only when from changed since the copy.
std::string WriteCopy(const std::string &from, const std::string &to) {
  if (!NewerThan(to, from)) CopyFile(from, to);
  return to;
}

// Insert, edit and delete of a snippet, each on a connection of its own
// and timed alone, on copies of both sides (the ID for the edit and the
// delete read between them, untimed); the rounds alternate which side
// goes first. One round unmeasured.
void BenchWrites(const Subject &large, const std::string &scratch, int runs) {
  const std::string paths[2] = {
      WriteCopy(large.jet, scratch + "/" + large.name + ".writes.mdb"),
      WriteCopy(large.converted, scratch + "/" + large.name + ".converted.writes.mdb")};
  Series series[2][3];
  for (int round = -1; round < runs; ++round) {
    for (int k = 0; k < 2; ++k) {
      const int side = ((round < 0 ? 0 : round) + k) % 2;
      const std::string &path = paths[side];
      long id = 0;
      for (int w = 0; w < 3; ++w) {
        const std::string sql = w == 0   ? InsertStatement()
                                : w == 1 ? EditStatement(id)
                                         : DeleteStatement(id);
        const double cpu0 = Now(CLOCK_PROCESS_CPUTIME_ID), real0 = Now(CLOCK_MONOTONIC);
        WriteOnce(path, sql);
        const double cpu = Now(CLOCK_PROCESS_CPUTIME_ID) - cpu0,
                     real = Now(CLOCK_MONOTONIC) - real0;
        if (w == 0) id = HighestId(path);
        if (round < 0) continue;
        series[side][w].cpu.push_back(cpu);
        series[side][w].real.push_back(real);
        series[side][w].rows = 1;
      }
    }
  }
  const char *const names[3] = {"insert", "edit (UPDATE by ID)", "delete (by ID)"};
  for (int w = 0; w < 3; ++w) {
    std::printf("\n%s of a snippet (a connection each, with the commit's syncs)\n", names[w]);
    PrintSide("Jet (written in place)", series[0][w]);
    PrintSide("driver's format", series[1][w]);
    PrintRatio("driver format", series[0][w], series[1][w], 0);
  }
}

void BenchLarge(Subject &large, const Subject *smallest, const std::string &scratch, int runs) {
  std::printf("\n%s: %lld MiB, %zu tables; converted copy %lld MiB; load average %.2f\n",
              large.name.c_str(), large.size >> 20, large.tables.size(),
              FileSize(large.converted) >> 20, LoadAverage());
  const std::vector<ProgramStatement> program = ProgramStatements();
  std::vector<long> ids = BodyIds(large.converted, kBodiesPerRound);
  std::vector<std::string> pageStatements = CountStatements({"Table1"});
  pageStatements.push_back(BodyStatement(ids[ids.size() / 2]));
  pageStatements.push_back(program[0].sql);
  std::vector<long long> pages = PagesRead(large, pageStatements);
  std::printf(
      "Jet pages read: connect %s, COUNT(*) %s, a body by ID %s, the listing %s (of %lld)\n",
      Pages(pages[0]).c_str(), Pages(pages[1]).c_str(), Pages(pages[2]).c_str(),
      Pages(pages[3]).c_str(), pages[4]);

  const std::string &jet = large.jet, &own = large.converted;
  {
    std::vector<std::function<long()>> works = {[&] { return ConnectAlone(jet, ""); },
                                                [&] { return ConnectAlone(own, ""); }};
    if (smallest) works.push_back([&] { return ConnectAlone(smallest->jet, smallest->password); });
    std::vector<Series> s = Measure(runs, kConnectRepeat, works);
    std::printf("\nconnect alone (ms per connection, %d per sample)", kConnectRepeat);
    if (smallest)
      std::printf("; the smallest fixture with as many tables: %s, %lld KiB",
                  smallest->name.c_str(), smallest->size / 1024);
    std::printf("\n");
    PrintSide("Jet (read in place)", s[0]);
    PrintSide("driver's format", s[1]);
    if (smallest) {
      PrintSide("Jet, smallest fixture", s[2]);
      PrintRatio("the smallest", s[0], s[2], 0);
    }
    PrintRatio("driver format", s[0], s[1], 0);
  }
  {
    std::vector<std::string> table1 = {"Table1"};
    std::vector<Series> s = Measure(runs, kCountRepeat,
                                    {[&] { return ConnectAndCount(jet, "", table1); },
                                     [&] { return ConnectAndCount(own, "", table1); }});
    std::printf("\nconnect + SELECT COUNT(*) FROM Table1 (ms per connection, %d per sample)\n",
                kCountRepeat);
    PrintSide("Jet (read in place)", s[0]);
    PrintSide("driver's format", s[1]);
    PrintRatio("driver format", s[0], s[1], 0);
  }
  {
    std::vector<char> buffer(kBodyBuffer);
    auto bodies = [&](const std::string &path) {
      long read = 0;
      for (long id : ids) read += DriverBody(path, BodyStatement(id), buffer) > 0;
      return read;
    };
    std::vector<Series> s =
        Measure(runs, 1, {[&] { return bodies(jet); }, [&] { return bodies(own); }});
    for (Series &one : s)
      for (size_t i = 0; i < one.cpu.size(); ++i) {
        one.cpu[i] /= ids.size();
        one.real[i] /= ids.size();
      }
    std::printf(
        "\nconnect + a body by ID (ms per body; %zu IDs spread over the file, a connection "
        "each; goal under %.0f ms)\n",
        ids.size(), kBodyGoalMs);
    PrintSide("Jet (read in place)", s[0]);
    PrintSide("driver's format", s[1]);
    PrintRatio("driver format", s[0], s[1], 0);
  }
  for (const ProgramStatement &p : program) {
    std::vector<Series> s = Measure(
        runs, 1, {[&] { return DriverRows(jet, p.sql); }, [&] { return DriverRows(own, p.sql); }});
    std::printf("\n%s (a connection each)\n", p.name.c_str());
    PrintSide("Jet (read in place)", s[0]);
    PrintSide("driver's format", s[1]);
    PrintRatio("driver format", s[0], s[1], kStatementGoal);
  }
  std::printf("\nthe Jet file, read in place: ");
  ReportMemory(jet, program[0].sql);
  std::printf("the same contents in the driver's format: ");
  ReportMemory(own, program[0].sql);
  BenchWrites(large, scratch, runs);
}

[[noreturn]] void Usage() {
  Die("usage: jet_bench [--runs N (at least 5)] [--only fixtures|large|writes] [--profile "
      "STATEMENT] "
      "[--password FILE=PASSWORD]... --scratch DIR [--large FILE] FIXTURE...");
}

}  // namespace

int main(int argc, char **argv) {
  int runs = 7;
  std::string only, scratch, profile;
  std::vector<std::string> largePaths;
  std::map<std::string, std::string> passwords;
  std::vector<std::string> fixtures;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool value = i + 1 < argc;
    if (a == "--runs" && value)
      runs = std::atoi(argv[++i]);
    else if (a == "--only" && value)
      only = argv[++i];
    else if (a == "--profile" && value)
      profile = argv[++i];
    else if (a == "--scratch" && value)
      scratch = argv[++i];
    else if (a == "--large" && value)
      largePaths.push_back(argv[++i]);
    else if (a == "--password" && value) {
      std::string p = argv[++i];
      size_t eq = p.find('=');
      if (eq == std::string::npos) Usage();
      passwords[p.substr(0, eq)] = p.substr(eq + 1);
    } else if (a[0] != '-')
      fixtures.push_back(a);
    else
      Usage();
  }
  if (scratch.empty() || runs < 5 || (fixtures.empty() && largePaths.empty())) Usage();
  UseBuildOdbcRegistration();
  if (!profile.empty()) {
    if (largePaths.empty()) Usage();
    for (const std::string &largePath : largePaths)
      for (const ProgramStatement &p : ProgramStatements())
        if (p.name.find(profile) != std::string::npos)
          for (int round = 0; round < runs; ++round) DriverRows(largePath, p.sql);
    return 0;
  }

  auto subjectOf = [&](const std::string &path) {
    Subject s;
    s.name = BaseName(path);
    s.jet = path;
    s.size = FileSize(path);
    auto p = passwords.find(s.name);
    if (p != passwords.end()) s.password = p->second;
    s.tables = ListTables(s.jet, s.password);
    MakeConverted(s, scratch);
    return s;
  };
  std::vector<Subject> subjects;
  for (const std::string &f : fixtures) subjects.push_back(subjectOf(f));
  std::printf("%d rounds of each case; load average %.2f on %ld processors\n", runs, LoadAverage(),
              sysconf(_SC_NPROCESSORS_ONLN));
  if (!subjects.empty() && (only.empty() || only == "fixtures")) BenchFixtures(subjects, runs);
  if (!(only.empty() || only == "large" || only == "writes")) largePaths.clear();
  for (const std::string &largePath : largePaths) {
    Subject large = subjectOf(largePath);
    if (large.converted.empty())
      Die("the driver would not convert " + largePath + ": " + large.refused);
    // Connecting is timed beside the smallest fixture with as many tables,
    // so that only the file's size differs.
    const Subject *smallest = nullptr;
    for (const Subject &s : subjects)
      if (s.password.empty() && s.tables.size() == large.tables.size() &&
          (!smallest || s.size < smallest->size))
        smallest = &s;
    if (only == "writes")
      BenchWrites(large, scratch, runs);
    else
      BenchLarge(large, smallest, scratch, runs);
  }

  std::printf("\nload average at the end %.2f\n", LoadAverage());
  return 0;
}
