// The main window's keyboard: Tab through the controls, and the focus that
// a user expects to find where they left it.
#ifndef TALLIX_MAINWINDOW_KEYBOARD_H
#define TALLIX_MAINWINDOW_KEYBOARD_H

#include <windows.h>

// Lets Tab leave the search box (a multi-line edit would keep it and type
// a tab) and keeps the dialog manager from selecting all of the code view's
// text when Tab enters it, where the next key would replace the snippet.
// Call once, after the controls are made.
void SetupKeyboard();

// WM_ACTIVATE of the main window: the control that had the focus when the
// window was left (for a dialog, a menu or another program) gets it back,
// instead of the window itself, where keys reach no control. Returns true
// when it set the focus.
bool RestoreFocusOnActivate(HWND window, WPARAM state);

#endif
