#include "data/result_grid.h"

#include "toolkit/helpers.h"

#include <cstdlib>
#include <cstring>

int MaxRowCount;
int FieldCount;
int RowCount;
int FetchedRowCount;
int RowLimitReached;

// One block of gridRows x (MaxFieldCount + 1) cells (row 0 and field 0
// unused), so that a query only overwrites cells.
constexpr int cellSize = GridCellChars + 1;
constexpr int fieldSlots = MaxFieldCount + 1;
static char *grid;
static int gridRows;
static int gridRowLimit;

std::string RowLimitNote() {
  if (!RowLimitReached) return "";
  return "RowCount=" + FormatNumber(FetchedRowCount) + " MaxRowCount=" + FormatNumber(MaxRowCount) +
         "\r\nONLY " + FormatNumber(FetchedRowCount) + " RECORDS SHOWN";
}

int CreateResultGrid() {
  FreeResultGrid();
  // A limit below 1 still gets row 1: DoQuery stores a row before it tests
  // the limit.
  int rows = (MaxRowCount < 1 ? 1 : MaxRowCount) + 1;
  grid = (char *)std::calloc((size_t)rows * fieldSlots, cellSize);
  if (!grid) return -1;
  gridRows = rows;
  gridRowLimit = MaxRowCount;
  return 0;
}

void FreeResultGrid() {
  std::free(grid);
  grid = nullptr;
  gridRows = 0;
  gridRowLimit = 0;
}

int ResultGridExists() { return grid != nullptr; }

int ResultGridRowLimit() { return gridRowLimit; }

static char *CellAt(int row, int field) {
  if (!grid || row < 1 || row >= gridRows || field < 1 || field > MaxFieldCount) return nullptr;
  return grid + ((size_t)row * fieldSlots + field) * cellSize;
}

const char *GridCell(int row, int field) {
  const char *cell = CellAt(row, field);
  return cell ? cell : "";
}

void SetGridCell(int row, int field, const char *text, size_t length) {
  char *cell = CellAt(row, field);
  if (!cell) return;
  if (length > (size_t)GridCellChars) length = GridCellChars;
  std::memcpy(cell, text, length);
  cell[length] = '\0';
}
