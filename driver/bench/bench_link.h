// What the driver's benchmarks share: the program's connection and the way
// it reads cells and bodies through the driver, the rounds' statistics and
// their printing, and the memory of a process that lists a file.
#ifndef TALLIX_DRIVER_BENCH_BENCH_LINK_H
#define TALLIX_DRIVER_BENCH_BENCH_LINK_H
#include <sql.h>
#include <sqlext.h>

#include <ctime>
#include <string>
#include <vector>

// The program's buffers (data/query_runner.cpp): a listing cell is read
// into 1 024 bytes, of which the grid keeps 259 characters; a body into
// 65 534 bytes.
constexpr size_t kCellBuffer = 1024;
constexpr size_t kBodyBuffer = 65534;

// Milliseconds on clock (CLOCK_PROCESS_CPUTIME_ID or CLOCK_MONOTONIC).
double Now(clockid_t clock);

// Prints what failed, naming the benchmark, and ends the process.
[[noreturn]] void Die(const std::string &what);

// The program's connection (data/odbc_connection.cpp): ODBC 2 handles, no
// prompt, a keyset-driven cursor with value concurrency.
struct ProgramLink {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
};

// Connects link to the file at path (with its database password, if any);
// dies when the driver refuses.
void Connect(ProgramLink &link, const std::string &path, const std::string &password = "");

void Disconnect(ProgramLink &link);

// Executes as ExecSQL does (reset, then SQLExecDirect) and returns the
// number of result columns; dies when the statement fails.
SQLSMALLINT Execute(ProgramLink &link, const std::string &sql);

// Every row of the statement's result, every cell read into the cell
// buffer, on a connection of its own; returns the row count.
long DriverRows(const std::string &path, const std::string &sql);

// One body on a connection of its own: the first piece into buffer, the
// rest (a body longer than the buffer) in further pieces. Returns its
// length.
long DriverBody(const std::string &path, const std::string &sql, std::vector<char> &buffer);

// The program's statement for the body of snippet id.
std::string BodyStatement(long id);

// count IDs spread evenly from the lowest to the highest ID of Table1 of
// the driver-format (SQLite) file at path, read with SQLite alone.
std::vector<long> BodyIds(const std::string &path, int count);

// The program's listing and searches, as it builds them
// (store/search_statement.h), by name.
struct ProgramStatement {
  std::string name;
  std::string sql;
};
std::vector<ProgramStatement> ProgramStatements();

// One side's figures over the rounds, in milliseconds.
struct Series {
  std::vector<double> cpu, real;
  long rows = -1;
};

double Median(std::vector<double> v);
double Min(const std::vector<double> &v);
double Max(const std::vector<double> &v);

// One line: the side's rows, CPU minimum, median and maximum, real minimum
// and median.
void PrintSide(const char *name, const Series &s);

// The first side's time over the second's: of the minima, of the medians,
// and the lowest and highest ratio of one round's pair; goal when above 0.
void PrintRatio(const char *name, const Series &first, const Series &second, double goal);

// The 1-minute load average, or -1.
double LoadAverage();

// In a process of its own, so that nothing else has run in it: lists the
// file through the driver with the listing statement twice, then holds
// idle connections, printing the process's memory at each step: resident,
// its anonymous (private) and file-backed parts, and of those the pages of
// the database file itself.
void ReportMemory(const std::string &path, const std::string &listing);

#endif
