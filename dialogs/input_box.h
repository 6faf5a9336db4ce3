// The input box: a small modal dialog asking for one line of text.
#ifndef TALLIX_DIALOGS_INPUT_BOX_H
#define TALLIX_DIALOGS_INPUT_BOX_H

#include <windows.h>

#include <string>

#include "dialogs/memory_dialog.h"

// Ids of the input box's controls.
const int kInputBoxCancel = 101;
const int kInputBoxPrompt = 102;
const int kInputBoxEdit = 103;
const int kInputBoxOk = 104;

// The answer of the last input box: at most 2047 characters.
extern char InputBoxAnswer[2048];

// The input box's complete template (header and its four controls, in tab
// order CANCEL, OK, prompt, field) in a 32 767-byte block. False when the
// block cannot be made or the texts do not fit it.
bool MakeInputBoxTemplate(DialogTemplate *block, const char *title, const char *prompt,
                          const char *defaultAnswer);

// Asks for a line of text in a modal box owned by the active window. Returns
// the answer; "" when the box was closed any other way than OK, and when it
// could not be shown (recorded in ToolkitFailure). The field takes at most
// 2047 characters, so an answer is never cut; it opens with the focus and
// the default answer selected, so typing replaces it. Esc does nothing and
// Enter presses OK.
std::string InputBox(const char *title, const char *prompt, const char *defaultAnswer);

INT_PTR CALLBACK InputBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
