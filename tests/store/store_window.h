// A test window standing in for the main window of the snippet store: a
// report-mode results list with the program's eight columns (untitled), a
// status bar and a Scintilla code view.
#ifndef TALLIX_TESTS_STORE_WINDOW_H
#define TALLIX_TESTS_STORE_WINDOW_H

#include <windows.h>

#include <string>

// Makes the window on first use and keeps it for the rest of the run (under
// Wine without a window manager, destroying a shown window takes seconds);
// later calls empty the list and the code view and reset the status bar.
// Shows and activates it. False when a control is missing.
bool PrepareStoreWindow();

// The window and its controls, null until PrepareStoreWindow made them.
extern HWND StoreWindow, StoreList, StoreCodeView, StoreStatusBar;

// What the results list and the status bar hold, read back through their own
// messages.
int ListRowCount();
std::string ListCellText(int row, int column);
std::string StatusBarText();
std::string CodeViewText();

// Selects and focuses one row, as a click does.
void SelectListRow(int row);

#endif
