// Usage maps changed for a write: the pages a table (or a long-value field)
// owns or has room on, and the database's own map of free pages, which
// every page added at the end of the file leaves.
#ifndef TALLIX_DRIVER_SRC_JET_JET_USAGE_WRITE_H
#define TALLIX_DRIVER_SRC_JET_JET_USAGE_WRITE_H
#include <cstdint>
#include <vector>

#include "jet/jet_file.h"

// Adds a page at the end of the file (JetAppendPage) and takes it out of
// the database's map of free pages (row 0 of page 1), which marks pages
// past the end of the file as free for the engine to take: left there, the
// engine would give the page out again. Returns the page, all zeros.
// Throws DriverError HY000 when the file is full or page 1 is not the map.
uint32_t JetAllocatePage(JetFile &file);

// Marks page in the usage map that pointer names (page << 8 | row), or
// clears it when used is false. An inline map (type 0) whose range does
// not reach the page is moved to start at it when every page it marks
// still fits, else turned into a map of map pages (type 1), as the engine
// turns it, on pages added for it. Clearing a page a map cannot mark
// changes nothing. Throws DriverError HY000 when the map is damaged.
void JetMarkUsage(JetFile &file, uint32_t pointer, uint32_t page, bool used);

// The pages of a map of pages with room (pointer as for JetMarkUsage) where
// a new row is looked for: its last few marked pages, the highest first. A
// page keeps its leftover room in the map, so a look at every page marked
// would cost each insert the whole map. Throws as ReadUsageMap.
std::vector<uint32_t> JetPagesToTry(const JetFile &file, uint32_t pointer);

#endif
