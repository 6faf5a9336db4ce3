// The results list: its columns, the listing of the database chosen in the
// database selector, what a selection change shows, the cell the context
// menu acts on and the list-font command.
#ifndef TALLIX_MAINWINDOW_RESULTS_LIST_H
#define TALLIX_MAINWINDOW_RESULTS_LIST_H

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "dialogs/add_edit_snippet.h"  // SnippetRowRecord
#include "store/snippet_store.h"       // SnippetRef

// Font, extended styles and the eight columns; once, at start-up.
void CreateResultColumns();

// Lists every snippet of the database chosen in the database selector,
// newest first, then selects row 0 and shows it. SearchResultsShown is 0
// afterwards: the list no longer shows search results.
void ListSelectedDatabase();

// Shows the first selected row's snippet in the code view and, unless a
// search is filling the list, its number and subject in the status line.
void ShowSelectedSnippet();

// Selects row 0 and shows its snippet once; with no rows, shows the empty
// view and status that ShowSelectedSnippet gives for no row.
void SelectFirstRow();

// WM_NOTIFY from the results list: the list's questions about its rows are
// answered from the rows the program holds; a change of selection shows
// the snippet; any other notification with an item and sub-item remembers
// the cell.
LRESULT MsgListNotify(const NMHDR *header);

// The "Change Listview Font" command: the font dialog, then the list redrawn.
void ChangeListviewFont(HWND list);

// Gives the list a font of face at points (8 when 0), releasing the one it
// had from here before.
void ApplyListFont(HWND list, const std::string &face, int points);

// The snippet of the results list's first row that is both selected and
// focused: its ID from IdColumn, its file from DatabaseColumn; ID 0 when no
// row is selected or its ID is not a number.
SnippetRef SelectedSnippet();

// What the Add/Edit Snippet dialog edits of results-list row: its cells and
// the code view's whole text (the code view shows the selected row); row -1
// and nothing else (a new snippet) when the list holds no such row.
SnippetRowRecord SnippetRowShown(int row);

// After a listing or a search: what the status line adds when the row limit
// cut the rows ("" when nothing was cut), and the routine that sets it from
// the last query.
extern std::string ListCutNote;
void NoteListCut();

#endif
