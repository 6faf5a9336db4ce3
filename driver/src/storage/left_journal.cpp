/*
 * Decides whether a rollback journal left beside a database file was written for the file now at
 * that path, and stamps journal headers with an owner record so that later decision can be made.
 * ReadJournalOwner captures the file's device, inode, page-1 change counter and a hash of page 1.
 * StampJournalHeader writes that record into header padding at kStampAt. ExamineLeftJournal reads
 * "<path>-journal" and compares it with the file: through the stamp when present, otherwise
 * through the journal's own copy of page 1 or its recorded page count.
 */
#include "storage/left_journal.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "common/journal_files.h"
#include "storage/storage.h"

namespace {

const unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

// Where the driver's stamp lies in a journal's header: past SQLite's 28
// bytes of fields, within the smallest header SQLite writes (512 bytes).
constexpr size_t kStampAt = 128;
const unsigned char kStampTag[8] = {'T', 'x', 'J', 'o', 'u', 'r', 'n', '1'};
// Tag, device, inode, change counter, page-1 hash: 36 bytes, so a header needs at least 164 bytes
// to carry a stamp.
constexpr size_t kStampSize = 8 + 8 + 8 + 4 + 8;

uint32_t BigEndian32(const unsigned char *p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

}  // namespace

bool ReadJournalOwner(const std::string &path, JournalOwner &owner) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  unsigned char head[100];
  if (ReadFileHead(path, head, sizeof head) != (int)sizeof head) return false;
  // Page size is big-endian at offsets 16–17; the value 1 stands for 65536, so bytes 0x10 0x00
  // give a 4096-byte page, read whole for the hash.
  const uint32_t size = head[16] << 8 | head[17];
  std::vector<unsigned char> page(size == 1 ? 65536u : size);
  if (page.size() < 512 || ReadFileHead(path, page.data(), (int)page.size()) != (int)page.size())
    return false;
  owner.device = (uint64_t)st.st_dev;
  owner.inode = (uint64_t)st.st_ino;
  owner.changeCounter = BigEndian32(page.data() + 24);
  owner.firstPageHash = HashBytes(page.data(), page.size());
  return true;
}

void StampJournalHeader(unsigned char *header, size_t size, const JournalOwner &owner) {
  if (size < kStampAt + kStampSize) return;
  unsigned char *p = header + kStampAt;
  memcpy(p, kStampTag, 8);
  PutLittle64(p + 8, owner.device);
  PutLittle64(p + 16, owner.inode);
  PutLittle32(p + 24, owner.changeCounter);
  PutLittle64(p + 28, owner.firstPageHash);
}

LeftJournal ExamineLeftJournal(const std::string &path) {
  const std::string journalPath = path + "-journal";
  FILE *journal = fopen(journalPath.c_str(), "rbe");
  if (!journal) return LeftJournal::None;
  std::vector<unsigned char> bytes;
  unsigned char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, journal)) > 0;)
    bytes.insert(bytes.end(), buffer, buffer + n);
  fclose(journal);
  // A header SQLite would not roll back from: nothing to put back.
  if (bytes.size() < 28 || memcmp(bytes.data(), kJournalMagic, 8) != 0) return LeftJournal::None;
  // A writer still holds the reserved lock, so this journal is live and must be left alone.
  if (ReservedLockHeld(path)) return LeftJournal::None;
  const uint32_t startPages = BigEndian32(&bytes[16]);
  const uint32_t sector = BigEndian32(&bytes[20]), pageSize = BigEndian32(&bytes[24]);
  if (sector < 32 || sector > 65536 || pageSize < 512 || pageSize > 65536)
    return LeftJournal::Foreign;
  if (bytes.size() >= kStampAt + kStampSize && memcmp(&bytes[kStampAt], kStampTag, 8) == 0) {
    const unsigned char *p = &bytes[kStampAt];
    JournalOwner now;
    if (!ReadJournalOwner(path, now)) return LeftJournal::Foreign;
    const uint32_t counter = GetLittle32(p + 24);
    const bool sameFile = now.device == GetLittle64(p + 8) && now.inode == GetLittle64(p + 16);
    // The dead writer may already have written page 1, so the counter one higher still matches.
    if (sameFile && (now.changeCounter == counter || now.changeCounter == counter + 1))
      return LeftJournal::Ours;
    // A copy of the file taken when the transaction began, whether at the same or another inode,
    // still belongs.
    const bool asItWas = now.changeCounter == counter && now.firstPageHash == GetLittle64(p + 28);
    return asItWas ? LeftJournal::Ours : LeftJournal::Foreign;
  }
  unsigned char head[100];
  if (ReadFileHead(path, head, sizeof head) != (int)sizeof head) return LeftJournal::Foreign;
  const uint32_t filePageSize = head[16] << 8 | head[17];
  // The journal's pages must match the file's page size, or they cannot belong to it.
  if ((filePageSize == 1 ? 65536u : filePageSize) != pageSize) return LeftJournal::Foreign;
  const uint32_t counter = BigEndian32(head + 24), headerPages = BigEndian32(head + 28);
  // The records of each part of the journal: a page number, the page as it
  // was, a checksum; each part starts at a sector with a header of its own.
  const size_t record = 8 + (size_t)pageSize;
  for (size_t part = 0; part + 28 <= bytes.size();) {
    if (memcmp(&bytes[part], kJournalMagic, 8) != 0) break;
    uint32_t records = BigEndian32(&bytes[part + 8]);
    size_t at = part + sector;
    // A record count of 0 or all ones means the count was never finished; it is taken from the
    // bytes that follow instead.
    if (records == 0 || records == 0xFFFFFFFF)
      records = at < bytes.size() ? (uint32_t)((bytes.size() - at) / record) : 0;
    for (uint32_t i = 0; i < records && at + record <= bytes.size(); ++i, at += record) {
      // Only the record of page 1 decides; its change counter lies 24 bytes into the saved page,
      // after the 4-byte page number.
      if (BigEndian32(&bytes[at]) != 1) continue;
      const uint32_t was = BigEndian32(&bytes[at + 4 + 24]);
      return counter == was || counter == was + 1 ? LeftJournal::Ours : LeftJournal::Foreign;
    }
    // The next part begins at the following sector boundary; with sector 512 and at = 8720, that
    // is 9216.
    part = (at + sector - 1) / sector * sector;
  }
  // Without page 1 in the journal, the file's page count at offset 28 must equal the journal's
  // starting count.
  return headerPages == startPages ? LeftJournal::Ours : LeftJournal::Foreign;
}

std::string SetJournalAside(const std::string &path) {
  return SetJournalFileAside(path + "-journal");
}
