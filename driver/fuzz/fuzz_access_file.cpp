#include "fuzz_targets.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/driver_error.h"
#include "storage/storage.h"

namespace {

// Whole-number fields looked up through an index per table at most: enough
// to reach every index's first field in the genuine files, few enough to
// keep the target fast.
constexpr size_t kMostSeeks = 4;

std::string ReadWhole(const std::string &path, bool &exists) {
  std::string bytes;
  FILE *f = std::fopen(path.c_str(), "rb");
  exists = f != nullptr;
  if (!f) return bytes;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

bool Exists(const std::string &path) {
  bool exists;
  ReadWhole(path, exists);
  return exists;
}

[[noreturn]] void Broken(const std::string &what, const std::string &detail) {
  std::fprintf(stderr, "fuzz_access_file: %s: %s\n", what.c_str(), detail.c_str());
  std::abort();
}

// What a failing statement may say: a name the SQL cannot spell (42xxx),
// or damage, which names the file (HY000). Anything else means the reader
// let damage through to a layer that cannot tell it.
void CheckReadError(const DriverError &e, const std::string &path, const std::string &sql) {
  const std::string message = e.what();
  if (e.sqlstate.compare(0, 2, "42") == 0) return;
  if (e.sqlstate == "HY000" && message.find(path) != std::string::npos) return;
  Broken("a read failed without naming the file", sql + " -> [" + e.sqlstate + "] " + message);
}

void Read(Database &d, const std::string &sql, const std::string &path) {
  try {
    RunAndRead(d, sql);
  } catch (const DriverError &e) {
    CheckReadError(e, path, sql);
  }
}

bool WholeNumber(AccessType type) {
  return type == AccessType::Byte || type == AccessType::Integer || type == AccessType::Long ||
         type == AccessType::Counter;
}

// A write that changes something, in place: the first table's rows
// deleted (their index entries and long values with them). Whatever fails,
// the file must be as it was; nothing is ever left beside it.
void WriteOnce(Database &d, const std::string &table, const std::string &path,
               const std::string &input) {
  bool failed = false;
  std::string error;
  try {
    RunAndRead(d, "DELETE FROM [" + table + "]");
  } catch (const DriverError &e) {
    failed = true;
    error = e.sqlstate + " " + e.what();
  }
  bool exists;
  const std::string now = ReadWhole(path, exists);
  if (Exists(path + "-jetjournal")) Broken("a write left its journal", error);
  if (failed && now != input) Broken("a failed write changed the file", error);
  if (!failed && now.substr(0, 0x20) != input.substr(0, 0x20))
    Broken("a write changed the file's header", error);
}

}  // namespace

int FuzzAccessFile(const uint8_t *data, size_t size) {
  const std::string path = FuzzScratchFolder() + "/file.mdb";
  const std::string input(reinterpret_cast<const char *>(data), size);
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  Database d;
  try {
    // The protected genuine file's password; files without one ignore it.
    OpenDatabase(d, path, path, "password");
    const bool jet = d.jetSource;
    std::vector<TableDef> tables;
    for (const auto &table : d.tables) tables.push_back(table.second);
    for (const TableDef &table : tables) {
      const std::string name = "[" + table.name + "]";
      Read(d, "SELECT * FROM " + name, path);
      Read(d, "SELECT COUNT(*) FROM " + name, path);
      size_t seeks = 0;
      for (const ColumnDef &column : table.columns) {
        if (!WholeNumber(column.type) || seeks++ == kMostSeeks) continue;
        Read(d, "SELECT * FROM " + name + " WHERE [" + column.name + "] = 1", path);
      }
    }
    if (jet && !tables.empty()) WriteOnce(d, tables.front().name, path, input);
  } catch (const DriverError &e) {
    const std::string message = e.what();
    const bool password = e.sqlstate == "HY000" && message == "Not a valid password.";
    if (!password && (e.sqlstate != "08001" || message.find(path) == std::string::npos))
      Broken("opening failed without naming the file", e.sqlstate + " " + e.what());
  }
  CloseDatabase(d);
  for (const char *suffix : {"", "-wal", "-shm", "-journal", "-jetjournal", ".ldb"})
    std::remove((path + suffix).c_str());
  return 0;
}
