#include "jet/jet_locks.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/driver_error.h"

// The Access engine's sharing convention, as far as Microsoft documented it
// ("Understanding Microsoft Jet Locking", for Jet 2.x to 3.5, and the
// knowledge-base article on .ldb files):
// - a database opened shared has a locking information file beside it, its
//   name with the extension .ldb, created by the first user and deleted by
//   the last one to leave (unless the database was marked damaged);
// - the file is an array of up to 255 entries of 64 bytes, one a user: the
//   computer name (32 bytes), then the security account name (32 bytes,
//   "Admin" unless user-level security is set up);
// - a user holds a one-byte user lock at 0x10000000 + n while the database
//   is open, n (1 to 255) the first such byte it could lock, and writes its
//   entry at the n-th place; the engine's other locks (write, read, commit
//   and table locks) lie between 0x10000001 and 0x6FF800FF, in regions of
//   the .ldb file, and exist only while users have the database open shared.
// Not documented: Jet 4's ranges (it added row-level locking) and whether
// it also locks the .mdb itself, which is why both files are looked at; the
// commit bytes of the header page, which this driver leaves alone (it never
// leaves them set). The engine on Windows sees these Linux locks only when
// the file is served by Samba, which maps Windows byte-range locks onto
// POSIX locks on the served file, and only then are its locks seen here; a
// database the engine opened exclusively has no .ldb and is not seen.

int gJetLockWaitMilliseconds = 10000;

namespace {

constexpr off_t kEngineLocks = 0x10000000;     // user lock n is at kEngineLocks + n
constexpr off_t kEngineLocksEnd = 0x6FF80100;  // past the last byte the engine locks
constexpr int kLdbSlots = 255;
constexpr size_t kLdbEntrySize = 64;

std::string Quoted(const std::string &path) { return "'" + path + "'"; }

struct flock LockRecord(short type, off_t start, off_t length) {
  struct flock lock;
  memset(&lock, 0, sizeof lock);
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return lock;
}

[[noreturn]] void ThrowBusy(const std::string &shownPath, const char *what) {
  throw DriverError("HYT00", "The Access file " + Quoted(shownPath) + " is busy: " + what +
                                 " did not finish within " +
                                 std::to_string((gJetLockWaitMilliseconds + 999) / 1000) +
                                 " seconds; try again");
}

}  // namespace

bool JetTakeLock(int descriptor, short type, off_t start, off_t length, int waitMilliseconds) {
  struct flock lock = LockRecord(type, start, length);
  if (fcntl(descriptor, F_OFD_SETLK, &lock) == 0) return true;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
  int pause = 1;
  while ((errno == EAGAIN || errno == EACCES) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    if (pause < 50) pause *= 2;
    lock = LockRecord(type, start, length);
    if (fcntl(descriptor, F_OFD_SETLK, &lock) == 0) return true;
  }
  if (errno == EACCES) errno = EAGAIN;
  return false;
}

void JetDropLock(int descriptor, off_t start, off_t length) {
  struct flock lock = LockRecord(F_UNLCK, start, length);
  fcntl(descriptor, F_OFD_SETLK, &lock);
}

bool JetLockHeldElsewhere(int descriptor, short type, off_t start, off_t length,
                          struct flock *found) {
  struct flock lock = LockRecord(type, start, length);
  if (fcntl(descriptor, F_OFD_GETLK, &lock) != 0) return false;
  if (found) *found = lock;
  return lock.l_type != F_UNLCK;
}

namespace {

// Takes the read byte as type through the pending byte (as type too): a
// commit waiting for the readers holds the pending byte exclusively, so
// new readers wait behind it instead of starving it.
void TakeReadByte(int descriptor, short type, const std::string &shownPath, const char *holder) {
  if (!JetTakeLock(descriptor, type, kJetPendingByte, 1, gJetLockWaitMilliseconds))
    ThrowBusy(shownPath, holder);
  const bool had = JetTakeLock(descriptor, type, kJetReadByte, 1, gJetLockWaitMilliseconds);
  JetDropLock(descriptor, kJetPendingByte, 1);
  if (!had) ThrowBusy(shownPath, holder);
}

}  // namespace

void JetLockRead(const JetFile &file) {
  TakeReadByte(file.descriptor, F_RDLCK, file.shownPath, "another connection's commit");
}

void JetUnlockRead(const JetFile &file) { JetDropLock(file.descriptor, kJetReadByte, 1); }

void JetLockWrite(const JetFile &file) {
  if (!file.writable)
    throw DriverError("HY000", "The Access file " + Quoted(file.shownPath) +
                                   " is open for reading only and cannot be written");
  if (!JetTakeLock(file.descriptor, F_WRLCK, kJetWriteByte, 1, gJetLockWaitMilliseconds))
    ThrowBusy(file.shownPath, "another connection's transaction");
  try {
    JetRefuseForeignEngine(file);
  } catch (...) {
    JetUnlockWrite(file);
    throw;
  }
}

void JetUnlockWrite(const JetFile &file) { JetDropLock(file.descriptor, kJetWriteByte, 1); }

void JetLockCommit(const JetFile &file) {
  TakeReadByte(file.descriptor, F_WRLCK, file.shownPath, "reading by other connections");
}

void JetUnlockCommit(const JetFile &file) { JetDropLock(file.descriptor, kJetReadByte, 1); }

bool JetLockRecovery(int descriptor, const std::string &shownPath) {
  if (!JetTakeLock(descriptor, F_WRLCK, kJetWriteByte, 1, 0)) return false;
  TakeReadByte(descriptor, F_WRLCK, shownPath, "reading by other connections");
  return true;
}

std::string JetLdbPath(const std::string &path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot + 1 < path.size() &&
                            (slash == std::string::npos || dot > slash + 1);
  const std::string stem = hasExtension ? path.substr(0, dot) : path;
  std::string ldb = stem + (path.compare(stem.size(), 4, ".MDB") == 0 ? ".LDB" : ".ldb");
  if (ldb == path) ldb = path + ".ldb";  // a database named .ldb keeps its own name
  return ldb;
}

namespace {

// Whether every lock found in the engine's ranges of the .ldb open as
// descriptor is an entry lock of this driver's (its mark held beside it).
// The kernel names one conflicting lock at a time, not the lowest, so the
// range is split around each one found.
bool OnlyOurEntries(int descriptor) {
  std::vector<std::pair<off_t, off_t>> ranges{{kEngineLocks, kEngineLocksEnd}};
  for (int looked = 0; !ranges.empty(); ++looked) {
    const auto range = ranges.back();
    ranges.pop_back();
    if (range.first >= range.second) continue;
    struct flock found;
    if (!JetLockHeldElsewhere(descriptor, F_WRLCK, range.first, range.second - range.first, &found))
      continue;
    const off_t slot = found.l_start - kEngineLocks;
    const bool entry = found.l_len == 1 && slot >= 1 && slot <= kLdbSlots;
    if (!entry || looked > 4 * kLdbSlots ||
        !JetLockHeldElsewhere(descriptor, F_WRLCK, kJetOwnLocks + slot, 1))
      return false;
    ranges.push_back({range.first, found.l_start});
    ranges.push_back({found.l_start + 1, range.second});
  }
  return true;
}

// This machine's entry: its name and the engine's default user, each in 32
// bytes padded with zeros (a name of 32 bytes or more is cut to 31, so that
// a zero ends it).
void FillEntry(unsigned char *entry) {
  memset(entry, 0, kLdbEntrySize);
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) strcpy(host, "localhost");
  memcpy(entry, host, strnlen(host, 31));
  memcpy(entry + 32, "Admin", 5);
}

bool SameFile(int descriptor, const std::string &path) {
  struct stat open, named;
  return fstat(descriptor, &open) == 0 && stat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Takes the first free entry of the .ldb open as descriptor: this driver's
// mark first, then the engine's user lock, so that a user lock of this
// driver's is never seen without its mark. 0 when none is free.
int TakeSlot(int descriptor) {
  for (int slot = 1; slot <= kLdbSlots; ++slot) {
    if (!JetTakeLock(descriptor, F_WRLCK, kJetOwnLocks + slot, 1, 0)) continue;
    if (JetTakeLock(descriptor, F_WRLCK, kEngineLocks + slot, 1, 0)) return slot;
    JetDropLock(descriptor, kJetOwnLocks + slot, 1);
  }
  return 0;
}

}  // namespace

std::unique_ptr<JetLdbEntry> JetJoinLdb(const JetFile &file) {
  auto entry = std::make_unique<JetLdbEntry>();
  entry->path = JetLdbPath(file.path);
  // A leaver deletes the .ldb while holding every lock in it: a joiner that
  // opened it just before finds no free entry or a file no longer at the
  // path, and opens the path again.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int fd = open(entry->path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return entry;  // a read-only folder: no entry
    const int slot = TakeSlot(fd);
    if (slot != 0 && SameFile(fd, entry->path)) {
      unsigned char bytes[kLdbEntrySize];
      FillEntry(bytes);
      if (pwrite(fd, bytes, sizeof bytes, (off_t)(slot - 1) * kLdbEntrySize) !=
          (ssize_t)sizeof bytes) {
        close(fd);  // the entry cannot be written: no entry, locks dropped
        return entry;
      }
      entry->descriptor = fd;
      entry->slot = slot;
      return entry;
    }
    const bool replaced = !SameFile(fd, entry->path);
    close(fd);
    if (!replaced && attempt >= 3)
      throw DriverError("HY000", "The Access file " + Quoted(file.shownPath) +
                                     " cannot be opened for writing: it is open by " +
                                     std::to_string(kLdbSlots) + " users already (" +
                                     Quoted(entry->path) + ")");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return entry;
}

void JetLeaveLdb(JetLdbEntry &entry) {
  if (entry.descriptor < 0) return;
  const int fd = entry.descriptor;
  JetDropLock(fd, kEngineLocks + entry.slot, 1);
  JetDropLock(fd, kJetOwnLocks + entry.slot, 1);
  // The last to leave is the one that can lock everything: it deletes the
  // file while it holds it all.
  if (JetTakeLock(fd, F_WRLCK, 0, kEngineLocksEnd, 0) &&
      JetTakeLock(fd, F_WRLCK, kJetOwnLocks, kLdbSlots + 1, 0) && SameFile(fd, entry.path))
    unlink(entry.path.c_str());
  close(fd);
  entry.descriptor = -1;
  entry.slot = 0;
}

JetLdbEntry::~JetLdbEntry() { JetLeaveLdb(*this); }

void JetRefuseForeignEngine(const JetFile &file) {
  // This driver locks nothing in the engine's ranges of the database
  // itself: any lock there is another program's.
  bool foreign =
      JetLockHeldElsewhere(file.descriptor, F_WRLCK, kEngineLocks, kEngineLocksEnd - kEngineLocks);
  const std::string ldb = JetLdbPath(file.path);
  if (!foreign) {
    const int fd = open(ldb.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      foreign = !OnlyOurEntries(fd);
      close(fd);
    }
  }
  if (foreign)
    throw DriverError("HY000", "The Access file " + Quoted(file.shownPath) +
                                   " is open in another program that shares it the Access "
                                   "engine's way (it holds locks on it or on " +
                                   Quoted(ldb) +
                                   "); it cannot be written until that program closes it");
}
