#include "common/file_maps.h"

#include <list>
#include <mutex>
#include <sys/mman.h>

namespace {

// Maps no connection uses that stay for the next one: enough for the
// program's few database files; a single one in a 32-bit process, whose
// address space is short.
constexpr size_t kIdleMaps = sizeof(void *) >= 8 ? 4 : 1;

// The process's maps, most recently used first; a map is shared by the
// connections holding it and dropped from here when a newer map of the same
// file replaces it, when too many are idle, or when an idle one's file is
// gone (deleted, or another file took its name).
std::mutex gMutex;
std::list<std::shared_ptr<FileMap>> gMaps;

// Whether no connection uses the map and its file is no longer there, so
// that the map would only keep the old file's pages in memory.
bool Orphaned(const std::shared_ptr<FileMap> &map) {
  struct stat st;
  return map.use_count() == 1 &&
         (stat(map->path.c_str(), &st) != 0 || st.st_dev != map->device || st.st_ino != map->inode);
}

}  // namespace

FileMap::~FileMap() {
  if (base) munmap(const_cast<unsigned char *>(base), (size_t)size);
}

std::shared_ptr<const FileMap> AcquireFileMap(const char *path, const struct stat &st, int fd,
                                              int64_t size) {
  std::lock_guard<std::mutex> lock(gMutex);
  gMaps.remove_if(Orphaned);
  for (auto it = gMaps.begin(); it != gMaps.end(); ++it) {
    if ((*it)->device != st.st_dev || (*it)->inode != st.st_ino) continue;
    std::shared_ptr<FileMap> found = *it;
    gMaps.erase(it);
    if (found->size == size) {
      gMaps.push_front(found);
      return found;
    }
    break;  // the file changed length: a new map replaces the old
  }
  // The record first, so that a failed allocation leaves no map behind.
  auto made = std::make_shared<FileMap>();
  made->path = path;
  made->device = st.st_dev;
  made->inode = st.st_ino;
  void *base = mmap(nullptr, (size_t)size, PROT_READ, MAP_SHARED, fd, 0);
  if (base == MAP_FAILED) return nullptr;
  made->base = (const unsigned char *)base;
  made->size = size;
  gMaps.push_front(made);
  // Idle maps beyond the few kept go, oldest first.
  size_t idle = 0;
  for (auto it = gMaps.begin(); it != gMaps.end();) {
    if (it->use_count() == 1 && ++idle > kIdleMaps)
      it = gMaps.erase(it);
    else
      ++it;
  }
  return made;
}
