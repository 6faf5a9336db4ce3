// A transaction's pages reaching a genuine Access file: whole or not at
// all through crashes, full disks and failed writes; journals that are not
// the file's never applied; writers and readers of one file kept apart,
// within a process and between processes; the engine's .ldb convention.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "common/driver_error.h"
#include "jet/jet_file.h"
#include "jet/jet_journal.h"
#include "jet/jet_locks.h"

namespace {

const std::string kFixtures = std::string(TALLIX_FIXTURES_DIR) + "/jet/";
const char *const kJet3 = "delTestV1997.mdb";
const char *const kJet4 = "delTestV2000.mdb";

using Bytes = std::vector<unsigned char>;

Bytes ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string &path, const Bytes &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

bool Exists(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The names in folder that start with prefix.
std::vector<std::string> NamesStarting(const std::string &folder, const std::string &prefix) {
  std::vector<std::string> names;
  if (DIR *d = opendir(folder.c_str())) {
    while (dirent *e = readdir(d))
      if (std::string(e->d_name).rfind(prefix, 0) == 0) names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// A hook a test installs: fails the n-th matching operation with an errno,
// or ends the process there (a crash).
struct Fault {
  JetCommitStep step;
  int index;
  int error;  // 0: end the process
};
std::vector<Fault> gFaults;
int FaultHook(JetCommitStep step, int index) {
  for (const Fault &f : gFaults)
    if (f.step == step && f.index == index) {
      if (f.error == 0) _exit(0);
      return f.error;
    }
  return 0;
}

class JetJournalTest : public ::testing::Test {
 protected:
  std::string folder;

  void SetUp() override {
    char name[] = "/tmp/jet-journal-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
    gFaults.clear();
    gJetCommitHook = FaultHook;
    gJetLockWaitMilliseconds = 300;
  }
  void TearDown() override {
    gJetCommitHook = nullptr;
    gJetLockWaitMilliseconds = 10000;
    std::string command = "rm -rf '" + folder + "'";
    (void)!system(command.c_str());
  }

  // A copy of a genuine fixture in the test's folder.
  std::string Copy(const char *fixture, const std::string &as = "") {
    const std::string path = folder + "/" + (as.empty() ? fixture : as);
    WriteBytes(path, ReadBytes(kFixtures + fixture));
    return path;
  }
};

// The changes every commit here makes: a byte near the end of page 0 (past
// the header the reader reads), pages 2 and 5 overwritten, two pages
// appended. Returns the file's bytes as the commit should leave them.
Bytes MakeChanges(JetFile &file) {
  const size_t size = file.header.pageSize;
  Bytes after(file.map->base, file.map->base + file.map->size);
  JetChangePage(file, 0)[size - 1] ^= 0x5A;
  after[size - 1] ^= 0x5A;
  for (uint32_t page : {2u, 5u}) {
    memset(JetChangePage(file, page), 0xA0 + page, size);
    memset(&after[page * size], 0xA0 + page, size);
  }
  for (int i = 0; i < 2; ++i) {
    const uint32_t page = JetAppendPage(file);
    memset(JetChangePage(file, page), 0xC0 + i, size);
    after.resize(after.size() + size, (unsigned char)(0xC0 + i));
  }
  return after;
}

// Opens path for writing, changes it and commits in a child process that
// ends (a crash) where faults say. Returns the bytes the commit would
// leave.
Bytes CommitInChild(const std::string &path, const std::vector<Fault> &faults) {
  auto probe = OpenJetFile(path, path, true);
  JetLockWrite(*probe);
  const Bytes after = MakeChanges(*probe);
  JetRollback(*probe);
  probe.reset();
  const pid_t child = fork();
  if (child == 0) {
    gFaults = faults;
    try {
      auto file = OpenJetFile(path, path, true);
      JetLockWrite(*file);
      MakeChanges(*file);
      JetCommit(*file);
    } catch (...) {
      _exit(2);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return after;
}

TEST_F(JetJournalTest, CommitWritesChangedAndAppendedPagesAndRemovesTheJournal) {
  for (const char *fixture : {kJet3, kJet4}) {
    SCOPED_TRACE(fixture);
    const std::string path = Copy(fixture);
    auto file = OpenJetFile(path, fixture, true);
    const uint32_t pages = file->filePages;
    JetStartStatement(*file, true);
    const Bytes after = MakeChanges(*file);
    JetCommit(*file);
    JetEndStatement(*file);
    EXPECT_EQ(ReadBytes(path), after);
    EXPECT_FALSE(Exists(JetJournalPath(path)));
    EXPECT_TRUE(file->changed.empty());
    EXPECT_EQ(file->filePages, pages + 2);
    EXPECT_EQ(file->pageCount, pages + 2);
    // The connection reads the appended pages from the file now.
    EXPECT_EQ(JetPage(*file, pages + 1)[7], 0xC1);
    // The write lock went with the transaction: another connection writes.
    auto other = OpenJetFile(path, fixture, true);
    EXPECT_NO_THROW(JetLockWrite(*other));
  }
}

// A crash before each operation of the commit: a fresh connection finds
// the file as it was before the commit, or (the journal's removal done) as
// the commit left it, never in between.
TEST_F(JetJournalTest, CrashAtEachStepLeavesTheFileBeforeOrAfter) {
  struct Case {
    const char *name;
    Fault crash;
    bool fileTouched;  // the file differs from before when the crash comes
    bool committed;
  };
  const Case cases[] = {
      {"before the journal's header", {JetCommitStep::WriteJournal, 0, 0}, false, false},
      {"after the header, before a record", {JetCommitStep::WriteJournal, 1, 0}, false, false},
      {"before the last record", {JetCommitStep::WriteJournal, 3, 0}, false, false},
      {"before the journal's sync", {JetCommitStep::SyncJournal, 0, 0}, false, false},
      {"before the folder's sync", {JetCommitStep::SyncFolder, 0, 0}, false, false},
      {"before the first page", {JetCommitStep::WritePage, 0, 0}, false, false},
      {"after two pages", {JetCommitStep::WritePage, 2, 0}, true, false},
      {"before the last appended page", {JetCommitStep::WritePage, 4, 0}, true, false},
      {"before the file's sync", {JetCommitStep::SyncFile, 0, 0}, true, false},
      {"before the journal's removal", {JetCommitStep::RemoveJournal, 0, 0}, true, false},
      {"no crash", {JetCommitStep::RestorePage, 99, 0}, true, true},
  };
  for (const char *fixture : {kJet3, kJet4}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(fixture) + ", crash " + c.name);
      const std::string path = Copy(fixture);
      const Bytes before = ReadBytes(path);
      const Bytes after = CommitInChild(path, {c.crash});
      EXPECT_EQ(ReadBytes(path) != before, c.fileTouched);
      EXPECT_EQ(RecoverJetJournal(path, fixture), "");
      EXPECT_FALSE(Exists(JetJournalPath(path)));
      EXPECT_EQ(ReadBytes(path), c.committed ? after : before);
      // The fresh connection reads and writes on.
      auto file = OpenJetFile(path, fixture, true);
      EXPECT_EQ(JetStartStatement(*file, true), "");
      EXPECT_NO_THROW(MakeChanges(*file));
      EXPECT_NO_THROW(JetCommit(*file));
      JetEndStatement(*file);
    }
  }
}

// A journal whole but cut anywhere, or with a byte damaged: its writer died
// before it touched the file. It is removed and the file left alone.
TEST_F(JetJournalTest, JournalCutShortIsRemovedWithoutTouchingTheFile) {
  const std::string path = Copy(kJet4);
  const Bytes before = ReadBytes(path);
  CommitInChild(path, {{JetCommitStep::WritePage, 0, 0}});
  const Bytes whole = ReadBytes(JetJournalPath(path));
  ASSERT_FALSE(whole.empty());
  const size_t pageSize = 4096, record = 12 + pageSize + 8;
  struct Case {
    const char *name;
    size_t keep;      // bytes of the journal kept
    size_t damageAt;  // a byte flipped there, when below keep
  };
  const Case cases[] = {
      {"empty", 0, SIZE_MAX},
      {"half a header", 30, SIZE_MAX},
      {"header only", 64, SIZE_MAX},
      {"in the second record", 64 + record + 100, SIZE_MAX},
      {"the last checksum's last byte", whole.size() - 1, SIZE_MAX},
      {"a page's byte damaged", whole.size(), 64 + record + 12 + 17},
      {"the header damaged", whole.size(), 30},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes cut(whole.begin(), whole.begin() + (long)c.keep);
    if (c.damageAt < cut.size()) cut[c.damageAt] ^= 1;
    WriteBytes(JetJournalPath(path), cut);
    EXPECT_EQ(RecoverJetJournal(path, kJet4), "");
    EXPECT_FALSE(Exists(JetJournalPath(path)));
    EXPECT_EQ(ReadBytes(path), before);
  }
}

// A whole journal beside a file it was not written for is set aside and
// reported, never applied; beside a copy of its file taken during the
// commit it is applied (it puts back what the copy holds of the commit).
TEST_F(JetJournalTest, JournalOfAnotherFileIsSetAsideNeverApplied) {
  struct Case {
    const char *name;
    const char *replacement;  // the fixture put at the path after the crash
    bool changePage;          // and a page of it changed by another program
    bool applied;
  };
  const Case cases[] = {
      {"another database of the same format", "overflowTestV2000.mdb", false, false},
      {"a database of the other format", kJet3, false, false},
      {"the file as it was, restored, then changed elsewhere", kJet4, true, false},
      {"a copy of the file as it was", kJet4, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Copy(kJet4, "shared.mdb");
    const Bytes original = ReadBytes(path);
    CommitInChild(path, {{JetCommitStep::RemoveJournal, 0, 0}});
    ASSERT_TRUE(Exists(JetJournalPath(path)));
    // Another file put at the path (a new inode).
    unlink(path.c_str());
    Bytes replacement = ReadBytes(kFixtures + c.replacement);
    if (c.changePage) replacement[4096 * 2 + 100] ^= 0xFF;
    WriteBytes(path, replacement);
    const std::string notice = RecoverJetJournal(path, "shared.mdb");
    EXPECT_FALSE(Exists(JetJournalPath(path)));
    const auto aside = NamesStarting(folder, "shared.mdb-jetjournal-not-its-own-");
    if (c.applied) {
      EXPECT_EQ(notice, "");
      EXPECT_TRUE(aside.empty());
      EXPECT_EQ(ReadBytes(path), original);
    } else {
      EXPECT_NE(notice.find("written for another file"), std::string::npos) << notice;
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_NE(notice.find(aside[0]), std::string::npos) << notice;
      EXPECT_EQ(ReadBytes(path), replacement);
      unlink((folder + "/" + aside[0]).c_str());
    }
  }
}

// A journal that cannot be removed once the file is written is cut to
// nothing instead: the commit stands, and the empty journal goes at the
// next statement.
TEST_F(JetJournalTest, JournalThatCannotBeRemovedIsEmptied) {
  const std::string path = Copy(kJet4);
  auto file = OpenJetFile(path, kJet4, true);
  JetStartStatement(*file, true);
  const Bytes after = MakeChanges(*file);
  gFaults = {{JetCommitStep::RemoveJournal, 0, EACCES}};
  JetCommit(*file);
  JetEndStatement(*file);
  EXPECT_EQ(ReadBytes(JetJournalPath(path)).size(), 0u);
  EXPECT_EQ(JetStartStatement(*file, false), "");
  EXPECT_FALSE(Exists(JetJournalPath(path)));
  EXPECT_EQ(ReadBytes(path), after);
}

// A disk that fills up or fails at each write or sync of a commit, and of
// the putting back after it: the statement fails saying why, the file is
// as it was (at once, or once the journal left is played back), the
// changes are gone and the file can be written again.
TEST_F(JetJournalTest, FailedWritesLeaveTheFileAsItWas) {
  struct Case {
    const char *name;
    std::vector<Fault> faults;
    const char *said;
    bool journalLeft;
  };
  const Case cases[] = {
      {"disk full at the journal's header",
       {{JetCommitStep::WriteJournal, 0, ENOSPC}},
       "No space left on device",
       false},
      {"disk full at a record",
       {{JetCommitStep::WriteJournal, 2, ENOSPC}},
       "No space left on device",
       false},
      {"the journal's sync failing",
       {{JetCommitStep::SyncJournal, 0, EIO}},
       "Input/output error",
       false},
      {"disk full at the first page",
       {{JetCommitStep::WritePage, 0, ENOSPC}},
       "No space left on device",
       false},
      {"disk full at an appended page",
       {{JetCommitStep::WritePage, 3, ENOSPC}},
       "No space left on device",
       false},
      {"the file's sync failing", {{JetCommitStep::SyncFile, 0, EIO}}, "Input/output error", false},
      {"putting back failing too",
       {{JetCommitStep::WritePage, 3, ENOSPC}, {JetCommitStep::RestorePage, 1, ENOSPC}},
       "nor could it be put back",
       true},
      {"cutting back failing too",
       {{JetCommitStep::SyncFile, 0, EIO}, {JetCommitStep::RestoreSync, 0, EIO}},
       "nor could it be put back",
       true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Copy(kJet4);
    const Bytes before = ReadBytes(path);
    auto file = OpenJetFile(path, kJet4, true);
    const uint32_t pages = file->filePages;
    JetStartStatement(*file, true);
    MakeChanges(*file);
    gFaults = c.faults;
    try {
      JetCommit(*file);
      ADD_FAILURE() << "the commit succeeded";
    } catch (const DriverError &e) {
      EXPECT_EQ(e.sqlstate, "HY000");
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(kJet4), std::string::npos) << e.what();
    }
    gFaults.clear();
    JetEndStatement(*file);
    EXPECT_TRUE(file->changed.empty());
    EXPECT_EQ(file->pageCount, pages);
    EXPECT_EQ(Exists(JetJournalPath(path)), c.journalLeft);
    // The next statement, of this connection or another, finds it as it was.
    EXPECT_EQ(JetStartStatement(*file, true), "");
    EXPECT_FALSE(Exists(JetJournalPath(path)));
    EXPECT_EQ(ReadBytes(path), before);
    const Bytes after = MakeChanges(*file);
    EXPECT_NO_THROW(JetCommit(*file));
    JetEndStatement(*file);
    EXPECT_EQ(ReadBytes(path), after);
  }
}

// A write the system itself refuses (the process's file size limit, as a
// full disk refuses one): the appended pages fail, the file is put back.
TEST_F(JetJournalTest, WriteRefusedBySystemLeavesTheFileAsItWas) {
  gJetCommitHook = nullptr;
  const std::string path = Copy(kJet4);
  const Bytes before = ReadBytes(path);
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {(rlim_t)before.size(), (rlim_t)before.size()};
    setrlimit(RLIMIT_FSIZE, &limit);
    auto file = OpenJetFile(path, kJet4, true);
    JetLockWrite(*file);
    MakeChanges(*file);
    try {
      JetCommit(*file);
    } catch (const DriverError &e) {
      _exit(std::string(e.what()).find("left as it was") != std::string::npos ? 0 : 3);
    }
    _exit(4);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(Exists(JetJournalPath(path)));
  EXPECT_EQ(ReadBytes(path), before);
}

// Two writers of one file, in one process or two: the second waits for the
// first's write lock and then fails as busy; it writes once the first is
// done. Opening and closing other descriptors of the file drops no lock.
TEST_F(JetJournalTest, SecondWriterWaitsThenIsBusy) {
  const std::string path = Copy(kJet4);
  auto first = OpenJetFile(path, kJet4, true);
  auto second = OpenJetFile(path, kJet4, true);
  JetLockWrite(*first);
  close(open(path.c_str(), O_RDWR));
  try {
    JetLockWrite(*second);
    ADD_FAILURE() << "both hold the write lock";
  } catch (const DriverError &e) {
    EXPECT_EQ(e.sqlstate, "HYT00");
    EXPECT_NE(std::string(e.what()).find("is busy"), std::string::npos) << e.what();
  }
  // Another process waits for it as well.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    auto file = OpenJetFile(path, kJet4, true);
    try {
      JetLockWrite(*file);
      _exit(1);
    } catch (const DriverError &e) {
      if (e.sqlstate != "HYT00") _exit(2);
    }
    (void)!write(ready[1], "x", 1);
    gJetLockWaitMilliseconds = 10000;
    JetLockWrite(*file);  // the parent lets go meanwhile
    _exit(0);
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  JetRollback(*first);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NO_THROW(JetLockWrite(*second));
}

// A reader never sees half a commit: it waits for the commit under way, and
// a commit waits for the readers of the moment, keeping its changes when
// they outlast the bound.
TEST_F(JetJournalTest, ReadersAndCommitsExcludeEachOther) {
  const std::string path = Copy(kJet4);
  const Bytes before = ReadBytes(path);
  int paused[2], go[2];
  ASSERT_EQ(pipe(paused), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  if (child == 0) {
    gJetCommitHook = [](JetCommitStep step, int index) {
      if (step == JetCommitStep::WritePage && index == 2) {
        char byte;
        (void)!write(3000, "x", 1);  // replaced below by dup2
        (void)!read(3001, &byte, 1);
      }
      return 0;
    };
    dup2(paused[1], 3000);
    dup2(go[0], 3001);
    gJetLockWaitMilliseconds = 10000;
    auto file = OpenJetFile(path, kJet4, true);
    JetLockWrite(*file);
    MakeChanges(*file);
    JetCommit(*file);
    _exit(0);
  }
  auto reader = OpenJetFile(path, kJet4, false);
  char byte;
  ASSERT_EQ(read(paused[0], &byte, 1), 1);
  // Halfway through the commit: the journal is there, its writer alive.
  EXPECT_TRUE(Exists(JetJournalPath(path)));
  EXPECT_EQ(RecoverJetJournal(path, kJet4), "");
  EXPECT_TRUE(Exists(JetJournalPath(path)));
  try {
    JetStartStatement(*reader, false);
    ADD_FAILURE() << "a reader got in halfway through a commit";
  } catch (const DriverError &e) {
    EXPECT_EQ(e.sqlstate, "HYT00");
  }
  ASSERT_EQ(write(go[1], "x", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NO_THROW(JetStartStatement(*reader, false));
  EXPECT_EQ(reader->filePages, before.size() / 4096 + 2);
  EXPECT_EQ(JetPage(*reader, 5)[0], 0xA5);
  // A commit while the reader reads waits, then is busy and keeps its changes.
  auto writer = OpenJetFile(path, kJet4, true);
  JetLockWrite(*writer);
  const Bytes after = MakeChanges(*writer);
  try {
    JetCommit(*writer);
    ADD_FAILURE() << "a commit went through while a statement read";
  } catch (const DriverError &e) {
    EXPECT_EQ(e.sqlstate, "HYT00");
  }
  EXPECT_FALSE(writer->changed.empty());
  JetEndStatement(*reader);
  EXPECT_NO_THROW(JetCommit(*writer));
  EXPECT_EQ(ReadBytes(path), after);
}

// A writer killed in the middle of its commit: its journal, alive a moment
// ago, is played back by the next connection.
TEST_F(JetJournalTest, KilledWritersJournalIsPlayedBack) {
  const std::string path = Copy(kJet3);
  const Bytes before = ReadBytes(path);
  int paused[2];
  ASSERT_EQ(pipe(paused), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(paused[1], 3000);
    gJetCommitHook = [](JetCommitStep step, int index) {
      if (step == JetCommitStep::WritePage && index == 3) {
        (void)!write(3000, "x", 1);
        pause();
      }
      return 0;
    };
    auto file = OpenJetFile(path, kJet3, true);
    JetLockWrite(*file);
    MakeChanges(*file);
    JetCommit(*file);
    _exit(0);
  }
  char byte;
  ASSERT_EQ(read(paused[0], &byte, 1), 1);
  EXPECT_EQ(RecoverJetJournal(path, kJet3), "");  // alive: left alone
  EXPECT_NE(ReadBytes(path), before);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  auto reader = OpenJetFile(path, kJet3, false);
  EXPECT_EQ(JetStartStatement(*reader, false), "");
  EXPECT_FALSE(Exists(JetJournalPath(path)));
  EXPECT_EQ(ReadBytes(path), before);
}

TEST(JetLdbPath, NamesTheLockFileAsTheEngineDoes) {
  const std::pair<const char *, const char *> cases[] = {
      {"/data/snippets.mdb", "/data/snippets.ldb"}, {"/data/OLD.MDB", "/data/OLD.LDB"},
      {"/data/library.dat", "/data/library.ldb"},   {"/da.ta/library", "/da.ta/library.ldb"},
      {"/data/.hidden", "/data/.hidden.ldb"},       {"/data/x.ldb", "/data/x.ldb.ldb"},
  };
  for (const auto &c : cases) EXPECT_EQ(JetLdbPath(c.first), c.second) << c.first;
}

// Entries in the .ldb: one a connection, the machine's name and "Admin",
// the file gone when the last one leaves.
TEST_F(JetJournalTest, LdbEntriesComeAndGo) {
  const std::string path = Copy(kJet4, "library.mdb");
  const std::string ldb = folder + "/library.ldb";
  auto a = OpenJetFile(path, "library.mdb", true);
  auto b = OpenJetFile(path, "library.mdb", true);
  auto entryA = JetJoinLdb(*a);
  auto entryB = JetJoinLdb(*b);
  EXPECT_EQ(entryA->slot, 1);
  EXPECT_EQ(entryB->slot, 2);
  const Bytes bytes = ReadBytes(ldb);
  ASSERT_EQ(bytes.size(), 128u);
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(std::string((const char *)&bytes[64]), std::string(host).substr(0, 31));
  EXPECT_EQ(std::string((const char *)&bytes[96]), "Admin");
  // This driver's own entries are no other program's locks.
  EXPECT_NO_THROW(JetLockWrite(*a));
  JetRollback(*a);
  entryA.reset();
  EXPECT_TRUE(Exists(ldb));
  auto entryC = JetJoinLdb(*a);  // the free entry is taken again
  EXPECT_EQ(entryC->slot, 1);
  entryC.reset();
  entryB.reset();
  EXPECT_FALSE(Exists(ldb));
}

// Another program holding the engine's locks on the file or its .ldb (as a
// Samba server does for the engine on Windows): writing is refused, naming
// the file; reading goes on.
TEST_F(JetJournalTest, EngineLocksOfAnotherProgramRefuseWrites) {
  struct Case {
    const char *name;
    bool onLdb;
    off_t at;
    short type;
  };
  const Case cases[] = {
      {"a user lock on the .ldb", true, 0x10000003, F_WRLCK},
      {"a read lock on the .ldb", true, 0x30001E01, F_RDLCK},
      {"a table lock on the database", false, 0x4000C801, F_RDLCK},
      {"a write lock on the database", false, 0x2000A601, F_WRLCK},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Copy(kJet4, "library.mdb");
    auto file = OpenJetFile(path, "library.mdb", true);
    auto entry = JetJoinLdb(*file);
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    // Another process's classic POSIX lock, as a file server takes them.
    const pid_t child = fork();
    if (child == 0) {
      const int fd = open((c.onLdb ? folder + "/library.ldb" : path).c_str(), O_RDWR);
      struct flock lock = {};
      lock.l_type = c.type;
      lock.l_whence = SEEK_SET;
      lock.l_start = c.at;
      lock.l_len = 1;
      if (fd < 0 || fcntl(fd, F_SETLK, &lock) != 0) _exit(1);
      (void)!write(ready[1], "x", 1);
      char byte;
      (void)!read(done[0], &byte, 1);
      _exit(0);
    }
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    try {
      JetLockWrite(*file);
      ADD_FAILURE() << "written beside another engine";
    } catch (const DriverError &e) {
      EXPECT_EQ(e.sqlstate, "HY000");
      EXPECT_NE(std::string(e.what()).find("'library.mdb' is open in another program"),
                std::string::npos)
          << e.what();
    }
    EXPECT_NO_THROW(JetStartStatement(*file, false));
    JetEndStatement(*file);
    ASSERT_EQ(write(done[1], "x", 1), 1);
    waitpid(child, nullptr, 0);
    EXPECT_NO_THROW(JetLockWrite(*file));
    JetRollback(*file);
  }
}

}  // namespace
