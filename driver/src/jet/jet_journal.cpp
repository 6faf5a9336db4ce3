#include "jet/jet_journal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/driver_error.h"
#include "common/journal_files.h"
#include "jet/jet_locks.h"

int (*gJetCommitHook)(JetCommitStep step, int index) = nullptr;

namespace {

// The journal: a header, then one record for each page the commit
// overwrites. All numbers little-endian.
//   header:  0 magic, 8 device, 16 inode (the file's), 24 the file's length
//            before the commit, 32 its length after, 40 page size,
//            44 records, 48 hash of page 0 as it was, 56 hash of bytes 0-55
//   record:  0 page number, 4 hash of the page's new bytes, 12 the page as
//            it was, then a hash of the record's bytes so far, continuing
//            from the header's hash
constexpr unsigned char kMagic[8] = {'T', 'x', 'J', 'e', 't', 'J', 'n', '1'};
constexpr size_t kHeaderSize = 64;
constexpr size_t kRecordHead = 12;

std::string Quoted(const std::string &path) { return "'" + path + "'"; }

size_t RecordSize(size_t pageSize) { return kRecordHead + pageSize + 8; }

int Hook(JetCommitStep step, int index) { return gJetCommitHook ? gJetCommitHook(step, index) : 0; }

// Writes size bytes at offset, whole; the errno of the failure, 0 done.
int WriteAll(int fd, const unsigned char *data, size_t size, off_t offset, JetCommitStep step,
             int index) {
  if (int error = Hook(step, index)) return error;
  while (size > 0) {
    const ssize_t wrote = pwrite(fd, data, size, offset);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return wrote < 0 ? errno : ENOSPC;
    data += wrote, size -= (size_t)wrote, offset += wrote;
  }
  return 0;
}

int Sync(int fd, JetCommitStep step) {
  if (int error = Hook(step, 0)) return error;
  return fsync(fd) == 0 ? 0 : errno;
}

int SyncFolder(const std::string &path) {
  if (int error = Hook(JetCommitStep::SyncFolder, 0)) return error;
  return SyncFolderOf(path) ? 0 : errno;
}

int ReadAll(int fd, unsigned char *data, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t got = pread(fd, data, size, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? errno : EIO;
    data += got, size -= (size_t)got, offset += got;
  }
  return 0;
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// A journal read back: whole when its header and every record are there
// and their hashes agree.
struct Journal {
  bool whole = false;
  uint64_t device = 0, inode = 0, lengthBefore = 0, lengthAfter = 0, firstPageHash = 0;
  uint32_t pageSize = 0;
  struct Record {
    uint32_t page;
    uint64_t newHash;
    const unsigned char *was;
  };
  std::vector<Record> records;
  std::vector<unsigned char> bytes;
};

void ParseJournal(Journal &j) {
  const std::vector<unsigned char> &b = j.bytes;
  if (b.size() < kHeaderSize || memcmp(b.data(), kMagic, 8) != 0) return;
  const uint64_t headerHash = HashBytes(b.data(), 56);
  if (GetLittle64(&b[56]) != headerHash) return;
  j.device = GetLittle64(&b[8]);
  j.inode = GetLittle64(&b[16]);
  j.lengthBefore = GetLittle64(&b[24]);
  j.lengthAfter = GetLittle64(&b[32]);
  j.pageSize = GetLittle32(&b[40]);
  const uint32_t count = GetLittle32(&b[44]);
  j.firstPageHash = GetLittle64(&b[48]);
  if (j.pageSize < 512 || j.pageSize > 65536 || j.lengthBefore % j.pageSize != 0 ||
      j.lengthAfter < j.lengthBefore)
    return;
  const size_t record = RecordSize(j.pageSize);
  if ((b.size() - kHeaderSize) / record < count) return;
  for (size_t i = 0, at = kHeaderSize; i < count; ++i, at += record) {
    if (GetLittle64(&b[at + record - 8]) != HashBytes(&b[at], record - 8, headerHash)) return;
    j.records.push_back({GetLittle32(&b[at]), GetLittle64(&b[at + 4]), &b[at + kRecordHead]});
  }
  j.whole = true;
}

// The file as it is, for telling whether a journal was written for it.
struct FileNow {
  struct stat st;
  size_t pageSize = 0;
};

// Whether journal j was written for the file open as fd. The file's length
// must lie between the commit's lengths before and after, its page size
// be the journal's, and its page 0 be as the journal found it unless the
// commit rewrote it. The same file (device and inode) is then the one;
// another file (a copy, a restored backup) only when every journaled page
// holds its old bytes or the commit's new ones: a copy of the file taken
// during the commit, which the journal puts back as well.
bool WrittenFor(const Journal &j, int fd, const FileNow &now) {
  const uint64_t length = (uint64_t)now.st.st_size;
  if (now.pageSize != j.pageSize || length < j.lengthBefore || length > j.lengthAfter) return false;
  std::vector<unsigned char> page(j.pageSize);
  bool firstJournaled = false;
  for (const Journal::Record &r : j.records) firstJournaled = firstJournaled || r.page == 0;
  if (!firstJournaled && (ReadAll(fd, page.data(), page.size(), 0) != 0 ||
                          HashBytes(page.data(), page.size()) != j.firstPageHash))
    return false;
  if (now.st.st_dev == (dev_t)j.device && now.st.st_ino == (ino_t)j.inode) return true;
  for (const Journal::Record &r : j.records) {
    if (ReadAll(fd, page.data(), page.size(), (off_t)r.page * j.pageSize) != 0) return false;
    if (memcmp(page.data(), r.was, page.size()) != 0 &&
        HashBytes(page.data(), page.size()) != r.newHash)
      return false;
  }
  return true;
}

// Puts the file open as fd back as journal j says it was: the old pages,
// the old length, synced. The errno of a failure, 0 done.
int PlayBack(int fd, const Journal &j) {
  int index = 0;
  for (const Journal::Record &r : j.records)
    if (int error = WriteAll(fd, r.was, j.pageSize, (off_t)r.page * j.pageSize,
                             JetCommitStep::RestorePage, index++))
      return error;
  if (int error = Hook(JetCommitStep::RestoreSync, 0)) return error;
  if (ftruncate(fd, (off_t)j.lengthBefore) != 0) return errno;
  return fsync(fd) == 0 ? 0 : errno;
}

// Removes a journal that must no longer be played back. A journal that
// cannot be removed is cut to nothing instead (a journal cut short is never
// played back). The errno of a failure, 0 done. The folder's sync may fail
// without harm: the file is whole with the journal or without it.
int RemoveJournal(const std::string &journalPath, int journalFd) {
  int error = Hook(JetCommitStep::RemoveJournal, 0);
  if (error == 0 && unlink(journalPath.c_str()) != 0) error = errno;
  if (error != 0) {
    if (journalFd < 0 || ftruncate(journalFd, 0) != 0 || fsync(journalFd) != 0) return error;
  }
  SyncFolderOf(journalPath);
  return 0;
}

// The commit's writes, with the locks held. Throws DriverError HY000 with
// the file as it was, or (when even putting it back failed) with a whole
// journal beside it.
void WriteCommit(JetFile &file) {
  const size_t pageSize = file.header.pageSize;
  const uint64_t lengthBefore = (uint64_t)file.filePages * pageSize;
  const std::string fail =
      "The changes to the Access file " + Quoted(file.shownPath) + " could not be saved: ";
  struct stat st;
  if (fstat(file.descriptor, &st) != 0)
    throw DriverError("HY000", fail + strerror(errno) + "; the file was not changed");
  if ((uint64_t)st.st_size != lengthBefore)
    throw DriverError("HY000", fail +
                                   "another program changed its length since they were made; "
                                   "the file was not changed");
  // The journal in memory: the pages the commit overwrites, as on disk.
  Journal j;
  j.pageSize = (uint32_t)pageSize;
  std::vector<unsigned char> &b = j.bytes;
  b.assign(kHeaderSize, 0);
  std::vector<unsigned char> page(pageSize);
  if (int error = ReadAll(file.descriptor, page.data(), pageSize, 0))
    throw DriverError("HY000", fail + strerror(error) + "; the file was not changed");
  memcpy(b.data(), kMagic, 8);
  PutLittle64(&b[8], (uint64_t)st.st_dev);
  PutLittle64(&b[16], (uint64_t)st.st_ino);
  PutLittle64(&b[24], lengthBefore);
  PutLittle64(&b[32], (uint64_t)file.pageCount * pageSize);
  PutLittle32(&b[40], (uint32_t)pageSize);
  uint32_t count = 0;
  for (const auto &changed : file.changed) count += changed.first < file.filePages;
  PutLittle32(&b[44], count);
  PutLittle64(&b[48], HashBytes(page.data(), pageSize));
  const uint64_t headerHash = HashBytes(b.data(), 56);
  PutLittle64(&b[56], headerHash);
  const size_t record = RecordSize(pageSize);
  b.reserve(kHeaderSize + count * record);
  for (const auto &changed : file.changed) {
    if (changed.first >= file.filePages) continue;
    const size_t at = b.size();
    b.resize(at + record);
    PutLittle32(&b[at], changed.first);
    PutLittle64(&b[at + 4], HashBytes(changed.second.data(), pageSize));
    if (int error = ReadAll(file.descriptor, &b[at + kRecordHead], pageSize,
                            (off_t)changed.first * pageSize))
      throw DriverError("HY000", fail + strerror(error) + "; the file was not changed");
    PutLittle64(&b[at + record - 8], HashBytes(&b[at], record - 8, headerHash));
  }
  ParseJournal(j);

  // The journal reaches the disk, its name in the folder too, before the
  // file is touched.
  const std::string journalPath = JetJournalPath(file.path);
  Fd journal{open(journalPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0666)};
  if (journal.fd < 0)
    throw DriverError("HY000", fail + "its journal " + Quoted(journalPath) +
                                   " cannot be created (" + strerror(errno) +
                                   "); the file was not changed");
  int error = WriteAll(journal.fd, b.data(), kHeaderSize, 0, JetCommitStep::WriteJournal, 0);
  for (uint32_t i = 0; error == 0 && i < count; ++i)
    error = WriteAll(journal.fd, &b[kHeaderSize + i * record], record,
                     (off_t)(kHeaderSize + i * record), JetCommitStep::WriteJournal, (int)i + 1);
  if (error == 0) error = Sync(journal.fd, JetCommitStep::SyncJournal);
  if (error == 0) error = SyncFolder(journalPath);
  if (error != 0) {
    unlink(journalPath.c_str());
    SyncFolderOf(journalPath);
    throw DriverError("HY000", fail + "its journal could not be written (" + strerror(error) +
                                   "); the file was not changed");
  }

  int index = 0;
  for (const auto &changed : file.changed) {
    error = WriteAll(file.descriptor, changed.second.data(), pageSize,
                     (off_t)changed.first * pageSize, JetCommitStep::WritePage, index++);
    if (error != 0) break;
  }
  if (error == 0) error = Sync(file.descriptor, JetCommitStep::SyncFile);
  if (error == 0) error = RemoveJournal(journalPath, journal.fd);
  if (error == 0) return;
  const std::string why = strerror(error);
  if (int undo = PlayBack(file.descriptor, j))
    throw DriverError("HY000", fail + why + "; nor could it be put back as it was (" +
                                   strerror(undo) + "): the journal " + Quoted(journalPath) +
                                   " puts it back at the next statement of any connection");
  RemoveJournal(journalPath, journal.fd);
  throw DriverError("HY000", fail + why + "; the file was left as it was");
}

}  // namespace

std::string JetJournalPath(const std::string &path) { return path + "-jetjournal"; }

void JetCommit(JetFile &file) {
  if (file.changed.empty()) {
    JetUnlockWrite(file);
    return;
  }
  try {
    JetLockWrite(file);
    JetLockCommit(file);
  } catch (const DriverError &e) {
    // Busy: nothing written, the changes kept for another try.
    if (e.sqlstate != "HYT00") JetRollback(file);
    throw;
  } catch (...) {  // no memory
    JetRollback(file);
    throw;
  }
  // A failure of any kind, a failed allocation too, gives both locks back:
  // another connection would wait on them.
  try {
    WriteCommit(file);
  } catch (...) {
    JetUnlockCommit(file);
    JetRollback(file);
    throw;
  }
  JetUnlockCommit(file);
  JetRollback(file);  // the changes are in the file now
  JetMapGrownFile(file);
}

void JetRollback(JetFile &file) {
  JetDropChanges(file);
  JetUnlockWrite(file);
}

std::string RecoverJetJournal(const std::string &path, const std::string &shownPath) {
  const std::string journalPath = JetJournalPath(path);
  struct stat st;
  if (lstat(journalPath.c_str(), &st) != 0) return "";
  const std::string named = "The Access file " + Quoted(shownPath);
  Fd fd{open(path.c_str(), O_RDWR | O_CLOEXEC)};
  const bool mayWrite = fd.fd >= 0;
  if (!mayWrite) fd.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd.fd < 0) return "";  // the caller's own opening says why
  // A live writer's journal is its commit's: the readers wait for it.
  if (mayWrite ? !JetLockRecovery(fd.fd, shownPath)
               : JetLockHeldElsewhere(fd.fd, F_WRLCK, kJetWriteByte, 1))
    return "";
  Journal j;
  {
    Fd journal{open(journalPath.c_str(), O_RDONLY | O_CLOEXEC)};
    if (journal.fd < 0) return "";  // another connection dealt with it meanwhile
    unsigned char buffer[65536];
    for (ssize_t n; (n = read(journal.fd, buffer, sizeof buffer)) > 0;)
      j.bytes.insert(j.bytes.end(), buffer, buffer + n);
  }
  ParseJournal(j);
  if (!j.whole) {
    // Cut short: its writer died before it touched the file.
    if (unlink(journalPath.c_str()) == 0) SyncFolderOf(journalPath);
    return "";
  }
  FileNow now;
  unsigned char head[kJetHeaderSize] = {};
  if (fstat(fd.fd, &now.st) == 0 && ReadAll(fd.fd, head, sizeof head, 0) == 0)
    now.pageSize = ReadJetHeader(head).pageSize;
  if (!WrittenFor(j, fd.fd, now)) {
    const std::string aside = SetJournalFileAside(journalPath);
    if (aside.empty())
      return "A journal beside " + Quoted(shownPath) +
             " was written for another file; it was not applied, and it could not be set "
             "aside (" +
             strerror(errno) + ")";
    return "A journal left beside " + Quoted(shownPath) +
           " by a program that stopped while writing was written for another file that stood "
           "there before; it was not applied and was set aside as " +
           Quoted(aside);
  }
  if (!mayWrite)
    throw DriverError("HY000", named +
                                   " cannot be read: a program stopped while writing it; open it "
                                   "once as a user who may change it, so that the change is "
                                   "undone");
  if (int error = PlayBack(fd.fd, j))
    throw DriverError("HY000", named +
                                   " cannot be read: a program stopped while writing it, and "
                                   "putting it back as it was failed (" +
                                   strerror(error) + ")");
  if (int error = RemoveJournal(journalPath, -1))
    throw DriverError("HY000", named +
                                   " was put back as it was before a program stopped while "
                                   "writing it, but its journal " +
                                   Quoted(journalPath) + " cannot be removed (" + strerror(error) +
                                   ")");
  return "";
}

std::string JetStartStatement(JetFile &file, bool writes) {
  std::string notice;
  for (int round = 0;; ++round) {
    const std::string said = RecoverJetJournal(file.path, file.shownPath);
    if (!said.empty()) notice = said;
    if (writes) JetLockWrite(file);
    JetLockRead(file);
    // A journal seen now, under the read lock, is no live commit's: its
    // writer died between the look and the lock. Look once more.
    struct stat st;
    if (round == 1 || lstat(JetJournalPath(file.path).c_str(), &st) != 0) break;
    JetUnlockRead(file);
    if (file.changed.empty()) JetUnlockWrite(file);
  }
  if (file.changed.empty()) JetMapGrownFile(file);
  return notice;
}

void JetEndStatement(JetFile &file) { JetUnlockRead(file); }
