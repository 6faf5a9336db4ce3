// What the driver's journals beside database files share: the little-endian
// fields and checksums they are written with, syncing the folder that holds
// one, and setting one aside that was written for another file.
#ifndef TALLIX_DRIVER_SRC_COMMON_JOURNAL_FILES_H
#define TALLIX_DRIVER_SRC_COMMON_JOURNAL_FILES_H
#include <cstddef>
#include <cstdint>
#include <string>

void PutLittle32(unsigned char *p, uint32_t v);
uint32_t GetLittle32(const unsigned char *p);
void PutLittle64(unsigned char *p, uint64_t v);
uint64_t GetLittle64(const unsigned char *p);

// A 64-bit FNV-1a hash of size bytes, continuing from seed (a hash of
// earlier bytes). Tells bytes apart; no defence against a forger.
constexpr uint64_t kHashStart = 0xcbf29ce484222325ULL;
uint64_t HashBytes(const unsigned char *p, size_t size, uint64_t seed = kHashStart);

// Syncs the folder holding path, so that a file created, renamed or removed
// there stays so after a crash. False (errno set) when it cannot. Asks for
// no memory.
bool SyncFolderOf(const std::string &path) noexcept;

// Renames the journal at journalPath to a free name beside it,
// "<journalPath>-not-its-own-<YYYYmmdd-HHMMSS>" (with "-2", "-3"... when
// taken), and returns that name; "" (errno set) when it cannot be renamed.
std::string SetJournalFileAside(const std::string &journalPath);

#endif
