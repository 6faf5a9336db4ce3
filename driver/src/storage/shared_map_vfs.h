// An SQLite file layer that keeps one memory map of each database file for
// the whole process, so that a new connection reads pages already mapped
// instead of building and faulting in a map of its own (the program opens a
// connection for every statement). Everything but the map goes to SQLite's
// own file layer ("unix"), locks and journals included.
//
// A map covers the file as it was when the map was made, up to the limit
// PRAGMA mmap_size sets on the connection. A connection that finds the file
// longer or shorter than its map (SQLite rechecks whenever another
// connection changed the file) takes a new one; pages beyond a map are read
// as usual. Maps no connection uses are kept for the next connection, the
// most recently used few only.
#ifndef TALLIX_DRIVER_SRC_STORAGE_SHARED_MAP_VFS_H
#define TALLIX_DRIVER_SRC_STORAGE_SHARED_MAP_VFS_H

// The name to pass to sqlite3_open_v2; registers the layer on first use.
// nullptr when it cannot be registered (SQLite's default layer then serves).
const char *SharedMapVfsName();

#endif
