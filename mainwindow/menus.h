// The main window's menus: the menu bar, and the results list's context
// menu with the items it greys for the cell under it. Every item carries
// its command id (main_window.h), which reaches MsgCommand as WM_COMMAND.
#ifndef TALLIX_MAINWINDOW_MENUS_H
#define TALLIX_MAINWINDOW_MENUS_H

#include <windows.h>

// The File, Configure and Help menus, set on window.
void BuildMenuBar(HWND window);

// The results list's context menu: built once by BuildListContextMenu (on
// the main window's WM_CREATE), never destroyed.
extern HMENU ListContextMenu;
void BuildListContextMenu();

// Greys the items that do not fit the cell under the menu (CurrentCell):
// Open as File without an existing file, Open as URL without a web
// address, Compose Mail without a mail address, all three in an empty list.
void PrepareContextMenu();

// The Configure menu's check marks of the display switches from IniSettings:
// Syntax coloring and Word Wrap always, Highlight search words only while
// syntax colouring is on (off, its mark stays as it was).
void CheckDisplaySwitches();

// WM_CONTEXTMENU of the main window: shows the context menu at the cursor
// and sends the chosen item's command to window as WM_COMMAND before it
// returns; nothing when the menu is dismissed.
LRESULT MsgContextMenu(HWND window);

#endif
