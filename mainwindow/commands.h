// What the main window's commands do: the search, moving through the rows,
// saving and deleting, the record count, copying and exiting, the Add/Edit
// dialog and what the context menu hands the shell. MsgCommand
// (main_window.cpp) runs them by command id.
#ifndef TALLIX_MAINWINDOW_COMMANDS_H
#define TALLIX_MAINWINDOW_COMMANDS_H

#include <windows.h>

#include <string>

#include "data/result_grid.h"  // RecordCountFloor, RecordCountCeiling

// The search of the search box over every database marked for searching.
// Only blanks do nothing; a search beyond the limits is refused with a
// message that names the limit, and the list stays as it was. Only a search
// that ran sets SearchResultsShown, which the refreshes after a save follow.
void ID_Button1_Clicked();

// EN_CHANGE of the search box: Enter (or pasted lines) joins the lines and
// starts the search.
void SearchEditChanged();

// The previous and next buttons.
void MovePreviousRow();
void MoveNextRow();

// "Save Code window": writes the code view into the selected snippet, then
// refreshes the list. A save that failed leaves the list and the code view
// as they are, so nothing typed is lost.
void SaveCodeWindow();

// "Delete Record": after a confirmation, deletes the selected snippet and
// lists the chosen database again (which the later refreshes then follow,
// as after every listing).
// With no snippet selected, says so and asks nothing.
void DeleteSelectedSnippet();

// "Change Record Count": asks for the row limit (at least RecordCountFloor,
// at most RecordCountCeiling) and sizes the result grid for it. Cancel
// changes nothing; a grid that cannot be had leaves the old one untouched.
void ChangeRecordCount();

// "Copy to clipboard": the whole code view goes to the clipboard, the
// selection is dropped, and a message box says so.
void CopyCodeToClipboard();

// What the program does before it ends, by Exit or by closing the main
// window: the settings file is written and the result grid released.
void SaveBeforeExit();

// "Exit": SaveBeforeExit, then EndProgram(0); the window is not destroyed.
void ExitProgram();

// "Select data files to search": the picker, then the database selector
// offers what it added, its choice kept.
void SelectDataFilesAndOffer();

// "Manage database file(s)": the dialog, then the database selector filled
// again and its first database chosen and listed.
void ManageDatabasesAndList();

// A command message from the database selector: a drop-down opens its list
// 250 pixels high, a change of selection lists the chosen database. Any
// message from it, focus changes too, sets SearchResultsShown to 0.
void DatabaseSelectorMessage(int code);

// How the program ends at once (Exit, or no memory for a result grid at
// start-up); tests put a stand-in here.
extern void (*EndProgram)(UINT exitCode);

// The text of entry index of combo (the current entry when index is
// negative); "" when there is no such entry.
std::string GetComboText(HWND combo, int index);

// "Add New Snippet" and the context menu's edit of the selected row (the
// snippet the code view shows; the dialog takes its body from there), each
// followed, once the dialog wrote a snippet, by the refresh: the search
// again while the list shows search results, else the chosen database's
// listing. A dialog that wrote nothing leaves the list as it was. With
// listDatabase (the context menu's Add) a written snippet is followed by
// the listing even after a search.
void AddNewSnippet(bool listDatabase = false);
void EditSelectedSnippet();
void RefreshAfterEdit();

// The web address in text: the blank-delimited run around "www.", with
// "http://" in front when it names no scheme; "" unless it is an http or
// https address.
std::string WebAddressFromText(const std::string &text);

// "mailto:" and the blank-delimited run of text that holds "@"; "" when
// there is none.
std::string MailAddressFromText(const std::string &text);

// The text of the cell the context menu acts on (CurrentCell).
std::string CurrentCellText();

// The context menu's hand-overs to the shell, owned by the main window:
// the cell's trimmed text as a file; the web address in it; the mail
// address in it. Nothing is started when the cell holds no such address.
void OpenCellAsFile();
void OpenCellAsWebAddress();
void MailCellAddress();

#endif
