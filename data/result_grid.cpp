#include "data/result_grid.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

int MaxRowCount;
int FieldCount;
int RowCount;
int FetchedRowCount;
int RowLimitReached;

// Each cell is an offset into one text store, which the first cell of
// every query empties and the query's cells then fill in order. Memory
// follows what the rows hold (a listing row about 150 bytes) rather than a
// fixed 260 bytes for each of MaxFieldCount fields: at a record count of
// 50 000 that is 7 MB touched instead of 140 MB, and a record count of
// 1 000 000 still fits a 32-bit process. The store keeps its room from
// query to query, so a query no larger than an earlier one allocates
// nothing. Offset 0 is the empty cell.
static uint32_t *cellStart;  // gridRows x MaxFieldCount (row 0 unused)
static std::vector<char> store;
static size_t gridRows;
static int gridRowLimit;

static void *CallocCells(size_t count, size_t size) { return std::calloc(count, size); }
void *(*AllocateGridCells)(size_t count, size_t size) = CallocCells;

int CreateResultGrid() {
  FreeResultGrid();
  return ResizeResultGrid(MaxRowCount);
}

int ResizeResultGrid(int rowLimit) {
  // A limit below 1 still gets row 1: DoQuery stores a row before it tests
  // the limit.
  const size_t rows = (size_t)(rowLimit < 1 ? 1 : rowLimit) + 1;
  // In a 32-bit process a huge limit would wrap the table's size round to a
  // small one.
  if (rows > SIZE_MAX / MaxFieldCount / sizeof *cellStart) return -1;
  uint32_t *cells = (uint32_t *)AllocateGridCells(rows * MaxFieldCount, sizeof *cellStart);
  if (!cells) return -1;
  std::vector<char> text;
  try {
    text.assign(1, '\0');
  } catch (const std::bad_alloc &) {
    std::free(cells);
    return -1;
  }
  std::free(cellStart);
  cellStart = cells;
  store.swap(text);
  gridRows = rows;
  gridRowLimit = rowLimit;
  MaxRowCount = rowLimit;
  return 0;
}

void FreeResultGrid() {
  std::free(cellStart);
  cellStart = nullptr;
  std::vector<char>().swap(store);
  gridRows = 0;
  gridRowLimit = 0;
}

int ResultGridExists() { return cellStart != nullptr; }

int ResultGridRowLimit() { return gridRowLimit; }

static uint32_t *StartOf(int row, int field) {
  if (!cellStart || row < 1 || (size_t)row >= gridRows || field < 1 || field > MaxFieldCount)
    return nullptr;
  return cellStart + (size_t)row * MaxFieldCount + (field - 1);
}

// A cell left from an earlier query may point past what this one stored
// or into the middle of its texts; either way it reads as a terminated
// text inside the store, never outside it.
const char *GridCell(int row, int field) {
  const uint32_t *start = StartOf(row, field);
  if (!start || *start >= store.size()) return "";
  return store.data() + *start;
}

int SetGridCell(int row, int field, const char *text, size_t length) {
  uint32_t *start = StartOf(row, field);
  if (!start) return 0;
  if (length > (size_t)GridCellChars) length = GridCellChars;
  if (row == 1 && field == 1) store.resize(1);
  if (length == 0) {
    *start = 0;
    return 0;
  }
  const size_t needed = store.size() + length + 1;
  if (needed > UINT32_MAX) return -1;
  // Room first, doubling, so that the appends below cannot fail half-way.
  if (needed > store.capacity()) {
    try {
      store.reserve(needed > 2 * store.capacity() ? needed : 2 * store.capacity());
    } catch (const std::bad_alloc &) {
      return -1;
    }
  }
  store.insert(store.end(), text, text + length);
  store.push_back('\0');
  *start = (uint32_t)(store.size() - length - 1);
  return 0;
}
