// Windows for the code view tests: the editing component loaded, a stand-in
// main window with the program's menu bar shape, and "Scintilla" views.
#ifndef TALLIX_TESTS_CODEVIEW_CODE_VIEW_WINDOWS_H
#define TALLIX_TESTS_CODEVIEW_CODE_VIEW_WINDOWS_H

#include <windows.h>

#include <string>

// Loads "Scilexer.DLL" once; false when it cannot be loaded.
bool LoadEditingComponent();

// A hidden top-level window whose menu bar has "&File" and then the
// "&Configure" submenu with the items 120, 140 and 170, all unchecked, as
// the main window's. Destroyed with DestroyWindow. (Under Wine without a
// window manager, destroying a shown top-level window waits two seconds for
// a state change that never comes; only the screenshot shows its window.)
HWND CreateStandInMainWindow(int width, int height);

// A "Scintilla" child of parent (WS_VISIBLE) filling width x height.
HWND CreateView(HWND parent, int width, int height);

// The check mark of command id in the second submenu of window's menu.
bool IsItemChecked(HWND window, int id);

// The document as stored, byte for byte (SCI_GETTEXT).
std::string DocumentBytes(HWND view);

// Puts text into view with SetWindowTextA and has the lexer style all of it.
void ShowStyledText(HWND view, const std::string &text);

#endif
