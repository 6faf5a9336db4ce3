#include "jet/jet_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/driver_error.h"

namespace {

std::string Quoted(const std::string &shownPath) { return "'" + shownPath + "'"; }

}  // namespace

std::shared_ptr<JetFile> OpenJetFile(const std::string &path, const std::string &shownPath,
                                     bool writable) {
  const std::string fail = "Could not open " + Quoted(shownPath) + ": ";
  int fd = open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) throw DriverError("08001", fail + strerror(errno));
  struct stat st;
  unsigned char head[kJetHeaderSize] = {};
  ssize_t got = fstat(fd, &st) == 0 ? pread(fd, head, sizeof head, 0) : -1;
  if (got != (ssize_t)sizeof head) {
    const int error = errno;
    close(fd);
    throw DriverError("08001", fail + (got < 0 ? strerror(error)
                                               : "the Access file is damaged "
                                                 "(its header is cut short)"));
  }
  auto file = std::make_shared<JetFile>();
  file->path = path;
  file->shownPath = shownPath;
  file->header = ReadJetHeader(head);
  const JetHeader &h = file->header;
  std::string refusal;
  if (h.version == 0)
    refusal = "it is in the format of Access 2007 or later, which this driver cannot read";
  else if (h.databaseKey != 0)
    refusal = "it is encrypted, which this driver cannot read";
  else if (st.st_size < (off_t)h.pageSize * 3 || st.st_size % (off_t)h.pageSize != 0)
    refusal = "the Access file is damaged (its size is not whole pages)";
  if (refusal.empty()) {
    file->pageCount = file->filePages = (uint32_t)(st.st_size / (off_t)h.pageSize);
    file->map = AcquireFileMap(path.c_str(), st, fd, st.st_size);
    if (!file->map)
      refusal = std::string("it cannot be mapped into memory (") + strerror(errno) + ")";
  }
  if (!refusal.empty()) {
    close(fd);
    throw DriverError("08001", fail + refusal);
  }
  file->descriptor = fd;
  file->writable = writable;
  return file;
}

JetFile::~JetFile() {
  if (descriptor >= 0) close(descriptor);
}

bool JetFileIntact(const JetFile &file) {
  struct stat st;
  return fstat(file.descriptor, &st) == 0 && st.st_size >= file.map->size;
}

void ThrowJetDamaged(const JetFile &file, uint32_t page, const std::string &what) {
  throw DriverError("HY000", "The Access file " + Quoted(file.shownPath) + " is damaged (page " +
                                 std::to_string(page) + ": " + what + ")");
}

void JetCheckPointer(const JetFile &file, uint32_t page, uint32_t from) {
  if (page >= file.pageCount)
    ThrowJetDamaged(file, from,
                    "a pointer leads to page " + std::to_string(page) + ", beyond the file's " +
                        std::to_string(file.pageCount) + " pages");
}

const unsigned char *JetPage(const JetFile &file, uint32_t page) {
  if (page >= file.pageCount)
    ThrowJetDamaged(
        file, page,
        "a pointer leads beyond the file's " + std::to_string(file.pageCount) + " pages");
  file.pagesRead.fetch_add(1, std::memory_order_relaxed);
  if (!file.changed.empty()) {
    auto found = file.changed.find(page);
    if (found != file.changed.end()) return found->second.data();
  }
  return file.map->base + (size_t)page * file.header.pageSize;
}

unsigned char *JetChangePage(JetFile &file, uint32_t page) {
  auto found = file.changed.find(page);
  if (found != file.changed.end()) return found->second.data();
  const unsigned char *now = JetPage(file, page);
  std::vector<unsigned char> &copy = file.changed[page];
  copy.assign(now, now + file.header.pageSize);
  return copy.data();
}

uint32_t JetAppendPage(JetFile &file) {
  const uint64_t limit = (file.header.version == 3 ? 1ull : 2ull) << 30;
  if ((uint64_t)(file.pageCount + 1) * file.header.pageSize > limit)
    throw DriverError("HY000", "The Access file " + Quoted(file.shownPath) +
                                   " is full: it would pass the " +
                                   std::to_string(limit >> 30) + " GB its format allows");
  const uint32_t page = file.pageCount++;
  file.changed[page].assign(file.header.pageSize, 0);
  return page;
}

void JetDropChanges(JetFile &file) {
  file.changed.clear();
  file.pageCount = file.filePages;
}

void JetMapGrownFile(JetFile &file) {
  struct stat st;
  if (fstat(file.descriptor, &st) != 0)
    throw DriverError("HY000", "The Access file " + Quoted(file.shownPath) +
                                   " can no longer be read: " + strerror(errno));
  if (st.st_size % file.header.pageSize != 0 || st.st_size < file.map->size)
    ThrowJetDamaged(file, (uint32_t)(st.st_size / file.header.pageSize),
                    "the file was cut short or is no longer whole pages");
  if (st.st_size == file.map->size) return;
  std::shared_ptr<const FileMap> map =
      AcquireFileMap(file.path.c_str(), st, file.descriptor, st.st_size);
  if (!map)
    throw DriverError("HY000", "The Access file " + Quoted(file.shownPath) +
                                   " cannot be mapped into memory: " + strerror(errno));
  file.retiredMaps.push_back(file.map);
  file.map = map;
  file.pageCount = file.filePages = (uint32_t)(st.st_size / file.header.pageSize);
}

JetBytes JetPageBytes(const JetFile &file, uint32_t page) {
  return JetBytes{&file, page, JetPage(file, page), file.header.pageSize};
}
