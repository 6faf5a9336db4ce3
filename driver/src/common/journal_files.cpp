/*
 * Shared helpers for the driver's journals: a little-endian encoding that does not depend on host
 * byte order, a chained hash, syncing a folder after files in it change, and renaming a foreign
 * journal aside. None of them keeps state between calls.
 */
#include "common/journal_files.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

void PutLittle32(unsigned char *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

uint32_t GetLittle32(const unsigned char *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

void PutLittle64(unsigned char *p, uint64_t v) {
  PutLittle32(p, (uint32_t)v);
  PutLittle32(p + 4, (uint32_t)(v >> 32));
}

uint64_t GetLittle64(const unsigned char *p) {
  return (uint64_t)GetLittle32(p) | (uint64_t)GetLittle32(p + 4) << 32;
}

uint64_t HashBytes(const unsigned char *p, size_t size, uint64_t seed) {
  uint64_t h = seed;
  // Chains: hashing a, then b with HashBytes(a) as the seed, equals hashing both at once.
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ULL;
  return h;
}

bool SyncFolderOf(const std::string &path) noexcept {
  // A copy on the stack: a commit's last step must not fail for want of
  // memory once its pages are in the file.
  char copy[PATH_MAX];
  if (path.size() >= sizeof copy) {
    errno = ENAMETOOLONG;
    return false;
  }
  memcpy(copy, path.c_str(), path.size() + 1);
  // dirname may alter its argument, hence the copy.
  const int fd = open(dirname(copy), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  // errno is kept across close, so the caller sees fsync's error.
  const int error = errno;
  close(fd);
  errno = error;
  return ok;
}

std::string SetJournalFileAside(const std::string &journalPath) {
  char stamp[32];
  const time_t now = time(nullptr);
  struct tm local;
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", localtime_r(&now, &local));
  for (int n = 1; n < 100; ++n) {
    const std::string name =
        journalPath + "-not-its-own-" + stamp + (n == 1 ? "" : "-" + std::to_string(n));
    struct stat st;
    // lstat counts even a dangling link as a taken name.
    if (lstat(name.c_str(), &st) == 0) continue;
    if (rename(journalPath.c_str(), name.c_str()) == 0) return name;
    // A failed rename returns at once, with rename's errno.
    return "";
  }
  errno = EEXIST;
  return "";
}
