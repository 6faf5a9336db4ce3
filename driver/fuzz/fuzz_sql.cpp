#include "fuzz_targets.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/driver_error.h"
#include "sql/sql_to_sqlite.h"
#include "storage/storage.h"

namespace {

// The program's table with a few rows: NULLs, dates, an apostrophe and a
// long body, so that SELECTs, LIKE and updates meet real values.
const char *const kSetup[] = {
    "CREATE TABLE Table1 (ID COUNTER PRIMARY KEY, date_recvd DATETIME, author TEXT(50), "
    "email TEXT(100), subject TEXT(255), revision LONG, typecode LONG, msgcode MEMO)",
    "INSERT INTO Table1 (date_recvd, author, email, subject, revision, typecode, msgcode) "
    "VALUES (#05/17/08 14:03:09#, 'Ann', 'ann@x', 'Sort [fast]', 1, 2, 'Print \"hi\"')",
    "INSERT INTO Table1 (date_recvd, author, subject, revision, typecode, msgcode) "
    "VALUES (#12/31/99 23:59:59#, 'O''Dowd', '50% off_', 0, 1, 'For i = 1 To 10: Next')",
    "INSERT INTO Table1 (subject) VALUES (NULL)",
};

std::string ReadWhole(const std::string &path) {
  std::string bytes;
  if (FILE *f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

void WriteWhole(const std::string &path, const std::string &bytes) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

// The scratch database's bytes, made once; each input runs on a fresh copy
// so that no input changes what the next one meets.
const std::string &Pristine() {
  static const std::string bytes = [] {
    std::string path = FuzzScratchFolder() + "/pristine.mdb";
    WriteWhole(path, "");
    Database d;
    OpenDatabase(d, path, path);
    for (const char *sql : kSetup) RunAndRead(d, sql);
    CloseDatabase(d);
    return ReadWhole(path);
  }();
  return bytes;
}

}  // namespace

int FuzzSql(const uint8_t *data, size_t size) {
  const std::string path = FuzzScratchFolder() + "/scratch.mdb";
  WriteWhole(path, Pristine());
  const std::string sql(reinterpret_cast<const char *>(data), size);
  Database d;
  try {
    OpenDatabase(d, path, path);
    std::vector<ResultColumn> columns;
    try {
      DescribeSql(d, sql, columns);
    } catch (const DriverError &) {
    }
    RunAndRead(d, sql);
  } catch (const DriverError &) {
  }
  CloseDatabase(d);
  return 0;
}
