// Centring of dialogs: on the work area or over other windows, and the
// one-shot hook that centres a common dialog (file or font picker) on the
// screen as it opens.
#ifndef TALLIX_DIALOGS_CENTERING_H
#define TALLIX_DIALOGS_CENTERING_H

#include <windows.h>

// Without over: centres window on the desktop work area. With over: centres
// it horizontally over over and vertically over verticalOver (over when
// null), then keeps it on the screen. Halves are cut toward zero.
void CenterWindow(HWND window, HWND over, HWND verticalOver);

// Installs the centring hook for this thread: the first window activated
// after it is moved to the middle of the desktop, and the hook removes
// itself. Every hook call is passed on. False when it could not be set.
bool InstallCenterDialogHook();

// Removes the hook when it is still installed (the picker never opened).
void RemoveCenterDialogHook();

// Whether the hook is installed.
bool CenterDialogHookInstalled();

LRESULT CALLBACK CenterDialogHook(int code, WPARAM wParam, LPARAM lParam);

#endif
