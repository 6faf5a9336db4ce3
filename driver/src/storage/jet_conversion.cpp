#include "storage/jet_conversion.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "common/codepage.h"
#include "common/driver_error.h"
#include "jet/jet_header.h"
#include "storage/engine_functions.h"

namespace {

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

std::string Quoted(const Database &d) { return "'" + d.shownPath + "'"; }

// Syncs a file or folder to disk.
bool SyncPath(const std::string &path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// Keeps the original under a free name beside it; returns that name.
std::string KeepOriginal(const std::string &path) {
  for (int n = 1; n < 1000; ++n) {
    std::string name = path + ".access-original" + (n == 1 ? "" : "-" + std::to_string(n));
    if (link(path.c_str(), name.c_str()) == 0) return name;
    if (errno == EEXIST) continue;
    throw DriverError("HY000", "cannot keep the original as '" + name + "': " + strerror(errno));
  }
  throw DriverError("HY000", "cannot find a free name to keep the original");
}

const char kReaderName[] = "tallix-jet-reader";

// The reader program beside this module. Under Wine the host is Wine's
// loader, so neither the current folder nor PATH says where the driver is;
// the module's own path does.
std::string ReaderPath() {
  Dl_info info;
  if (dladdr((void *)&ReaderPath, &info) == 0 || !info.dli_fname) return kReaderName;
  return FolderOf(info.dli_fname) + "/" + kReaderName;
}

long long MonotonicMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// Runs the reader program on d's file, writing into the SQLite file temp,
// and returns its report (see jet_reader.h). The reader is a program of its
// own, started with posix_spawn, never a fork of the host: under Wine the
// host has many threads, and a forked copy that runs libmdb, SQLite and
// malloc can deadlock on a lock another thread held. A reader that takes
// longer than JetReadSeconds(size) is killed and the file counts as damaged.
std::string RunReader(const Database &d, const std::string &temp, long long size) {
  const std::string reader = ReaderPath();
  if (access(reader.c_str(), X_OK) != 0)
    throw DriverError("08001", "Could not open " + Quoted(d) + ": the Access file reader '" +
                                   reader + "' is missing (" + strerror(errno) + ")");
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0)
    throw DriverError("08001", "Could not open " + Quoted(d) + ": no pipe");
  Fd readEnd{pipeFds[0]};
  // Above the descriptors the reader's own are made from, so that no
  // file action below overwrites it.
  Fd writeEnd{fcntl(pipeFds[1], F_DUPFD_CLOEXEC, 4)};
  close(pipeFds[1]);
  if (writeEnd.fd < 0) throw DriverError("08001", "Could not open " + Quoted(d) + ": no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);  // libmdb chatters
  posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 3);
  std::vector<char *> argv = {
      const_cast<char *>(reader.c_str()), const_cast<char *>(d.path.c_str()),
      const_cast<char *>(d.shownPath.c_str()), const_cast<char *>(temp.c_str()), nullptr};
  pid_t child = -1;
  int rc = posix_spawn(&child, reader.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(writeEnd.fd);
  writeEnd.fd = -1;
  if (rc != 0)
    throw DriverError("08001", "Could not open " + Quoted(d) +
                                   ": cannot start the Access file reader '" + reader + "' (" +
                                   strerror(rc) + ")");
  std::string report;
  bool stuck = false;
  const long long deadline = MonotonicMs() + 1000LL * JetReadSeconds(size);
  for (;;) {
    long long left = deadline - MonotonicMs();
    if (left <= 0) {
      stuck = true;
      break;
    }
    struct pollfd pfd = {readEnd.fd, POLLIN, 0};
    int ready = poll(&pfd, 1, (int)left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) {
      stuck = true;
      break;
    }
    char buffer[512];
    ssize_t n = read(readEnd.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    report.append(buffer, (size_t)n);
  }
  if (stuck) kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (stuck)
    throw DriverError(
        "08001", "Could not open " + Quoted(d) + ": reading the Access file did not finish in " +
                     std::to_string(JetReadSeconds(size)) + " seconds; it is probably damaged");
  return report;
}

}  // namespace

void ImportJetFile(Database &d, const std::string &password) {
  struct stat st;
  if (stat(d.path.c_str(), &st) != 0)
    throw DriverError("08001", "Could not open " + Quoted(d) + ": " + strerror(errno));
  unsigned char header[kJetHeaderSize] = {};
  if (ReadFileHead(d.path, header, (int)sizeof header) != (int)sizeof header)
    throw DriverError("08001", "Could not read " + Quoted(d));
  // libmdb trusts what it reads; refuse files whose shape is already wrong.
  long long page = header[0x14] == 0 ? 2048 : 4096;
  if (st.st_size < page * 3 || st.st_size % page != 0)
    throw DriverError("08001", "Could not open " + Quoted(d) +
                                   ": the Access file is damaged (its size is not whole pages)");
  // The database password, compared exactly (letter case counts), as the
  // Access engine does before it reads anything; a file without one
  // takes no notice of a password given.
  const std::string stored = JetDatabasePassword(header);
  if (!stored.empty() && stored != Cp1252ToUtf8(password))
    throw DriverError("HY000", "Not a valid password.");

  // The reader writes an SQLite file that is then loaded into memory here.
  const char *tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tallixodbc-jet-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  Fd tempFd{mkstemp(name.data())};
  if (tempFd.fd < 0)
    throw DriverError(
        "08001", "Could not open " + Quoted(d) + ": no temporary file (" + strerror(errno) + ")");
  const std::string temp = name.data();
  struct Unlinker {
    const std::string &path;
    ~Unlinker() { unlink(path.c_str()); }
  } unlinker{temp};
  const std::string report = RunReader(d, temp, st.st_size);
  if (report.rfind("ERR ", 0) == 0 && report.size() > 10)
    throw DriverError(report.substr(4, 5).c_str(), report.substr(10));
  if (report.rfind("OK ", 0) != 0)
    throw DriverError("08001", "Could not open " + Quoted(d) +
                                   ": the Access file is damaged (its reader failed)");

  // Load the result into memory, where it stays until the first write.
  sqlite3 *file = nullptr;
  int rc =
      sqlite3_open_v2(temp.c_str(), &file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_open_v2(":memory:", &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_backup *copy = sqlite3_backup_init(d.db, "main", file, "main");
    rc = copy ? sqlite3_backup_step(copy, -1) : SQLITE_ERROR;
    if (copy) sqlite3_backup_finish(copy);
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  sqlite3_close(file);
  try {
    if (rc != SQLITE_OK)
      throw DriverError("08001", "Could not open " + Quoted(d) + ": cannot load what was read");
    sqlite3_extended_result_codes(d.db, 1);
    RegisterAccessFunctions(d.db);
    LoadCatalog(d);
  } catch (...) {
    sqlite3_close_v2(d.db);
    d.db = nullptr;
    throw;
  }
  d.jetUnconvertible = report.substr(3);
  if (!stored.empty())
    d.jetUnconvertible =
        "it is protected by a database password, which the driver's format cannot keep";
  d.jetSource = true;
  d.jetSize = st.st_size;
  d.jetModified = ModifiedNs(st);
}

void ConvertJetFile(Database &d) {
  const std::string fail =
      "Could not convert the Access file " + Quoted(d) + " to the driver's format";
  if (!d.jetUnconvertible.empty())
    throw DriverError(
        "HY000", fail + ": " + d.jetUnconvertible + "; the file is unchanged and can only be read");
  if (!sqlite3_get_autocommit(d.db))
    throw DriverError("HY000", fail + ": a transaction is open; the file is unchanged");
  // One converter at a time, locked on the folder. No descriptor of the
  // file itself is opened and closed here: once another connection has
  // converted it, closing one would drop every lock this process's
  // connections hold on the new file, and another process could then
  // checkpoint and remove a journal they still write into.
  Fd lock{open(FolderOf(d.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (lock.fd < 0 || flock(lock.fd, LOCK_EX) != 0)
    throw DriverError("HY000", fail + ": cannot lock its folder (" + strerror(errno) +
                                   "); the file is unchanged");
  struct stat st;
  unsigned char header[16] = {};
  if (stat(d.path.c_str(), &st) != 0 || ReadFileHead(d.path, header, (int)sizeof header) < 0)
    throw DriverError("HY000", fail + ": it can no longer be read (" + strerror(errno) + ")");
  std::string path = d.path, shown = d.shownPath;
  bool autocommit = d.autocommit;
  if (memcmp(header, "SQLite format 3", 16) == 0) {
    // Another connection converted it meanwhile: continue on its result.
    CloseDatabase(d);
    d = Database();
    d.autocommit = autocommit;
    OpenDatabase(d, path, shown);
    return;
  }
  if (st.st_size != d.jetSize || ModifiedNs(st) != d.jetModified)
    throw DriverError(
        "HY000",
        fail + ": it was changed by another program since it was opened; the file is unchanged");

  const std::string temp = path + ".converting";
  std::string original;
  bool madeTemp = false;
  try {
    struct stat tst;
    if (lstat(temp.c_str(), &tst) == 0) {
      // Left by a conversion that died; we hold the lock, so it is stale.
      if (!S_ISREG(tst.st_mode) || unlink(temp.c_str()) != 0)
        throw DriverError("HY000", "cannot remove '" + temp + "'");
    }
    {
      // Made private before SQLite writes into it: made by SQLite, it would
      // be readable to others (as the umask allows) until the chmod below.
      Fd made{open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
      if (made.fd < 0)
        throw DriverError("HY000", "cannot create '" + temp + "': " + strerror(errno));
      madeTemp = true;
    }
    sqlite3_stmt *vacuum = nullptr;
    int rc = sqlite3_prepare_v2(d.db, "VACUUM INTO ?1", -1, &vacuum, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(vacuum, 1, temp.c_str(), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(vacuum);
    }
    madeTemp = lstat(temp.c_str(), &tst) == 0 && S_ISREG(tst.st_mode);
    std::string message = sqlite3_errmsg(d.db);
    sqlite3_finalize(vacuum);
    if (rc != SQLITE_DONE) throw DriverError("HY000", "cannot write '" + temp + "': " + message);
    // The new file keeps the original's group (and owner, where we may
    // give it), so that those who shared the file still can. Where the
    // group cannot be kept, conversion stops if its members had rights
    // others lack.
    const uid_t owner = geteuid() == 0 ? st.st_uid : (uid_t)-1;
    if (chown(temp.c_str(), owner, st.st_gid) != 0 && ((st.st_mode >> 3) & 7) != (st.st_mode & 7))
      throw DriverError("HY000", "cannot give '" + temp +
                                     "' the original's group, whose members would lose their "
                                     "access (" +
                                     strerror(errno) + ")");
    // The new file takes the original's permissions, so that a private
    // file does not become readable to others by being converted.
    if (chmod(temp.c_str(), st.st_mode & 07777) != 0)
      throw DriverError("HY000",
                        "cannot set the permissions of '" + temp + "': " + strerror(errno));
    if (!SyncPath(temp, O_RDONLY)) throw DriverError("HY000", "cannot sync '" + temp + "'");
    original = KeepOriginal(path);
    if (rename(temp.c_str(), path.c_str()) != 0)
      throw DriverError("HY000", "cannot replace it: " + std::string(strerror(errno)));
    madeTemp = false;
    SyncPath(FolderOf(path), O_RDONLY | O_DIRECTORY);
  } catch (const DriverError &e) {
    if (madeTemp) unlink(temp.c_str());
    if (!original.empty()) unlink(original.c_str());
    throw DriverError("HY000", fail + ": " + e.what() + "; the file is unchanged");
  }
  CloseDatabase(d);
  d = Database();
  d.autocommit = autocommit;
  try {
    OpenDatabase(d, path, shown);
  } catch (const DriverError &e) {
    throw DriverError("HY000", "The Access file " + Quoted(d) +
                                   " was converted (original kept as '" + original +
                                   "') but cannot be reopened: " + e.what());
  }
}
