// Start-up and layout of the main window: the form-load sequence that builds
// every control from the stored settings and lists the first database, the
// menu bar, and what a resize or move of the main window does.
#ifndef TALLIX_MAINWINDOW_STARTUP_H
#define TALLIX_MAINWINDOW_STARTUP_H

#include <windows.h>

#include <string>

// The main window's caption: "ORVO TALLIX Database Explorer " + version.
std::string MainWindowCaption();

// Where the main window is created, outer size; also where it opens when no
// placement was ever stored.
const int kCreatedLeft = 57, kCreatedTop = 75, kCreatedWidth = 646, kCreatedHeight = 491;

// Builds the main window and everything in it, reads the settings file,
// runs the first-run sequence when no database is known, lists the first
// database, places the window and shows it. The window class must be
// registered (RegisterFormClass with MainWndProc).
void FormLoad();

// Fonts, selector entries, rebar bands, the code view's look and the result
// columns, once the controls exist.
void SetupMainControls();

// Keeps window's screen rectangle as the stored placement while the window
// is neither maximized nor minimized.
void RecordWindowPlacement(HWND window);

// The controls that follow the main window's right edge.
void AnchorTopControls();

// The smallest main window a user can size: the created width, at which the
// search row's controls sit where the layout puts them (narrower, the ones
// anchored to the right edge stop following it and are cut off), and a
// client area of kMinimumClientHeight: the 60 pixels of the rebar and the
// search row, the 20 of the status bar, and the rest for the list and the
// code view, a header and a few rows and lines each at the usual split.
const int kMinimumClientHeight = 280;

// The minimum outer size of window: the minimum above, with the frame,
// caption and menu bar the window has (its outer size less its client
// height). WM_GETMINMAXINFO of the main window answers with it.
void GetMinimumWindowSize(HWND window, int *width, int *height);
void MsgGetMinMaxInfo(HWND window, MINMAXINFO *limits);

// WM_SIZE and WM_MOVE of the main window.
void MsgSize(HWND window, WPARAM sizeType, LPARAM size);
void MsgMove(HWND window);

#endif
