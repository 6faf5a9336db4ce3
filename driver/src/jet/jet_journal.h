// A transaction's pages reaching a Jet file crash-safely, and the file put
// back as it was when a writer died in the middle of that.
//
// A commit copies the pages it will overwrite, as they are in the file,
// into a journal beside it ("<file>-jetjournal"), syncs the journal, only
// then writes the transaction's pages into the file, syncs it and removes
// the journal. A crash before the journal is whole leaves the file
// untouched (the journal cut short is removed); a crash after leaves a whole
// journal, which puts the file back as it was. The journal's header names
// the file it was written for, so that it never goes into another file put
// at the path since.
//
// What a connection calls, with its JetFile (see jet_locks.h for the locks):
//   open:            RecoverJetJournal(path, shownPath), then OpenJetFile;
//                    for writing, JetJoinLdb(file) and keep the entry open
//   each statement:  JetStartStatement(file, writes) before it reads,
//                    JetEndStatement(file) when it is done
//   first change:    JetLockWrite(file) (JetStartStatement(file, true) does)
//                    before JetChangePage/JetAppendPage
//   commit:          JetCommit(file)
//   rollback:        JetRollback(file)
//   close:           JetRollback(file) if a transaction is open, drop the
//                    JetLdbEntry, then the JetFile
#ifndef TALLIX_DRIVER_SRC_JET_JET_JOURNAL_H
#define TALLIX_DRIVER_SRC_JET_JET_JOURNAL_H
#include <string>

#include "jet/jet_file.h"

// The journal beside the Jet file at path.
std::string JetJournalPath(const std::string &path);

// Writes the open transaction's pages (file.changed) into the file through
// the journal, then forgets them and maps the file again (JetMapGrownFile).
// Takes the write lock if the transaction does not hold it yet, then the
// read byte exclusively while it writes (no reader sees half a commit); on
// return the file holds neither lock. Nothing to write: only drops the
// write lock. Throws DriverError:
// - HYT00 when other connections keep the file busy past the bound: nothing
//   was written and the changes are kept (commit again, or JetRollback);
// - HY000 when a disk is full, an I/O fails or the file changed on disk
//   under the transaction: the file is as it was before (put back from the
//   journal if it had been touched; if even that fails, the journal stays
//   and the next statement of any connection puts it back), the changes are
//   dropped and the write lock is released.
// Throws std::bad_alloc when memory runs out, the file then as it was (or
// put back at the next statement, as above), the changes dropped and both
// locks released.
void JetCommit(JetFile &file);

// Forgets the open transaction's changes and drops its write lock.
void JetRollback(JetFile &file);

// Deals with a journal left beside the Jet file at path by a writer that
// stopped in the middle of a commit; call it before a connection first
// reads the file and before each statement (JetStartStatement does). Works
// through a descriptor of its own, whose locks go with it. Does nothing
// when there is no journal or its writer is alive (holds the write lock:
// the commit's readers wait for it). A journal cut short (its writer died
// before the file was touched) is removed. A whole journal written for
// this file is played back: its pages written back, the file cut to its old
// length and synced, the journal removed. A journal written for another
// file is never applied: it is renamed "<journal>-not-its-own-<date>".
// Returns a notice for the connection to give as an ODBC 01000 warning
// when it set a journal aside (or could not); "" otherwise. Throws
// DriverError HY000 naming shownPath when the file must be put back and
// this user may not write it or the writes fail (the journal then stays),
// HYT00 when readers hold the file past the bound.
std::string RecoverJetJournal(const std::string &path, const std::string &shownPath);

// Makes the file ready for a statement: recovers a journal left by a dead
// writer (RecoverJetJournal), takes the write lock when the statement
// writes, takes the statement's read lock and maps the file again when
// another connection's commit made it grow. Returns RecoverJetJournal's
// notice. Throws as RecoverJetJournal, JetLockWrite, JetLockRead and
// JetMapGrownFile do.
std::string JetStartStatement(JetFile &file, bool writes);

// Drops the statement's read lock; the write lock stays with an open
// transaction.
void JetEndStatement(JetFile &file);

// For tests: the operations of a commit or a recovery, in their order.
enum class JetCommitStep {
  WriteJournal,  // the header (index 0), then each record (1, 2...)
  SyncJournal,
  SyncFolder,  // after the journal was created
  WritePage,   // each page into the file, in page order (index 0, 1...)
  SyncFile,
  RemoveJournal,  // the commit is whole once the removal reaches the disk
  RestorePage,    // putting the file back: each page (index 0, 1...)
  RestoreSync,    // putting the file back: cutting and syncing it
};

// For tests: when set, called before each of those operations with its
// step and index; an errno it returns makes the operation fail with it
// without running, 0 lets it run. A test simulates a crash by ending the
// process (_exit) in it.
extern int (*gJetCommitHook)(JetCommitStep step, int index);

#endif
