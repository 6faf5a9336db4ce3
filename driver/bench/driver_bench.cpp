// driver_bench [--runs N] [--only CASE] [--profile driver|sqlite|defaults] DATABASE...
//
// Times the statements the program sends, the way it sends them, through
// the driver and through SQLite alone on the same file in the same run, and
// prints each ratio with its spread. Every statement gets a connection of
// its own (the program connects anew for each listing, each file it
// searches and each body it reads), every cell is read with SQLGetData
// into the program's cell buffer, and a body into its body buffer, in
// pieces when it is longer.
//
// SQLite runs twice: with the settings the driver gives its connections
// (kSameSettings) and with SQLite's defaults. The rounds interleave the
// three sides so that they share the machine's noise; the figures are the
// minimum and the median over the rounds, in CPU time (what stays
// comparable while other processes share the machine) and in real time.
//
// It also reports the memory of a process that lists the file through the
// driver, and the cost of idle connections (see ReportMemory). Given the
// same sample at growing sizes, smallest first, it runs each in turn and
// then shows how each case's time grows with the file: from those figures,
// and from rounds that time each two files in turn.
#include "bench_link.h"
#include "odbc_client.h"
#include "store/search_statement.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Bodies read per round of the body case, each with its own connection.
constexpr int kBodiesPerRound = 500;

// What the driver sets on every connection it opens in a 64-bit process
// (driver/src/storage.cpp), for SQLite's "same settings" side: the whole
// file mapped (SQLite's own file layer caps the map at its build's limit,
// 2 GiB in Debian's).
const char *const kSameSettings =
    "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL; PRAGMA mmap_size = 1099511627776;";
// The driver's setting before its files were kept whole at every commit.
const char *const kWriteAheadLog = "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;";

enum class Side { Driver, SqliteSame, SqliteDefaults };
const char *const kSideNames[] = {"driver", "sqlite (same settings)", "sqlite (defaults)"};

struct Case {
  std::string name;
  std::string driverSql;  // Access SQL as the program builds it
  std::string sqliteSql;  // the same work in SQLite's own SQL
  bool body = false;      // reads bodies by ID instead of one listing
};

struct Sample {
  double cpu = 0, real = 0;  // milliseconds
  long rows = 0;
};

// ---------------------------------------------------------------- driver

// ---------------------------------------------------------------- SQLite

sqlite3 *OpenSqlite(const std::string &path, Side side) {
  sqlite3 *db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    Die("sqlite cannot open " + path);
  if (side == Side::SqliteSame) {
    sqlite3_busy_timeout(db, 10000);
    if (sqlite3_exec(db, kSameSettings, nullptr, nullptr, nullptr) != SQLITE_OK)
      Die(std::string("sqlite: ") + sqlite3_errmsg(db));
  }
  return db;
}

sqlite3_stmt *PrepareSqlite(sqlite3 *db, const std::string &sql) {
  sqlite3_stmt *st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
    Die(std::string("sqlite: ") + sqlite3_errmsg(db) + "\n  " + sql);
  return st;
}

// Copies a value as SQLGetData would: as much as fits, terminated.
void CopyCell(sqlite3_stmt *st, int column, char *cell, size_t size) {
  const unsigned char *text = sqlite3_column_text(st, column);
  size_t length = (size_t)sqlite3_column_bytes(st, column);
  if (length >= size) length = size - 1;
  if (text) std::memcpy(cell, text, length);
  cell[length] = '\0';
}

long SqliteRows(const std::string &path, const std::string &sql, Side side) {
  sqlite3 *db = OpenSqlite(path, side);
  sqlite3_stmt *st = PrepareSqlite(db, sql);
  int columns = sqlite3_column_count(st);
  char cell[kCellBuffer];
  long rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) CopyCell(st, c, cell, sizeof cell);
    ++rows;
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

long SqliteBody(const std::string &path, const std::string &sql, Side side,
                std::vector<char> &buffer) {
  sqlite3 *db = OpenSqlite(path, side);
  sqlite3_stmt *st = PrepareSqlite(db, sql);
  long length = 0;
  if (sqlite3_step(st) == SQLITE_ROW) {
    CopyCell(st, 0, buffer.data(), buffer.size());
    length = sqlite3_column_bytes(st, 0);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return length;
}

// ---------------------------------------------------------------- cases

// SQLite's own LIKE for the same search: each word as a plain substring
// (SQLite's LIKE has no character classes) over the same columns, joined
// the same way; a phrase as itself.
std::string SqliteSearch(const std::vector<std::string> &words, const char *join) {
  std::string sql = std::string(SnippetSelect) + "Table1 WHERE ";
  const char *const columns[] = {"subject", "msgcode", "author"};
  for (int c = 0; c < 3; ++c) {
    if (c) sql += " OR ";
    sql += "(";
    for (size_t w = 0; w < words.size(); ++w) {
      if (w) sql += std::string(" ") + join + " ";
      sql += std::string(columns[c]) + " LIKE '%" + words[w] + "%'";
    }
    sql += ")";
  }
  return sql + " ORDER BY ID DESC";
}

std::vector<Case> MakeCases() {
  std::vector<Case> cases;
  // The program's statements in order: the listing and the three searches.
  std::vector<ProgramStatement> program = ProgramStatements();
  cases.push_back({program[0].name, program[0].sql, program[0].sql});
  cases.push_back({program[1].name, program[1].sql, SqliteSearch({"sort", "array"}, "AND")});
  cases.push_back({program[2].name, program[2].sql, SqliteSearch({"bubb"}, "AND")});
  cases.push_back({program[3].name, program[3].sql, SqliteSearch({"quick sort"}, "AND")});
  cases.push_back({"body", "", "", true});
  return cases;
}

// Whether --only (a part of the case's name, or empty for all) picks c.
bool Picked(const Case &c, const std::string &only) {
  return only.empty() || c.name.find(only) != std::string::npos;
}

// The growth goal for a file grown by grown: linear, with a tenth to spare.
double GrowthGoal(double grown) { return grown * 1.1; }

Sample RunOnce(const Case &c, Side side, const std::string &path, const std::vector<long> &ids,
               std::vector<char> &buffer) {
  double cpu0 = Now(CLOCK_PROCESS_CPUTIME_ID), real0 = Now(CLOCK_MONOTONIC);
  long rows = 0;
  if (c.body) {
    for (long id : ids) {
      std::string sql = BodyStatement(id);
      long got = side == Side::Driver ? DriverBody(path, sql, buffer)
                                      : SqliteBody(path, sql, side, buffer);
      rows += got > 0;
    }
  } else {
    rows =
        side == Side::Driver ? DriverRows(path, c.driverSql) : SqliteRows(path, c.sqliteSql, side);
  }
  Sample s;
  s.cpu = Now(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
  s.real = Now(CLOCK_MONOTONIC) - real0;
  s.rows = rows;
  return s;
}

// ---------------------------------------------------------------- writes

// The program's three writes, each on a connection of its own, as a user
// adds, edits and deletes a snippet: through the driver (its rollback
// journal), and through SQLite with the same settings and with the
// write-ahead log the driver used before, each on a small file of its own
// in the folder of the database (the cost is the syncs, not the size).
const char *const kWrites[] = {
    "INSERT INTO Table1 (subject, author, msgcode, date_recvd) VALUES ('bench write', 'bench', "
    "'Print \"written\"', #1/2/2026 10:00:00#)",
    "UPDATE Table1 SET msgcode = 'Print \"edited\"' WHERE subject = 'bench write'",
    "DELETE FROM Table1 WHERE subject = 'bench write'"};

void BenchWrites(const std::string &path, int runs) {
  const std::string folder = path.substr(0, path.find_last_of('/') + 1);
  const std::string files[3] = {folder + "bench-writes-driver.mdb",
                                folder + "bench-writes-sqlite.mdb",
                                folder + "bench-writes-wal.mdb"};
  for (const std::string &f : files) {
    std::remove(f.c_str());
    std::remove((f + "-wal").c_str());
    std::remove((f + "-shm").c_str());
  }
  // A small snippet file made through the driver, copied for each side.
  {
    FILE *empty = std::fopen(files[0].c_str(), "wb");
    if (!empty) Die("cannot create " + files[0]);
    std::fclose(empty);
    ProgramLink link;
    Connect(link, files[0]);
    Execute(link,
            "CREATE TABLE Table1 (ID COUNTER PRIMARY KEY, date_recvd DATETIME, author TEXT(50), "
            "email TEXT(100), subject TEXT(255), revision LONG, typecode LONG, msgcode MEMO)");
    Disconnect(link);
  }
  for (int k = 1; k < 3; ++k) {
    const std::string copy = "cp '" + files[0] + "' '" + files[k] + "'";
    if (std::system(copy.c_str()) != 0) Die("cannot copy " + files[0]);
  }
  // SQLite spells the date and the quotes its own way.
  const std::string sqliteWrites[] = {
      "INSERT INTO Table1 (subject, author, msgcode, date_recvd) VALUES ('bench write', 'bench', "
      "'Print \"written\"', '2026-01-02 10:00:00')",
      "UPDATE Table1 SET msgcode = 'Print \"edited\"' WHERE subject = 'bench write'",
      "DELETE FROM Table1 WHERE subject = 'bench write'"};
  const char *const names[3] = {"driver (rollback journal)", "sqlite (same settings)",
                                "sqlite (write-ahead log)"};
  Series series[3];
  for (int round = -1; round < runs; ++round) {  // round -1 unmeasured
    for (int k = 0; k < 3; ++k) {
      const int side = ((round < 0 ? 0 : round) + k) % 3;
      const double cpu0 = Now(CLOCK_PROCESS_CPUTIME_ID), real0 = Now(CLOCK_MONOTONIC);
      for (int w = 0; w < 3; ++w) {
        if (side == 0) {
          ProgramLink link;
          Connect(link, files[0]);
          Execute(link, kWrites[w]);
          Disconnect(link);
          continue;
        }
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(files[side].c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
          Die("sqlite cannot open " + files[side]);
        sqlite3_busy_timeout(db, 10000);
        const std::string sql =
            std::string(side == 1 ? kSameSettings : kWriteAheadLog) + sqliteWrites[w];
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
          Die(std::string("sqlite: ") + sqlite3_errmsg(db));
        sqlite3_close(db);
      }
      if (round < 0) continue;
      series[side].cpu.push_back(Now(CLOCK_PROCESS_CPUTIME_ID) - cpu0);
      series[side].real.push_back(Now(CLOCK_MONOTONIC) - real0);
      series[side].rows = 3;
    }
  }
  std::printf("\nwrites: insert, edit and delete a snippet (a connection each)\n");
  for (int side = 0; side < 3; ++side) PrintSide(names[side], series[side]);
  PrintRatio("same settings", series[0], series[1], 0);
  PrintRatio("the former setting", series[0], series[2], 0);
  for (const std::string &f : files) {
    std::remove(f.c_str());
    std::remove((f + "-wal").c_str());
    std::remove((f + "-shm").c_str());
  }
}

// ---------------------------------------------------------------- sizes

// The driver's and SQLite's (same settings) median CPU time of each case
// on one file, for the growth with the file's size.
struct FileFigures {
  std::string path;
  long snippets = 0;
  long long bytes = 0;
  std::vector<double> driver, sqlite;  // by case, -1 when not run
};

long long FileBytes(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

// Runs the cases on one file, printing each, and returns their medians.
FileFigures BenchFile(const std::string &path, const std::vector<Case> &cases, int runs,
                      const std::string &only) {
  FileFigures figures;
  figures.path = path;
  figures.bytes = FileBytes(path);
  std::vector<long> ids = BodyIds(path, kBodiesPerRound);
  std::vector<char> buffer(kBodyBuffer);
  // The sample numbers its snippets without gaps.
  figures.snippets = ids.empty() ? 0 : ids.back() - ids.front() + 1;
  std::printf("\n== %s: %ld snippets, %.0f MB\n", path.c_str(), figures.snippets,
              figures.bytes / 1e6);
  if (only.empty() || only == "memory") ReportMemory(path, cases[0].driverSql);
  std::printf(
      "%d rounds of each case; a connection per statement; load average %.2f on %ld processors\n",
      runs, LoadAverage(), sysconf(_SC_NPROCESSORS_ONLN));
  for (const Case &c : cases) {
    figures.driver.push_back(-1);
    figures.sqlite.push_back(-1);
    if (!Picked(c, only)) continue;
    Series series[3];
    // One round unmeasured brings the file into the page cache.
    for (int side = 0; side < 3; ++side) RunOnce(c, (Side)side, path, ids, buffer);
    for (int round = 0; round < runs; ++round) {
      for (int k = 0; k < 3; ++k) {
        int side = (round + k) % 3;  // each side takes each place in turn
        Sample s = RunOnce(c, (Side)side, path, ids, buffer);
        series[side].cpu.push_back(s.cpu);
        series[side].real.push_back(s.real);
        series[side].rows = s.rows;
      }
    }
    std::printf(
        "\n%s%s\n", c.name.c_str(),
        c.body ? (" (" + std::to_string(ids.size()) + " bodies, a connection each)").c_str() : "");
    for (int side = 0; side < 3; ++side) PrintSide(kSideNames[side], series[side]);
    bool search = c.name.rfind("search", 0) == 0;
    PrintRatio("same settings", series[0], series[1], c.name == "listing" ? 1.0 : search ? 0.5 : 0);
    PrintRatio("defaults", series[0], series[2], 0);
    figures.driver.back() = Median(series[0].cpu);
    figures.sqlite.back() = Median(series[1].cpu);
  }
  std::printf("\nload average after %s %.2f\n", path.c_str(), LoadAverage());
  return figures;
}

// How each case's time grows from one file to the next larger: the
// driver's median CPU time over the smaller file's, beside the growth in
// snippets; the goal is the snippets' growth with a tenth to spare. The
// body case reads the same number of bodies at every size: it has none.
void PrintGrowth(const std::vector<Case> &cases, const std::vector<FileFigures> &files) {
  std::printf("\ngrowth with the file (median CPU time, driver; SQLite same settings beside)\n");
  for (size_t f = 1; f < files.size(); ++f) {
    const FileFigures &a = files[f - 1], &b = files[f];
    if (a.snippets <= 0 || b.snippets <= 0) continue;
    const double grown = (double)b.snippets / a.snippets;
    std::printf("  %ld -> %ld snippets (x%.2f), %.0f -> %.0f MB\n", a.snippets, b.snippets, grown,
                a.bytes / 1e6, b.bytes / 1e6);
    for (size_t c = 0; c < cases.size(); ++c) {
      if (a.driver[c] <= 0 || b.driver[c] <= 0) continue;
      std::printf("    %-26s driver %8.1f -> %8.1f ms  x%.2f", cases[c].name.c_str(), a.driver[c],
                  b.driver[c], b.driver[c] / a.driver[c]);
      if (!cases[c].body) std::printf(" (goal x%.2f)", GrowthGoal(grown));
      std::printf("   sqlite x%.2f\n", b.sqlite[c] / a.sqlite[c]);
    }
  }
}

// The same growth with the two files timed in alternate rounds, the
// driver only: the figures above time one file minutes after the other,
// and this machine's speed drifts more than that in minutes. Each round
// runs the smaller file and the larger one back to back (in turns which
// comes first); the growth is the median of the rounds' ratios.
void PrintInterleavedGrowth(const std::vector<Case> &cases, const std::vector<FileFigures> &files,
                            int runs, const std::string &only) {
  std::printf("\ngrowth with the file, the two files in alternate rounds (driver, CPU time)\n");
  std::vector<long> noIds;
  std::vector<char> buffer;
  for (size_t f = 1; f < files.size(); ++f) {
    const FileFigures &a = files[f - 1], &b = files[f];
    if (a.snippets <= 0 || b.snippets <= 0) continue;
    const double grown = (double)b.snippets / a.snippets;
    std::printf("  %ld -> %ld snippets (x%.2f)\n", a.snippets, b.snippets, grown);
    for (const Case &c : cases) {
      if (c.body || !Picked(c, only)) continue;
      RunOnce(c, Side::Driver, a.path, noIds, buffer);  // unmeasured, as above
      RunOnce(c, Side::Driver, b.path, noIds, buffer);
      std::vector<double> ratios, small, large;
      for (int round = 0; round < runs; ++round) {
        const bool largeFirst = round % 2;
        double first = RunOnce(c, Side::Driver, largeFirst ? b.path : a.path, noIds, buffer).cpu;
        double second = RunOnce(c, Side::Driver, largeFirst ? a.path : b.path, noIds, buffer).cpu;
        small.push_back(largeFirst ? second : first);
        large.push_back(largeFirst ? first : second);
        ratios.push_back(large.back() / small.back());
      }
      std::printf(
          "    %-26s driver %8.1f -> %8.1f ms (medians)  x%.2f (rounds x%.2f-x%.2f, goal x%.2f)\n",
          c.name.c_str(), Median(small), Median(large), Median(ratios), Min(ratios), Max(ratios),
          GrowthGoal(grown));
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  int runs = 7;
  std::string only, profile;
  std::vector<std::string> paths;
  const char *const usage =
      "usage: driver_bench [--runs N (at least 5)] [--only CASE] DATABASE... (smallest first)";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc)
      runs = std::atoi(argv[++i]);
    else if (a == "--only" && i + 1 < argc)
      only = argv[++i];
    else if (a == "--profile" && i + 1 < argc)
      profile = argv[++i];
    else if (a[0] != '-')
      paths.push_back(a);
    else
      Die(usage);
  }
  if (paths.empty() || runs < 5) Die(usage);
  UseBuildOdbcRegistration();
  std::vector<Case> cases = MakeCases();

  if (!profile.empty()) {
    // Runs one side of the cases alone on the first file, for a profiler.
    std::vector<long> ids = BodyIds(paths[0], kBodiesPerRound);
    std::vector<char> buffer(kBodyBuffer);
    int side = profile == "driver" ? 0 : profile == "sqlite" ? 1 : 2;
    for (const Case &c : cases)
      if (!only.empty() && c.name.find(only) != std::string::npos)
        for (int round = 0; round < runs; ++round) RunOnce(c, (Side)side, paths[0], ids, buffer);
    return 0;
  }
  std::vector<FileFigures> files;
  for (const std::string &path : paths) files.push_back(BenchFile(path, cases, runs, only));
  if (files.size() > 1) {
    PrintGrowth(cases, files);
    PrintInterleavedGrowth(cases, files, runs, only);
  }
  if (only.empty() || only == "writes") BenchWrites(paths[0], runs);
  std::printf("\nload average at the end %.2f\n", LoadAverage());
  return 0;
}
