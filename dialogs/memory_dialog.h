// Dialogs written into memory as templates and run modally: the program
// carries no dialog resources. Also the switch of the toolkit's scale to
// the open dialog's units.
#ifndef TALLIX_DIALOGS_MEMORY_DIALOG_H
#define TALLIX_DIALOGS_MEMORY_DIALOG_H

#include <windows.h>

#include <cstddef>

// Predefined control classes of a template item.
const WORD kTemplateButton = 0x0080;
const WORD kTemplateEdit = 0x0081;
const WORD kTemplateStatic = 0x0082;

// A DLGTEMPLATE / DLGITEMTEMPLATE sequence being written, little-endian,
// into a zero-filled GlobalAlloc block. A write that would pass the end of
// the block writes nothing and sets Overflow; such a template is never run.
struct DialogTemplate {
  HGLOBAL Memory;
  BYTE *Bytes;
  size_t Capacity;
  size_t Used;
  bool Overflow;
};

// Allocates a zero-filled block of capacity bytes; false when it cannot.
bool OpenDialogTemplate(DialogTemplate *block, size_t capacity);
void FreeDialogTemplate(DialogTemplate *block);

// The header: style, extended style, item count, position and size in
// dialog units, no menu, the system dialog class, the title (ANSI, written
// as UTF-16 through the ANSI code page) and, when withFont, the point size
// and the typeface.
void WriteDialogHeader(DialogTemplate *block, DWORD style, DWORD exStyle, WORD itemCount, short x,
                       short y, short cx, short cy, const char *title, bool withFont,
                       WORD pointSize, const char *typeface);

// One item on the next 4-byte boundary: style, extended style 0, position
// and size, id, the class as 0xFFFF and classAtom, the text, and no
// creation data.
void WriteDialogItem(DialogTemplate *block, DWORD style, short x, short y, short cx, short cy,
                     WORD id, WORD classAtom, const char *text);

// The header-only template RunMemoryDialog runs, in a block of 2 x (title
// length) + 256 bytes. Style 0 means WS_POPUP | WS_CAPTION | WS_SYSMENU |
// DS_MODALFRAME, plus DS_SETFONT when pointSize is not 0; a caller giving
// its own style and a font adds DS_SETFONT itself. The font is written
// only when pointSize is not 0. False when the block cannot be made or the
// texts do not fit.
bool MakeMemoryDialogTemplate(DialogTemplate *block, const char *title, int x, int y, int cx,
                              int cy, DWORD style, DWORD exStyle, const char *typeface,
                              int pointSize);

// Runs a header-only dialog modally with procedure, which creates the
// controls itself (after SetDialogScale(dialog, false) in WM_INITDIALOG).
// Afterwards the block is freed and the scale restored. Returns the value
// given to EndDialog, or -1 when the dialog could not be made (recorded in
// ToolkitFailure).
INT_PTR RunMemoryDialog(DLGPROC procedure, const char *title, HWND owner, int x, int y, int cx,
                        int cy, DWORD style, DWORD exStyle, const char *typeface, int pointSize);

// restore false: keeps ScaleX/ScaleY and sets them to the dialog's pixels
// per dialog unit (MapDialogRect of 0, 0, 4, 8). restore true: puts the kept
// pair back, once. Switches do not nest.
void SetDialogScale(HWND dialog, bool restore);

#endif
