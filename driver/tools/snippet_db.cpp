#include "snippet_db.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

const char *const kCreateSnippetTable =
    "CREATE TABLE Table1 (ID COUNTER PRIMARY KEY, date_recvd DATETIME, "
    "author TEXT(255), email TEXT(255), subject TEXT(255), "
    "revision LONG, typecode LONG, msgcode MEMO)";

// Removes the temporary database and whatever side files the storage
// engine may have left beside it.
static void removeTemporary(const std::string &temp) {
  for (const char *suffix : {"", "-journal", "-wal", "-shm", "-jetjournal"}) {
    std::remove((temp + suffix).c_str());
  }
}

// Writes all of size bytes to fd; false (errno set) when it cannot.
static bool writeAll(int fd, const unsigned char *bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool MakeDatabaseFile(const std::string &path,
                      const std::function<bool(OdbcLink &, std::string *)> &fill,
                      std::string *error, DatabaseFormat format) {
  std::string temp = path + ".tmp" + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) {
    *error = "cannot create " + temp + ": " + std::strerror(errno);
    return false;
  }
  bool written = format == DatabaseFormat::Driver || writeAll(fd, kEmptyJet4, kEmptyJet4Size);
  if (close(fd) != 0) written = false;
  if (!written) {
    *error = "cannot write " + temp + ": " + std::strerror(errno);
    removeTemporary(temp);
    return false;
  }

  OdbcLink link;
  bool ok =
      OpenLink(link, temp, error) && ExecSql(link, kCreateSnippetTable, error) && fill(link, error);
  CloseLink(link);
  // The storage engine folds its write-ahead log into the file when the
  // last connection closes; a log still there would be lost by the rename.
  if (ok && access((temp + "-wal").c_str(), F_OK) == 0) {
    *error = "the database " + temp + " was not closed cleanly";
    ok = false;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    *error = "cannot rename " + temp + " to " + path + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) removeTemporary(temp);
  return ok;
}

std::string FormatDateLiteral(int year, int month, int day, int hour, int minute, int second) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "#%02d/%02d/%02d %02d:%02d:%02d#", month, day, year % 100, hour,
                minute, second);
  return buf;
}
