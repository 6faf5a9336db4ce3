// Message boxes owned by the active window.
#ifndef TALLIX_TOOLKIT_MESSAGE_BOX_H
#define TALLIX_TOOLKIT_MESSAGE_BOX_H

#include <windows.h>

#include <string>

// MessageBoxA with the thread's active window as owner; returns the id of
// the button pressed.
int ShowMessageBox(const char *text, const char *caption, UINT type);

// The program's plain message: text in a box with no caption and an OK
// button, owned by the active window.
void ShowPlainMessage(const std::string &text);

#endif
