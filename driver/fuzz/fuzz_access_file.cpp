#include "fuzz_targets.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/driver_error.h"
#include "storage/storage.h"

int FuzzAccessFile(const uint8_t *data, size_t size) {
  const std::string path = FuzzScratchFolder() + "/file.mdb";
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  Database d;
  try {
    OpenDatabase(d, path, path);
    std::vector<std::string> names;
    for (const auto &table : d.tables) names.push_back(table.second.name);
    for (const std::string &name : names) {
      try {
        RunAndRead(d, "SELECT * FROM [" + name + "]");
      } catch (const DriverError &) {
        // a name the SQL cannot spell, such as one holding ']'
      }
    }
  } catch (const DriverError &) {
  }
  CloseDatabase(d);
  std::remove(path.c_str());
  std::remove((path + "-wal").c_str());
  std::remove((path + "-shm").c_str());
  return 0;
}
