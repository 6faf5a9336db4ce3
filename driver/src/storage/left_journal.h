// A rollback journal left beside a database file by a writer that died in
// the middle of a commit. SQLite puts the journal's pages back into
// whatever file it finds at the path; this tells whether the file there
// is the one the journal was written for, so that a journal never goes
// into another file (a restored backup, a copied template).
#ifndef TALLIX_DRIVER_SRC_STORAGE_LEFT_JOURNAL_H
#define TALLIX_DRIVER_SRC_STORAGE_LEFT_JOURNAL_H
#include <cstddef>
#include <cstdint>
#include <string>

enum class LeftJournal {
  None,     // no journal to put back (none, empty, or a live writer's)
  Ours,     // written for this file: SQLite puts it back
  Foreign,  // written for another file that stood at this path
};

// The file a journal is written for, as the driver stamps it into the
// journal's header (in the padding SQLite leaves unused after its fields):
// the file's identity and its first page when the transaction began.
struct JournalOwner {
  uint64_t device = 0, inode = 0;
  uint32_t changeCounter = 0;  // page 1's, at offset 24
  uint64_t firstPageHash = 0;
};

// The owner record of the database file at path as it is now. False when
// it cannot be read. Reads through SQLite's own file layer, which keeps
// the locks this process's connections hold.
bool ReadJournalOwner(const std::string &path, JournalOwner &owner);

// Writes owner into a journal header about to be written (header holds
// size bytes from the journal's start); does nothing when the header is too
// short to carry it.
void StampJournalHeader(unsigned char *header, size_t size, const JournalOwner &owner);

// Looks at "<path>-journal". A journal is left (hot) when its header is
// whole and no connection holds the file's reserved lock (a live writer's
// journal is none of our business). A journal the driver stamped belongs
// to the file when the file is the one stamped and its change counter is
// the stamped one or the next (the dead writer may have written page 1
// before it died), or when the file is exactly as the stamp says the
// transaction found it (a copy of the file from then, which the journal
// leaves as it is). A journal without the stamp (written by another
// program) belongs when their page sizes agree and the file's change
// counter is the one the journal's copy of page 1 holds, or the next;
// without page 1 in the journal, when the file's size in its header is the
// journal's size at the transaction's start.
LeftJournal ExamineLeftJournal(const std::string &path);

// Renames "<path>-journal" to a free name beside it and returns that name;
// "" when it cannot be renamed.
std::string SetJournalAside(const std::string &path);

#endif
