// The main window's state, shared by the files of the main window: the
// control handles (valid from start-up until the process ends, null before
// the main window exists) and the results-list switches. The layers below
// take what they need of it as arguments.
#ifndef TALLIX_MAINWINDOW_PROGRAM_WINDOWS_H
#define TALLIX_MAINWINDOW_PROGRAM_WINDOWS_H

#include <windows.h>

#include <string>

extern HWND hMainForm;          // main window, class "TALLIX"
extern HWND hSplitter;          // id 11
extern HWND hResultsList;       // id 2, SysListView32 in report mode
extern HWND hCodeView;          // id 3, Scintilla
extern HWND hRebar;             // id 6
extern HWND hDatabaseCombo;     // id 7, the database selector
extern HWND hSearchBox;         // id 15
extern HWND hMatchModeCombo;    // id 12
extern HWND hSearchFieldCombo;  // id 13
extern HWND hInLabel;           // id 14
extern HWND hFindButton;        // id 16
extern HWND hPreviousButton;    // id 17
extern HWND hNextButton;        // id 18
extern HWND hToolbar;           // id 8
extern HWND hStatusBar;         // id 5

// Results-list switches. SearchResultsShown starts at 0 and is 1 once a
// search has run (ID_Button1_Clicked sets it), until a command message from
// the database selector or the context menu's Add sets it back to 0.
extern int SearchResultsShown;
// 0 while a search fills the list; starts at 1.
extern int ListReady;

// The row and column of the list's last notification other than
// LVN_ITEMCHANGED; the context menu acts on it.
struct ListCell {
  int row;
  int column;
};
extern ListCell CurrentCell;

// The current search words in lower case, each followed by one blank; the
// code views' highlighting is given them.
extern std::string HiliteWords;

#endif
