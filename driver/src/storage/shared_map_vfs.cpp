#include "storage/shared_map_vfs.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "common/file_maps.h"
#include "storage/left_journal.h"

namespace {

// Each method answers SQLite with a code and lets no exception out: one
// unwinding through SQLite, which is C, would leave its locks and journal
// held. A failed allocation is SQLITE_NOMEM.

sqlite3_vfs *gReal = nullptr;  // SQLite's own file layer
sqlite3_vfs gVfs;

struct MapFile {
  sqlite3_file base;
  sqlite3_file *real;  // SQLite's own file, allocated right after this
  const char *name;    // as SQLite opened it
  bool mainDb;
  bool unmappable;          // its descriptor could not be told, or not mapped
  sqlite3_int64 limit;      // PRAGMA mmap_size of the connection
  sqlite3_int64 end;        // the length it truncated the file to, or -1
  sqlite3_int64 lastFetch;  // offset of the page xFetch handed out last
  std::shared_ptr<const FileMap> map;
  bool ownerKnown;     // a main journal: its database file's owner record
  JournalOwner owner;  // (see left_journal.h), stamped into its header
};

sqlite3_file *Real(sqlite3_file *f) { return ((MapFile *)f)->real; }

int Close(sqlite3_file *f) {
  MapFile *p = (MapFile *)f;
  int rc = p->real->pMethods->xClose(p->real);
  p->map.~shared_ptr<const FileMap>();
  return rc;
}

// SQLite reads a long value's overflow pages with xRead even while the file
// is mapped (straight into the value's buffer, past its page cache); a
// range the map holds is copied from it instead, which spares a system call
// and the kernel's copy for each such page. The map is the one xFetch hands
// pages out of, under the same checks, so it holds what a read would return.
int Read(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset) {
  MapFile *p = (MapFile *)f;
  if (p->map && amount > 0 && offset >= 0 && offset + amount <= p->map->size &&
      (p->end < 0 || offset + amount <= p->end)) {
    memcpy(buffer, p->map->base + offset, (size_t)amount);
    return SQLITE_OK;
  }
  return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
int Write(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset) {
  MapFile *p = (MapFile *)f;
  if (p->ownerKnown && offset == 0 && amount > 0) {
    // A journal's header: it says which file the journal was written for.
    std::vector<unsigned char> header;
    try {
      header.assign((const unsigned char *)buffer, (const unsigned char *)buffer + amount);
    } catch (const std::bad_alloc &) {
      return SQLITE_NOMEM;
    }
    StampJournalHeader(header.data(), header.size(), p->owner);
    return Real(f)->pMethods->xWrite(Real(f), header.data(), amount, offset);
  }
  return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file *f, sqlite3_int64 size) {
  // Pages past the new end are no longer given out; the map itself may
  // still be in use by pages SQLite holds, and goes at the next unfetch.
  MapFile *p = (MapFile *)f;
  if (p->end < 0 || size < p->end) p->end = size;
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file *f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file *f, sqlite3_int64 *size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file *f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file *f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file *f, int *out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int SectorSize(sqlite3_file *f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file *f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file *f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file *f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file *f, int deleteFlag) {
  return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}

int FileControl(sqlite3_file *f, int op, void *arg) {
  MapFile *p = (MapFile *)f;
  if (op == SQLITE_FCNTL_MMAP_SIZE && p->mainDb) {
    // The limit is ours: SQLite's own layer never maps the file.
    sqlite3_int64 wanted = *(sqlite3_int64 *)arg;
    *(sqlite3_int64 *)arg = p->limit;
    if (wanted >= 0 && wanted != p->limit) {
      p->limit = wanted;
      p->map.reset();
    }
    return SQLITE_OK;
  }
  return p->real->pMethods->xFileControl(p->real, op, arg);
}

// The descriptor of SQLite's own unix file, which follows the methods,
// its layer and its lock record at the start of the file object (as in
// every SQLite 3 to date); checked to be the file that was opened, else -1
// and the file is read without a map. A descriptor of our own would not
// do: closing it would drop every lock this process holds on the file.
int Descriptor(MapFile *p, struct stat *st) {
  struct UnixFileHead {
    const sqlite3_io_methods *methods;
    sqlite3_vfs *vfs;
    void *inode;
    int fd;
  };
  int fd = ((const UnixFileHead *)p->real)->fd;
  struct stat named;
  if (fd < 0 || fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || !p->name ||
      stat(p->name, &named) != 0 || named.st_dev != st->st_dev || named.st_ino != st->st_ino)
    return -1;
  return fd;
}

// Pages requested ahead of a scan, and the cache line they are requested by.
constexpr int kPagesAhead = 2;
constexpr int kCacheLine = 64;

// Asks the processor for the kPagesAhead pages that follow the one at
// offset in the direction the fetches move (a scan visits a table's leaves
// in file order, forwards or backwards, a page or two apart), and notes
// offset as the last page fetched. The file's pages sit apart in memory, so
// the processor's own prefetching stops at each page's edge and every
// leaf's first read waited for memory: about a third of a phrase search
// over a large library. (The note is also what keeps the call: a function
// that only prefetches counts as free of effects, and the compiler drops
// its calls.)
void PrefetchAhead(MapFile *p, sqlite3_int64 offset, int amount) {
  const sqlite3_int64 step = offset < p->lastFetch ? -amount : amount;
  p->lastFetch = offset;
  for (int k = 1; k <= kPagesAhead; ++k) {
    const sqlite3_int64 page = offset + k * step;
    if (page < 0 || page + amount > p->map->size) return;
    for (int line = 0; line < amount; line += kCacheLine)
      __builtin_prefetch(p->map->base + page + line);
  }
}

int Fetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out) {
  MapFile *p = (MapFile *)f;
  *out = nullptr;
  if (!p->mainDb || p->limit <= 0) return SQLITE_OK;
  if (!p->map && !p->unmappable) {
    struct stat st;
    int fd = Descriptor(p, &st);
    if (fd < 0) {
      p->unmappable = true;
    } else {
      sqlite3_int64 size = std::min<sqlite3_int64>(st.st_size, p->limit);
      try {
        if (size > 0) p->map = AcquireFileMap(p->name, st, fd, size);
      } catch (const std::bad_alloc &) {
        return SQLITE_NOMEM;
      }
      // A file system that cannot map files: this connection reads.
      if (size > 0 && !p->map) p->unmappable = true;
    }
  }
  if (p->map && offset + amount <= p->map->size && (p->end < 0 || offset + amount <= p->end)) {
    *out = const_cast<unsigned char *>(p->map->base) + offset;
    PrefetchAhead(p, offset, amount);
  }
  return SQLITE_OK;
}

int Unfetch(sqlite3_file *f, sqlite3_int64, void *page) {
  // A null page: SQLite gives up the whole map (the file changed, or the
  // connection unmaps before it writes past the end); the next fetch
  // looks at the file again.
  if (!page) {
    ((MapFile *)f)->map.reset();
    ((MapFile *)f)->end = -1;
  }
  return SQLITE_OK;
}

const sqlite3_io_methods kMethods = {3,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     ShmMap,
                                     ShmLock,
                                     ShmBarrier,
                                     ShmUnmap,
                                     Fetch,
                                     Unfetch};

int Open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags) {
  MapFile *p = (MapFile *)f;
  p->base.pMethods = nullptr;
  p->real = (sqlite3_file *)(p + 1);
  int rc = gReal->xOpen(gReal, name, p->real, flags, outFlags);
  if (!p->real->pMethods) return rc;
  p->name = name;
  p->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  p->unmappable = false;
  p->end = -1;
  p->lastFetch = 0;
  p->limit = 0;
  new (&p->map) std::shared_ptr<const FileMap>();
  new (&p->owner) JournalOwner();
  p->ownerKnown = false;
  // Opened when a transaction first writes, before any page of the file
  // changes: the file is as the transaction found it.
  static const char kSuffix[] = "-journal";
  const size_t length = name ? strlen(name) : 0, suffix = sizeof kSuffix - 1;
  try {
    if ((flags & SQLITE_OPEN_MAIN_JOURNAL) && length > suffix &&
        strcmp(name + length - suffix, kSuffix) == 0)
      p->ownerKnown = ReadJournalOwner(std::string(name, length - suffix), p->owner);
  } catch (const std::bad_alloc &) {
    // Unopened to SQLite (no methods): it calls no xClose.
    p->map.~shared_ptr<const FileMap>();
    p->real->pMethods->xClose(p->real);
    return SQLITE_NOMEM;
  }
  p->base.pMethods = &kMethods;
  return rc;
}

// SQLite may outlive this module (a driver manager unloads drivers, the
// process may keep SQLite for itself): the layer leaves SQLite's list with
// the module, its connections all closed by then.
struct Registration {
  bool done = false;
  ~Registration() {
    if (done) sqlite3_vfs_unregister(&gVfs);
  }
} gRegistration;

}  // namespace

const char *SharedMapVfsName() {
  static const char *name = []() -> const char * {
    gReal = sqlite3_vfs_find("unix");
    if (!gReal || gReal->iVersion < 3) return nullptr;
    gVfs = *gReal;
    gVfs.zName = "tallix-shared-map";
    gVfs.szOsFile = (int)sizeof(MapFile) + gReal->szOsFile;
    gVfs.pNext = nullptr;
    gVfs.xOpen = Open;
    if (sqlite3_vfs_register(&gVfs, 0) != SQLITE_OK) return nullptr;
    gRegistration.done = true;
    return gVfs.zName;
  }();
  return name;
}
