// Read-only memory maps of database files, one per file and length for the
// whole process, kept from one connection to the next: the program opens a
// connection for every statement, and a new map would be built and faulted
// in each time. Both the SQLite file layer (storage/shared_map_vfs.h) and
// the reader of Access files (jet/) read through them.
#ifndef TALLIX_DRIVER_SRC_COMMON_FILE_MAPS_H
#define TALLIX_DRIVER_SRC_COMMON_FILE_MAPS_H
#include <cstdint>
#include <memory>
#include <string>
#include <sys/stat.h>

struct FileMap {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  const unsigned char *base = nullptr;
  int64_t size = 0;
  ~FileMap();
};

// A map of the first size bytes of the file at path, open as fd and
// described by st, shared with the other holders of a map of that file and
// length. A map of another length of the same file is dropped from the
// process's list (its holders keep it). Maps nobody holds stay for the next
// connection, the few most recently used only, and go when their file is
// deleted or replaced. nullptr when the file cannot be mapped; throws
// std::bad_alloc, no map made, when memory runs out. fd may be closed
// afterwards; the map stays valid.
std::shared_ptr<const FileMap> AcquireFileMap(const char *path, const struct stat &st, int fd,
                                              int64_t size);

#endif
