// The system's file and font pickers, centred on the screen as they open.
#ifndef TALLIX_DIALOGS_PICKERS_H
#define TALLIX_DIALOGS_PICKERS_H

#include <windows.h>

#include <string>
#include <vector>

// The file picker's result. Its size only grows: 260 characters,
// kMultiSelectCapacity once a multi-selection was asked for, and two NULs
// after them. Cleared at each call.
extern std::vector<char> FileDialogBuffer;

// The most characters a multi-selection's list takes: the folder and each
// name, each with its NUL, and the closing NUL.
const size_t kMultiSelectCapacity = 500000;

// Why the last FileDialog call returned "" although the user did not
// cancel: CommDlgExtendedError()'s code; FNERR_BUFFERTOOSMALL also when a
// multi-selection overflowed the buffer while the picker reported success
// (Wine does); CDERR_DIALOGFAILURE when the picker never opened or
// FileDialog refused its arguments. 0 after a choice or a cancel.
extern DWORD FileDialogError;

// The font shared by the font picker and the results-list font command.
struct FontChoiceRecord {
  LOGFONTA LogFont;
  int PointSize;  // whole points
  COLORREF Colour;
};
extern FontChoiceRecord FontChoice;

// The longest filter string FileDialog takes.
const size_t kFileFilterMax = 255;

// The filter as OPENFILENAME takes it: each "|" turned into a NUL, and the
// list closed by an empty text whether or not the filter ends with "|".
std::string FilterPairList(const char *filter);

// A multi-selection result (folder, NUL, names each NUL-terminated, and a
// final NUL) as one text: folder and names joined with commas, each that
// holds a comma put in double quotes so that SplitText gives it back whole.
std::string JoinPickedFiles(const char *result);

// Opens the open-file (save 0) or save-file picker. filter: description and
// pattern pairs separated by "|", at most kFileFilterMax characters. flags:
// OPENFILENAME flags, OFN_EXPLORER always added; 0 means OFN_EXPLORER |
// OFN_CREATEPROMPT | OFN_HIDEREADONLY. initialFolder, initialFile and
// filterIndex (in/out) may be null. Returns the chosen path; with
// OFN_ALLOWMULTISELECT and several files the JoinPickedFiles text, and one
// path holding a comma in double quotes. "" when cancelled or when the
// picker failed, FileDialogError telling the two apart (a filter or
// initial file too long is also recorded in ToolkitFailure). The text
// lives in FileDialogBuffer until the next call.
const char *FileDialog(const char *title, const char *filter, int save, HWND owner, DWORD flags,
                       const char *initialFolder, const char *initialFile, int *filterIndex);

// Opens the font picker on FontChoice: with useCurrent its face name and
// PointSize (and Colour) are the start, or, while either is not set (no
// face, no size), listFont, the font the results list shows now (the
// control font when null); else DEFAULT_GUI_FONT. Returns nonzero when a
// font was chosen; FontChoice then holds it, PointSize in whole points
// (tenths dropped). Otherwise FontChoice keeps the start values: lfHeight
// from PointSize, or the DEFAULT_GUI_FONT font.
BOOL FontDialog(int useCurrent, HWND owner, HFONT listFont);

#endif
