// Locks that let connections and processes share a Jet file: this driver's
// own (a statement's read lock, a transaction's write lock, the commit's
// exclusive read lock) and the Access engine's sharing convention (the .ldb
// file beside the database and its user locks).
//
// All are Linux open-file-description locks (F_OFD_*): they belong to the
// descriptor that took them, so closing another descriptor of the same file
// (SQLite's file layer opens some) never drops them, two JetFiles of one
// process exclude each other as two processes do, and a process that dies
// loses them. A journal beside the file while nobody holds the write lock
// is therefore a crashed writer's; while somebody does, a live commit's.
#ifndef TALLIX_DRIVER_SRC_JET_JET_LOCKS_H
#define TALLIX_DRIVER_SRC_JET_JET_LOCKS_H
#include <memory>
#include <string>
#include <sys/types.h>

#include "jet/jet_file.h"

// This driver's lock bytes, on the Jet file and on its .ldb, lie at 1 TiB
// and above: past the end of any Jet file (2 GiB at most) and far beyond
// the ranges the Access engine locks (0x10000001 to 0x6FF800FF), so that
// neither engine takes the other's locks for its own.
constexpr off_t kJetOwnLocks = (off_t)1 << 40;
// On the Jet file. Pending: taken shared by a reader for an instant before
// the read byte, exclusively by a commit waiting for the readers to finish,
// so that new readers wait and a commit is not starved by a stream of them.
constexpr off_t kJetPendingByte = kJetOwnLocks;
// Read: shared by a statement while it reads pages; exclusive by a commit
// while it writes the file and by recovery, so no reader sees half a commit.
constexpr off_t kJetReadByte = kJetOwnLocks + 1;
// Write: exclusive by a write transaction from its first change to its end
// (commit or rollback) and by recovery.
constexpr off_t kJetWriteByte = kJetOwnLocks + 2;
// On the .ldb: kJetOwnLocks + n, exclusive, held with the engine's user
// lock on entry n by a connection of this driver, which tells this driver's
// users of the .ldb from the engine's.

// How long a lock is waited for before DriverError HYT00 (10 s; tests
// shorten it).
extern int gJetLockWaitMilliseconds;

// Takes a lock of type (F_RDLCK, F_WRLCK) on length bytes at start through
// descriptor, waiting up to waitMilliseconds for other holders (0: not at
// all); changes a lock this descriptor holds there already to type. False
// (errno set) when it was not had in time or cannot be taken.
bool JetTakeLock(int descriptor, short type, off_t start, off_t length, int waitMilliseconds);

// Drops this descriptor's locks on length bytes at start.
void JetDropLock(int descriptor, off_t start, off_t length);

// Whether another open file description than descriptor's holds a lock
// conflicting with type on length bytes at start; sets *found to it.
bool JetLockHeldElsewhere(int descriptor, short type, off_t start, off_t length,
                          struct flock *found = nullptr);

// A statement's read lock, taken before it reads pages and dropped at its
// end. Throws DriverError HYT00 saying the file is busy when a commit holds
// the file longer than the bound.
void JetLockRead(const JetFile &file);
void JetUnlockRead(const JetFile &file);

// A write transaction's lock, taken at its first change and kept to its end
// (JetCommit and JetRollback drop it); taking it again is harmless. Take it
// before the statement's read lock (JetStartStatement does): a writer
// waiting for it while reading would keep the holder from committing.
// Throws DriverError HYT00 when another writer holds it longer than the
// bound, HY000 when the file is not open for writing or another program
// shares it the engine's way (JetRefuseForeignEngine).
void JetLockWrite(const JetFile &file);
void JetUnlockWrite(const JetFile &file);

// The commit's hold on the file: the read byte exclusively, after the
// readers of the moment finish. Throws DriverError HYT00 when they do not
// within the bound. JetUnlockCommit drops the read byte entirely.
void JetLockCommit(const JetFile &file);
void JetUnlockCommit(const JetFile &file);

// Recovery's hold on the file at the descriptor it opened itself (read-write):
// the write byte, not waited for, then the read byte exclusively once the
// readers of the moment finish. False, holding nothing, when another
// descriptor holds the write byte: the writer is alive. Throws DriverError
// HYT00 naming shownPath when readers hold the file past the bound. Closing
// the descriptor drops them.
bool JetLockRecovery(int descriptor, const std::string &shownPath);

// The name of the engine's locking information file for the database at
// path: its extension replaced by ".ldb" (".LDB" for ".MDB"), or ".ldb"
// added to a name without one.
std::string JetLdbPath(const std::string &path);

// A connection's entry in the .ldb file beside its Jet file. Leaves it
// (JetLeaveLdb) when destroyed.
struct JetLdbEntry {
  std::string path;     // the .ldb file
  int descriptor = -1;  // open on it while the entry is held; -1 none
  int slot = 0;         // the entry's number, 1-255; 0 none
  JetLdbEntry() = default;
  JetLdbEntry(const JetLdbEntry &) = delete;
  JetLdbEntry &operator=(const JetLdbEntry &) = delete;
  ~JetLdbEntry();
};

// Announces this connection in the .ldb beside file, as the engine does
// for a user opening a database shared: creates the .ldb when missing,
// takes the first entry whose user lock is free and writes this machine's
// name and the user "Admin" into it, keeping the lock (and this driver's
// mark beside it) while the entry lives. Call it when opening a file for
// writing. An entry with no slot when the .ldb cannot be created or written
// (a read-only folder): this driver's own locks still guard the file
// between its connections. Throws DriverError HY000 when all 255 entries
// are held.
std::unique_ptr<JetLdbEntry> JetJoinLdb(const JetFile &file);

// Drops the entry's locks; the last user to leave deletes the .ldb, as the
// engine does. The entry's bytes stay, as the engine leaves them, for the
// next user of the slot. Safe to call twice.
void JetLeaveLdb(JetLdbEntry &entry);

// Throws DriverError HY000 naming the file when another program shares it
// the engine's way: it holds a lock in the engine's ranges on the file or
// on its .ldb that is not an entry lock of this driver's. Called before
// each write (JetLockWrite does).
void JetRefuseForeignEngine(const JetFile &file);

#endif
