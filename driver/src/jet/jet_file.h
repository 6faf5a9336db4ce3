// A genuine Access file (Jet 3 or Jet 4) open for reading: its header and
// its pages, read where they lie through the process's map of the file.
// Every offset and length taken from the file is checked before use;
// whatever points outside the file or its page fails as damage, naming the
// file and the page.
#ifndef TALLIX_DRIVER_SRC_JET_JET_FILE_H
#define TALLIX_DRIVER_SRC_JET_JET_FILE_H
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/file_maps.h"
#include "jet/jet_header.h"

struct JetFile {
  std::string path;       // the file on disk
  std::string shownPath;  // as the caller named it, for messages
  JetHeader header;
  std::shared_ptr<const FileMap> map;
  int descriptor = -1;    // open on the mapped file (read-write when writable)
  bool writable = false;  // descriptor may write the file
  uint32_t pageCount = 0;  // the pages a read may name: the file's and the transaction's new ones
  uint32_t filePages = 0;  // the pages in the file on disk
  // The pages this connection's open transaction changed or added, whole,
  // not yet in the file: every read through this JetFile sees them.
  std::map<uint32_t, std::vector<unsigned char>> changed;
  // Maps replaced after the file grew, kept while windows on them may live.
  std::vector<std::shared_ptr<const FileMap>> retiredMaps;
  mutable std::atomic<uint64_t> pagesRead{0};  // pages looked at, for tests and benchmarks
  ~JetFile();
};

// Opens the Jet file at path, for writing too when writable (the caller
// has found that this user may change it). Throws DriverError 08001 naming
// shownPath when it cannot be read, is not a Jet 3 or Jet 4 file, is
// encrypted, or is not whole pages.
std::shared_ptr<JetFile> OpenJetFile(const std::string &path, const std::string &shownPath,
                                     bool writable = false);

// The bytes of page to change in the open transaction: copied out of the
// file at its first change, into file.changed. Throws DriverError HY000 for
// a page beyond the file.
unsigned char *JetChangePage(JetFile &file, uint32_t page);

// Adds a page, all zeros, at the end of the file for the open transaction;
// returns its number. Throws DriverError HY000 when the file would pass
// the format's limit (2 GiB in Jet 4, 1 GiB in Jet 3).
uint32_t JetAppendPage(JetFile &file);

// Forgets the open transaction's changes.
void JetDropChanges(JetFile &file);

// Maps the file again after it grew on disk (a commit of this connection
// or another's): pages up to its new length can be read. Called with no
// changes open. The old map is kept (retiredMaps) while windows on it may
// live. Throws DriverError HY000 when the file can no longer be mapped, or
// was cut short or is no longer whole pages.
void JetMapGrownFile(JetFile &file);

// Whether the file mapped is still at least as long as its map: reading a
// page of a file cut short under the map would fault. (A file replaced at
// its path is read as it was: the map holds the old one.)
bool JetFileIntact(const JetFile &file);

// The bytes of page number page (header.pageSize of them). Throws DriverError
// HY000 for a page beyond the file.
const unsigned char *JetPage(const JetFile &file, uint32_t page);

// Throws DriverError HY000 saying that the file is damaged at page.
[[noreturn]] void ThrowJetDamaged(const JetFile &file, uint32_t page, const std::string &what);

// Checks a pointer to page stored on page from before it is followed.
// Throws DriverError HY000 naming from when page lies beyond the file: the
// page a damaged pointer names does not exist, so the message names where
// the pointer is stored.
void JetCheckPointer(const JetFile &file, uint32_t page, uint32_t from);

// A checked window on bytes read from the file: page names the page they
// come from in messages. Reads beyond size throw as damage.
struct JetBytes {
  const JetFile *file = nullptr;
  uint32_t page = 0;
  const unsigned char *data = nullptr;
  size_t size = 0;

  void Need(size_t at, size_t length, const char *what) const {
    if (at > size || length > size - at)
      ThrowJetDamaged(*file, page, std::string(what) + " runs past its end");
  }
  unsigned U8(size_t at) const {
    Need(at, 1, "a field");
    return data[at];
  }
  unsigned U16(size_t at) const {
    Need(at, 2, "a field");
    return (unsigned)data[at] | (unsigned)data[at + 1] << 8;
  }
  uint32_t U32(size_t at) const {
    Need(at, 4, "a field");
    return (uint32_t)data[at] | (uint32_t)data[at + 1] << 8 | (uint32_t)data[at + 2] << 16 |
           (uint32_t)data[at + 3] << 24;
  }
};

// The whole of page number page as a checked window.
JetBytes JetPageBytes(const JetFile &file, uint32_t page);

#endif
