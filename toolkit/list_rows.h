// Rows held by the program for a virtual report list view (one created with
// LVS_OWNERDATA). The control keeps only the row count, the selection and
// the focus; it asks its parent for every text it paints or is asked for.
// Filling such a list costs the same at any size, and replacing 50 000 rows
// is one message instead of 50 000 deletions.
//
// The list operations of toolkit/list_view.h read and change these rows
// for a list that has them, so callers see a virtual list exactly as they
// saw an ordinary one. The parent answers the control's questions by
// passing its WM_NOTIFY to ServeListRows.
#ifndef TALLIX_TOOLKIT_LIST_ROWS_H
#define TALLIX_TOOLKIT_LIST_ROWS_H

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

// A row's cells in column order, each followed by '\0'. A cell cannot hold
// '\0'; cells past the last one stored read as "".
typedef std::string ListRow;

// Adds the next cell to row. A null text is an empty cell.
void AppendListCell(ListRow &row, const char *text);

// The whole text of cell column of row; "" past the last cell stored.
std::string ListRowText(const ListRow &row, int column);

// Gives list, which must have the LVS_OWNERDATA style, an empty table of
// rows, freed with the window. Returns false (and attaches nothing) for a
// list without that style or when the table cannot be attached; true also
// when it has one already.
bool AttachListRows(HWND list);

// True when list has a table of rows (AttachListRows).
bool HasListRows(HWND list);

// The whole text of a cell of a list with rows; "" for a row or column
// that does not exist.
std::string ListRowCell(HWND list, int row, int column);

// Inserts rows before row index at (clamped to 0..count), emptying the
// vector, and tells the control the new count, keeping its scroll position.
// Selection and focus stay on the same indices, as the control keeps them.
// Does nothing for a list without rows.
void InsertListRows(HWND list, int at, std::vector<ListRow> &rows);

// Sets one cell of an existing row; a row that does not exist is ignored.
void SetListRowCell(HWND list, int row, int column, const char *text);

// Removes every row (and, through the control, the selection and focus).
void ClearListRows(HWND list);

// Answers, for a list with rows, LVN_GETDISPINFO (A and W: the text, cut to
// the caller's buffer, and image 0) and LVN_ODFINDITEM (A and W: the first
// row from iStart whose first cell equals, or with LVFI_PARTIAL begins
// with, the text, ignoring case; wrapping with LVFI_WRAP). Returns true and
// sets *result when header was one of these from such a list; false
// otherwise, leaving the message to its usual handler.
bool ServeListRows(const NMHDR *header, LRESULT *result);

#endif
