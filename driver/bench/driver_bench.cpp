// driver_bench [benchmark flags] DATABASE
//
// Times the two statements the program sends most, through the driver,
// against a plain SQLite query with SQLite's own LIKE over the same file
// in the same run, and prints the ratios.
#include "odbc_client.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

namespace {

std::string gDatabase;

// "Find all words" over the entire message for the text sort,array, as the
// program builds it: each column padded with a blank at both ends, the
// delimiter classes around each word, the star in the classes turned into
// a percent sign, AND inside a column's group and OR between the groups.
#define OPEN_CLASS "[\r\t\n. ,/?!@#$%^&%()]"
#define CLOSE_CLASS "[. ,/?!@#$%^&%()]"
#define WORD(w) "'%" OPEN_CLASS w CLOSE_CLASS "%'"
const char *const kDriverSearch =
    "SELECT ID, date_recvd, author, email, subject, revision, typecode FROM Table1 WHERE "
    "(' ' & subject & ' ') LIKE " WORD("sort") " AND (' ' & subject & ' ') LIKE " WORD("array")
    " OR (' ' & msgcode & ' ') LIKE " WORD("sort") " AND (' ' & msgcode & ' ') LIKE " WORD("array")
    " OR (' ' & author & ' ') LIKE " WORD("sort") " AND (' ' & author & ' ') LIKE " WORD("array")
    " ORDER BY ID DESC";
#undef WORD
#undef CLOSE_CLASS
#undef OPEN_CLASS

// The same search as SQLite alone would run it: plain substrings.
const char *const kSqliteSearch =
    "SELECT ID, date_recvd, author, email, subject, revision, typecode FROM Table1 WHERE "
    "subject LIKE '%sort%' AND subject LIKE '%array%'"
    " OR msgcode LIKE '%sort%' AND msgcode LIKE '%array%'"
    " OR author LIKE '%sort%' AND author LIKE '%array%'"
    " ORDER BY ID DESC";

const char *const kListing =
    "SELECT ID, date_recvd, author, email, subject, revision, typecode FROM Table1 ORDER BY ID DESC";

// The program reads each cell into a buffer of this size.
const size_t kCellBuffer = 1280;

// Runs `sql` through the driver and reads every cell of every row with
// SQLGetData, as the program's query runner does. Returns the row count,
// or -1 with the driver's message printed.
long runThroughDriver(OdbcLink &link, const char *sql) {
  std::string error;
  if (!ExecSql(link, sql, &error)) {
    std::fprintf(stderr, "driver: %s\n", error.c_str());
    return -1;
  }
  SQLSMALLINT columns = 0;
  SQLNumResultCols(link.stmt, &columns);
  char cell[kCellBuffer];
  long rows = 0;
  while (SQLFetch(link.stmt) == SQL_SUCCESS) {
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
      SQLLEN ind = 0;
      SQLGetData(link.stmt, c, SQL_C_CHAR, cell, sizeof cell, &ind);
      benchmark::DoNotOptimize(cell[0]);
    }
    ++rows;
  }
  SQLFreeStmt(link.stmt, SQL_CLOSE);
  return rows;
}

// Runs `sql` with SQLite and copies every cell into a buffer of the same
// size. Returns the row count, or -1 with SQLite's message printed.
long runThroughSqlite(sqlite3 *db, const char *sql) {
  sqlite3_stmt *st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    return -1;
  }
  char cell[kCellBuffer];
  int columns = sqlite3_column_count(st);
  long rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      const unsigned char *text = sqlite3_column_text(st, c);
      size_t len = static_cast<size_t>(sqlite3_column_bytes(st, c));
      if (len >= sizeof cell) len = sizeof cell - 1;
      if (text) std::memcpy(cell, text, len);
      cell[len] = '\0';
      benchmark::DoNotOptimize(cell[0]);
    }
    ++rows;
  }
  sqlite3_finalize(st);
  return rows;
}

void benchDriver(benchmark::State &state, const char *sql) {
  OdbcLink link;
  std::string error;
  if (!OpenLink(link, gDatabase, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  long rows = 0;
  for (auto _ : state) {
    rows = runThroughDriver(link, sql);
    if (rows < 0) {
      state.SkipWithError("statement failed");
      break;
    }
  }
  CloseLink(link);
  state.counters["rows"] = static_cast<double>(rows);
}

void benchSqlite(benchmark::State &state, const char *sql) {
  sqlite3 *db = nullptr;
  if (sqlite3_open_v2(gDatabase.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_close(db);
    return;
  }
  long rows = 0;
  for (auto _ : state) {
    rows = runThroughSqlite(db, sql);
    if (rows < 0) {
      state.SkipWithError("statement failed");
      break;
    }
  }
  sqlite3_close(db);
  state.counters["rows"] = static_cast<double>(rows);
}

BENCHMARK_CAPTURE(benchDriver, search, kDriverSearch)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(benchSqlite, search, kSqliteSearch)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(benchDriver, listing, kListing)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(benchSqlite, listing, kListing)->Unit(benchmark::kMillisecond)->MinTime(2);

// Keeps the mean real time of every run by name, for the ratios.
// Keeps the mean real and CPU time of every run by name, for the ratios.
// With repetitions, the mean over them ("_mean") replaces the single runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  struct Times {
    double real = 0, cpu = 0;
  };
  std::map<std::string, Times> millis;
  explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.error_occurred || run.iterations <= 0) continue;
      bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
      if (run.run_type == Run::RT_Iteration || mean)
        millis[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void printRatio(const RatioReporter &r, const char *what, double goal) {
  auto driver = r.millis.find(std::string("benchDriver/") + what);
  auto sqlite = r.millis.find(std::string("benchSqlite/") + what);
  if (driver == r.millis.end() || sqlite == r.millis.end()) return;
  // Both: real time is what a user waits, CPU time what stays comparable
  // when other processes share the machine.
  double real = driver->second.real / sqlite->second.real;
  double cpu = driver->second.cpu / sqlite->second.cpu;
  std::printf("%-8s real: driver %7.1f ms, sqlite %7.1f ms, ratio %.2fx   "
              "CPU: driver %7.1f ms, sqlite %7.1f ms, ratio %.2fx   (goal %.1fx)\n",
              what, driver->second.real, sqlite->second.real, real, driver->second.cpu,
              sqlite->second.cpu, cpu, goal);
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: driver_bench [benchmark flags] DATABASE\n");
    return 2;
  }
  gDatabase = argv[1];
  // Both sides read the file from the page cache, not the disk.
  sqlite3 *db = nullptr;
  if (sqlite3_open_v2(gDatabase.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
      runThroughSqlite(db, "SELECT msgcode FROM Table1") < 0) {
    std::fprintf(stderr, "driver_bench: cannot read %s\n", gDatabase.c_str());
    sqlite3_close(db);
    return 1;
  }
  sqlite3_close(db);

  RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                               : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  printRatio(reporter, "search", 1.0);
  printRatio(reporter, "listing", 1.2);
  benchmark::Shutdown();
  return 0;
}
