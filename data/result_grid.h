// The result grid: the rows of the last query as text. Its cell table is
// allocated once (CreateResultGrid) and its text store keeps its room from
// query to query, so a query no larger than an earlier one runs without
// any allocation; memory follows what the rows hold, not the row limit.
#ifndef TALLIX_DATA_RESULT_GRID_H
#define TALLIX_DATA_RESULT_GRID_H

#include <cstddef>
#include <string>

// A query returns at most this many columns.
constexpr int MaxFieldCount = 10;

// A cell holds a value of up to GridCellChars characters: the most a
// results-list cell shows, so no value the list can show is cut. Longer
// values are cut to this length.
constexpr int GridCellChars = 259;

// Row limit: the grid has MaxRowCount + 1 rows (row 0 unused). Changed only
// together with FreeResultGrid/CreateResultGrid or by ResizeResultGrid.
extern int MaxRowCount;

// The row limits the program takes, from the Change Record Count command or
// the settings file: a grid of the ceiling's rows stays well within this
// machine's memory, also in a 32-bit process.
constexpr int RecordCountCeiling = 1000000;
constexpr int RecordCountFloor = 500;

// Columns of the last query (set even when it had too many).
extern int FieldCount;

// Rows of the last successful DoQuery that are to be listed; unchanged by a
// DoQuery that returns -1. At the row limit it is MaxRowCount - 2.
extern int RowCount;

// Rows the last DoQuery fetched, and 1 when it stopped at the row limit
// (then rows beyond RowCount were left out). Reset by every DoQuery.
extern int FetchedRowCount;
extern int RowLimitReached;

// Allocates the grid for the current MaxRowCount (at least 1 row), every cell
// empty. Frees the old grid first. Returns 0, or -1 when the memory is not
// there (then no grid).
int CreateResultGrid();

// Makes an empty grid for rowLimit rows beside the old one and only then
// puts it in the old one's place and sets MaxRowCount to rowLimit. Returns
// 0, or -1 when the memory is not there: the old grid, its cells and
// MaxRowCount are then as they were.
int ResizeResultGrid(int rowLimit);

// How the grid's cell table is allocated, with calloc's contract (the
// table is released with free). std::calloc in the program; tests put a
// stand-in here to see a failed allocation.
extern void *(*AllocateGridCells)(size_t count, size_t size);

// Releases the grid; no grid afterwards. Safe with no grid.
void FreeResultGrid();

// 1 while a grid exists; the MaxRowCount it was sized for (0 without one).
int ResultGridExists();
int ResultGridRowLimit();

// The text of a cell, rows 1 to RowCount and fields 1 to FieldCount of the
// last query (beyond them, cells left by earlier results read as some text
// of the store, never from outside it). "" for a cell outside the grid or
// with no grid. Valid until the next SetGridCell or FreeResultGrid.
const char *GridCell(int row, int field);

// Stores the first GridCellChars characters of text in a cell; ignored
// (returning 0) outside the grid. Storing into row 1, field 1 begins a new
// result: the cells of every other row then read as undefined text until
// stored again. Returns 0, or -1 when there is no memory for the text (the
// text is not stored; the query runner then fails the query).
int SetGridCell(int row, int field, const char *text, size_t length);

#endif
