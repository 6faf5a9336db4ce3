// Message boxes owned by the active window.
#ifndef TALLIX_DIALOGS_MESSAGE_BOX_H
#define TALLIX_DIALOGS_MESSAGE_BOX_H

#include <windows.h>

// MessageBoxA with the thread's active window as owner; returns the id of
// the button pressed.
int ShowMessageBox(const char *text, const char *caption, UINT type);

#endif
