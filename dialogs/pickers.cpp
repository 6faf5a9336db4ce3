#include "dialogs/pickers.h"

#include <cderr.h>
#include <commdlg.h>

#include <algorithm>
#include <cstring>

#include "dialogs/centering.h"
#include "toolkit/forms.h"

std::vector<char> FileDialogBuffer;
DWORD FileDialogError;
FontChoiceRecord FontChoice;

static const size_t kSinglePathCapacity = 260;

static std::string QuotedWhenComma(const std::string &name) {
  return name.find(',') == std::string::npos ? name : "\"" + name + "\"";
}

std::string JoinPickedFiles(const char *result) {
  std::string joined;
  for (const char *part = result; *part; part += std::strlen(part) + 1) {
    if (!joined.empty()) joined += ',';
    joined += QuotedWhenComma(part);
  }
  return joined;
}

std::string FilterPairList(const char *filter) {
  std::string pairs = filter ? filter : "";
  std::replace(pairs.begin(), pairs.end(), '|', '\0');
  // Two NULs: a filter of full length without a closing "|" still ends in
  // an empty text instead of running on past the list.
  pairs.append(2, '\0');
  return pairs;
}

// Puts text into FileDialogBuffer, growing it when the quotes need room.
static void StoreResult(const std::string &text) {
  if (text.size() + 1 > FileDialogBuffer.size()) FileDialogBuffer.resize(text.size() + 1);
  std::memcpy(FileDialogBuffer.data(), text.c_str(), text.size() + 1);
}

// The buffer ends in this many NULs that the picker is not given. Wine
// hands back a multi-selection longer than the buffer cut off where the
// buffer ends, unterminated, and reports success; these still end it, and
// its length tells the overflow.
static const size_t kSpareNuls = 2;

// Where a picker result ends: a single path at its NUL, a multi-selection
// list at the empty text that closes it.
static const char *ResultEnd(const char *result, bool list) {
  if (!list) return result + std::strlen(result);
  while (*result) result += std::strlen(result) + 1;
  return result;
}

const char *FileDialog(const char *title, const char *filter, int save, HWND owner, DWORD flags,
                       const char *initialFolder, const char *initialFile, int *filterIndex) {
  const bool multiSelect = (flags & OFN_ALLOWMULTISELECT) != 0;
  size_t capacity = multiSelect ? kMultiSelectCapacity : kSinglePathCapacity;
  if (FileDialogBuffer.size() < capacity + kSpareNuls)
    FileDialogBuffer.resize(capacity + kSpareNuls);
  std::fill(FileDialogBuffer.begin(), FileDialogBuffer.end(), '\0');
  const size_t room = FileDialogBuffer.size() - kSpareNuls;
  FileDialogError = 0;

  if (!filter) filter = "";
  if (std::strlen(filter) > kFileFilterMax) {
    NoteToolkitFailure("file picker: filter longer than 255 characters:", filter);
    FileDialogError = CDERR_DIALOGFAILURE;
    return FileDialogBuffer.data();
  }
  const std::string filterPairs = FilterPairList(filter);
  if (initialFile) {
    if (std::strlen(initialFile) >= room) {
      NoteToolkitFailure("file picker: initial file too long:", initialFile);
      FileDialogError = CDERR_DIALOGFAILURE;
      return FileDialogBuffer.data();
    }
    std::strcpy(FileDialogBuffer.data(), initialFile);
  }

  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filterPairs.c_str();
  if (filterIndex) dialog.nFilterIndex = *filterIndex;
  dialog.lpstrFile = FileDialogBuffer.data();
  dialog.nMaxFile = (DWORD)room;
  dialog.lpstrInitialDir = initialFolder;
  dialog.lpstrTitle = title;
  dialog.Flags = flags ? flags | OFN_EXPLORER : OFN_EXPLORER | OFN_CREATEPROMPT | OFN_HIDEREADONLY;

  const bool hooked = InstallCenterDialogHook();
  BOOL chosen = save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
  // The hook removes itself when the picker is activated, so one still
  // there means the picker never opened, whatever CommDlgExtendedError says.
  const bool neverOpened = hooked && CenterDialogHookInstalled();
  RemoveCenterDialogHook();

  const bool list = !save && multiSelect;
  const char *result = FileDialogBuffer.data();
  // A cancel leaves FileDialogError 0; a failure must not pass for one, as
  // the caller of a cancelled picker says nothing.
  if (!chosen) {
    FileDialogError = CommDlgExtendedError();
    if (!FileDialogError && neverOpened) FileDialogError = CDERR_DIALOGFAILURE;
  } else if ((size_t)(ResultEnd(result, list) - result) >= room) {
    FileDialogError = FNERR_BUFFERTOOSMALL;
  }
  if (!chosen || FileDialogError) {
    FileDialogBuffer[0] = '\0';
  } else if (list) {
    bool single = result[std::strlen(result) + 1] == '\0';
    StoreResult(single ? QuotedWhenComma(result) : JoinPickedFiles(result));
  }
  if (filterIndex) *filterIndex = (int)dialog.nFilterIndex;
  return FileDialogBuffer.data();
}

// Puts font, as drawn, into FontChoice, its size in whole points; the
// control font when font is null.
static void TakeShownFont(HFONT font) {
  if (!font) font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  FontChoice.LogFont = LOGFONTA{};
  GetObjectA(font, sizeof FontChoice.LogFont, &FontChoice.LogFont);
  // The face and metrics of the font as drawn: a list's own font may name
  // a substitute ("MS Shell Dlg") that the picker does not offer, and a
  // positive lfHeight is a cell height, which holds the internal leading
  // that points leave out.
  HDC screen = GetDC(nullptr);
  HGDIOBJ before = SelectObject(screen, font);
  GetTextFaceA(screen, sizeof FontChoice.LogFont.lfFaceName, FontChoice.LogFont.lfFaceName);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(screen, &metrics);
  SelectObject(screen, before);
  FontChoice.PointSize =
      MulDiv(metrics.tmHeight - metrics.tmInternalLeading, 72, GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
}

BOOL FontDialog(int useCurrent, HWND owner, HFONT listFont) {
  // The picker writes into its LOGFONT while the user browses; it works on
  // a copy so that a cancelled pick leaves FontChoice as it was.
  LOGFONTA picked;
  CHOOSEFONTA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpLogFont = &picked;
  dialog.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
  if (useCurrent) {
    // Nothing chosen yet: the picker starts from the font the list shows,
    // so that OK without a change keeps it.
    if (!FontChoice.LogFont.lfFaceName[0] || FontChoice.PointSize <= 0) TakeShownFont(listFont);
    HDC screen = GetDC(nullptr);
    FontChoice.LogFont.lfHeight =
        -MulDiv(FontChoice.PointSize, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    dialog.rgbColors = FontChoice.Colour;
  } else {
    FontChoice.LogFont = LOGFONTA{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof FontChoice.LogFont, &FontChoice.LogFont);
  }
  picked = FontChoice.LogFont;
  InstallCenterDialogHook();
  BOOL chosen = ChooseFontA(&dialog);
  RemoveCenterDialogHook();
  if (chosen) {
    FontChoice.LogFont = picked;
    FontChoice.PointSize = dialog.iPointSize / 10;
    FontChoice.Colour = dialog.rgbColors;
  }
  return chosen;
}
