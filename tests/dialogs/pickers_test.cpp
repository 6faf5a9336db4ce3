// The file and font pickers, answered in-process through the dialog hook:
// joined file names, a multi-selection too long for the buffer, cancels
// and failures told apart, the centring hook, the chosen point size, and
// the font picker's start from the font the results list shows.
#include <gtest/gtest.h>
#include <windows.h>
#include <cderr.h>
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <string>
#include <vector>

#include "dialogs/centering.h"
#include "dialogs/pickers.h"
#include "support/test_support.h"
#include "toolkit/forms.h"

namespace {

// Label and pattern pairs separated by bars, with a trailing bar; FilterPairList turns the bars
// into NULs.
const char kFilter[] = "Database Files (.mdb)|*.mdb|All Files(*.*)|*.*|";

// Where the picker stood when it was activated (after the centring hook).
RECT pickerRect;

// Answers a file picker: types names into its file name box and presses OK.
std::function<void(HWND)> PickFiles(const std::string &names) {
  return [names](HWND picker) {
    // Captured first, so the rectangle is where the picker stands after the centring hook has
    // placed it.
    GetWindowRect(picker, &pickerRect);
    // Falls back to the edt1 box when the picker has no cmb13 control.
    if (!SetDlgItemTextA(picker, cmb13, names.c_str()))
      SetDlgItemTextA(picker, edt1, names.c_str());
    PostMessageA(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  };
}

void ExpectCentredOnTheDesktop(const char *what) {
  RECT desktop;
  GetWindowRect(GetDesktopWindow(), &desktop);
  int width = pickerRect.right - pickerRect.left, height = pickerRect.bottom - pickerRect.top;
  // Centre of the desktop window's rectangle with integer halving; pickerRect must have been
  // captured by the answering callback.
  EXPECT_EQ(pickerRect.left, (desktop.left + desktop.right - width) / 2) << what;
  EXPECT_EQ(pickerRect.top, (desktop.top + desktop.bottom - height) / 2) << what;
}

struct FilePickerFixture : ::testing::Test {
  std::string folder;  // with a trailing backslash
  void SetUp() override {
    folder = MakeScratchFolder();
    ASSERT_FALSE(folder.empty());
    // Three empty files, one with a comma in its name so that quoting in the joined result can be
    // checked.
    for (const char *name : {"a.mdb", "b.mdb", "c,d.mdb"}) {
      HANDLE file =
          CreateFileA((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
      CloseHandle(file);
    }
  }
  void TearDown() override { RemoveScratchFolder(folder); }
};

TEST_F(FilePickerFixture, ResultTextForOneAndSeveralFiles) {
  const std::string bare = folder.substr(0, folder.size() - 1);
  struct Case {
    const char *what;
    DWORD flags;
    int save;
    std::string typed, result;
  } cases[] = {
      {"one of a multi-selection", OFN_ALLOWMULTISELECT, 0, "a.mdb", folder + "a.mdb"},
      {"two", OFN_ALLOWMULTISELECT, 0, "\"a.mdb\" \"b.mdb\"", bare + ",a.mdb,b.mdb"},
      {"a name with a comma among several", OFN_ALLOWMULTISELECT, 0,
       "\"a.mdb\" \"c,d.mdb\" \"b.mdb\"", bare + ",a.mdb,\"c,d.mdb\",b.mdb"},
      {"one name with a comma", OFN_ALLOWMULTISELECT, 0, "\"c,d.mdb\"",
       "\"" + folder + "c,d.mdb\""},
      {"single selection", 0, 0, "c,d.mdb", folder + "c,d.mdb"},
      {"save", 0, 1, "new.mdb", folder + "new.mdb"},
  };
  for (const Case &c : cases) {
    // The picker opens on the second filter, and the value must come back unchanged.
    int filterIndex = 2;
    pickerRect = {};
    WatchDialogs(PickFiles(c.typed));
    std::string result = FileDialog("Select data files to search", kFilter, c.save, nullptr,
                                    c.flags, folder.c_str(), nullptr, &filterIndex);
    StopWatchingDialogs();
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(FileDialogError, 0u) << c.what;
    EXPECT_EQ(SeenDialogs().size(), 1u) << c.what << ": the centring hook passes the call on";
    EXPECT_EQ(filterIndex, 2) << c.what;
    // The hook is removed once the picker returns.
    EXPECT_FALSE(CenterDialogHookInstalled()) << c.what;
    ExpectCentredOnTheDesktop(c.what);
  }
  // Checked after every case has run: a multi-selection leaves the buffer at least this large.
  EXPECT_GE(FileDialogBuffer.size(), 500000u) << "a multi-selection keeps the large buffer";
}

TEST_F(FilePickerFixture, CancelGivesEmptyText) {
  // A cancel returns an empty string with FileDialogError at 0, so callers can tell it from a
  // failure.
  WatchDialogs(PressButton(IDCANCEL));
  EXPECT_STREQ(
      FileDialog("t", kFilter, 0, nullptr, OFN_ALLOWMULTISELECT, folder.c_str(), "a.mdb", nullptr),
      "");
  StopWatchingDialogs();
  EXPECT_EQ(SeenDialogs().size(), 1u);
  EXPECT_EQ(FileDialogError, 0u) << "a cancel is no failure";
  EXPECT_FALSE(CenterDialogHookInstalled());
}

// Names that make a multi-selection's list (folder, NUL, each name and its
// NUL, the closing NUL) exactly length characters long; folder without its
// trailing backslash, as the picker gives it.
std::vector<std::string> NamesFillingList(const std::string &folder, size_t length) {
  std::vector<std::string> names;
  // Starts from the folder's length plus 2, for the folder's NUL and the list's closing NUL; each
  // name adds its length plus 1. While more than 220 characters remain, a name is 200 long.
  // Otherwise it takes left = length - used - 1, so the last name closes the list exactly at
  // length. For example, with 150 left, left is 149, the name is 149 characters and used grows by
  // 150.
  size_t used = folder.size() + 2;
  while (used < length) {
    // 200 characters a name keeps each path short; the last takes what is left.
    size_t left = length - used - 1;
    std::string name = std::to_string(names.size()) + "-";
    name += std::string((left > 220 ? 200 : left) - name.size() - 4, 'n') + ".mdb";
    used += name.size() + 1;
    names.push_back(name);
  }
  return names;
}

TEST_F(FilePickerFixture, AMultiSelectionLongerThanTheBufferIsAFailureNotACut) {
  const std::string bare = folder.substr(0, folder.size() - 1);
  struct Case {
    const char *what;
    size_t length;
    bool fits;
  } cases[] = {
      {"to the last character", kMultiSelectCapacity, true},
      {"one character over", kMultiSelectCapacity + 1, false},
      {"a name over", kMultiSelectCapacity + 300, false},
  };
  for (const Case &c : cases) {
    std::string typed, joined = bare;
    for (const std::string &name : NamesFillingList(bare, c.length)) {
      // typed quotes each name for the picker's box; joined is the bare folder followed by each
      // name after a comma. These names contain no comma, so nothing is quoted.
      typed += "\"" + name + "\" ";
      joined += "," + name;
    }
    WatchDialogs(PickFiles(typed));
    std::string result = FileDialog("t", kFilter, 0, nullptr, OFN_ALLOWMULTISELECT, folder.c_str(),
                                    nullptr, nullptr);
    StopWatchingDialogs();
    EXPECT_EQ(SeenDialogs().size(), 1u) << c.what;
    if (c.fits) {
      EXPECT_EQ(result, joined) << c.what;
      EXPECT_EQ(FileDialogError, 0u) << c.what;
    } else {
      EXPECT_EQ(result.size(), 0u) << c.what << ": none of the names, not the ones that fit";
      EXPECT_EQ(FileDialogError, (DWORD)FNERR_BUFFERTOOSMALL) << c.what;
    }
  }
}

TEST_F(FilePickerFixture, TheInitialFileIsOffered) {
  // OK is pressed without typing anything, so the result is the offered initial file joined to the
  // folder.
  WatchDialogs(PressButton(IDOK));
  EXPECT_EQ(std::string(FileDialog("t", kFilter, 0, nullptr, 0, folder.c_str(), "b.mdb", nullptr)),
            folder + "b.mdb");
  StopWatchingDialogs();
}

TEST(FilePicker, APickerThatFailsToOpenLeavesNoHook) {
  WatchDialogs(PressButton(IDCANCEL));
  // An owner that is no window: the picker fails before it opens.
  EXPECT_STREQ(FileDialog("t", kFilter, 0, (HWND)(INT_PTR)0x7ffe, 0, nullptr, nullptr, nullptr),
               "");
  StopWatchingDialogs();
  EXPECT_TRUE(SeenDialogs().empty());
  // The centring hook must be gone even though the picker never appeared.
  EXPECT_EQ(FileDialogError, (DWORD)CDERR_DIALOGFAILURE) << "not taken for a cancel";
  EXPECT_FALSE(CenterDialogHookInstalled());
}

TEST(FilePicker, TooLongArgumentsAreRefusedWithoutOpening) {
  // 255 characters is the longest filter accepted. At 256, and with an initial file longer than
  // FileDialogBuffer, FileDialog returns an empty string without opening, sets
  // CDERR_DIALOGFAILURE, and counts one toolkit failure each time.
  std::string filter(255, 'f');
  WatchDialogs(PressButton(IDCANCEL));
  FileDialog("t", filter.c_str(), 0, nullptr, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(SeenDialogs().size(), 1u) << "255 characters fit";
  int before = ToolkitFailure.Count;
  filter += "f";
  EXPECT_STREQ(FileDialog("t", filter.c_str(), 0, nullptr, 0, nullptr, nullptr, nullptr), "");
  EXPECT_EQ(FileDialogError, (DWORD)CDERR_DIALOGFAILURE);
  // Ten characters longer than the whole buffer.
  std::string file(FileDialogBuffer.size() + 10, 'x');
  EXPECT_STREQ(FileDialog("t", kFilter, 0, nullptr, 0, nullptr, file.c_str(), nullptr), "");
  EXPECT_EQ(FileDialogError, (DWORD)CDERR_DIALOGFAILURE);
  StopWatchingDialogs();
  EXPECT_EQ(SeenDialogs().size(), 1u) << "only the first opened";
  EXPECT_EQ(ToolkitFailure.Count, before + 2);
}

// The pair list as the picker reads it: texts up to the first empty one,
// none of them running past the end of the list.
std::vector<std::string> ReadPairList(const std::string &list) {
  // Reads NUL-ended texts until an empty one, meaning two NULs in a row. Reaching the end of the
  // string without finding a NUL means the list was not closed within its own length.
  std::vector<std::string> texts;
  size_t at = 0;
  for (;;) {
    size_t end = list.find('\0', at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the list runs past its end after " << texts.size() << " texts";
      return texts;
    }
    if (end == at) return texts;
    texts.push_back(list.substr(at, end - at));
    at = end + 1;
  }
}

TEST(FilterPairList, BarsBecomeNulsAndTheListIsClosedEvenAtFullLength) {
  // A 255-character filter is read back whole, both with and without a trailing bar; an empty
  // filter gives an empty list.
  const std::string longPattern(255 - 2, '*');
  const std::string longest = "D|" + longPattern;
  struct Case {
    std::string filter;
    std::vector<std::string> texts;
  } cases[] = {
      {kFilter, {"Database Files (.mdb)", "*.mdb", "All Files(*.*)", "*.*"}},
      {"Text|*.txt", {"Text", "*.txt"}},
      {longest, {"D", longPattern}},
      {longest.substr(0, 254) + "|", {"D", longPattern.substr(0, 252)}},
      {"", {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ReadPairList(FilterPairList(c.filter.c_str())), c.texts) << c.filter;
}

TEST(JoinPickedFiles, QuotesNamesWithCommas) {
  using namespace std::string_literals;
  struct Case {
    std::string list, joined;
  } cases[] = {
      {"C:\\data\0a.mdb\0b.mdb\0\0"s, "C:\\data,a.mdb,b.mdb"},
      {"C:\\data\0a,b.mdb\0c.mdb\0\0"s, "C:\\data,\"a,b.mdb\",c.mdb"},
      {"C:\\x,y\0a.mdb\0\0"s, "\"C:\\x,y\",a.mdb"},
  };
  // The folder and each name are quoted only when they contain a comma.
  for (const Case &c : cases) EXPECT_EQ(JoinPickedFiles(c.list.c_str()), c.joined);
}

// Answers a font picker: notes the face and size it shows, then picks a size
// from its list (the picker reads the list, not the typed text) and presses
// OK; with no size it cancels.
std::string shownFace, shownSize;
std::function<void(HWND)> PickSize(const char *size) {
  return [size](HWND picker) {
    pickerRect = {};
    GetWindowRect(picker, &pickerRect);
    shownFace = GetText(GetDlgItem(picker, cmb1));
    shownSize = GetText(GetDlgItem(picker, cmb3));
    if (size) {
      HWND sizes = GetDlgItem(picker, cmb3);
      // A start index of -1 searches the whole list. CB_SETCURSEL sends no notification, so
      // CBN_SELCHANGE is posted by hand; the three posts are handled in order, before OK.
      LRESULT index = SendMessageA(sizes, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)size);
      PostMessageA(sizes, CB_SETCURSEL, index, 0);
      PostMessageA(picker, WM_COMMAND, MAKEWPARAM(cmb3, CBN_SELCHANGE), (LPARAM)sizes);
      PostMessageA(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    } else {
      PostMessageA(picker, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
  };
}

// Vertical pixels per logical inch of the screen, used for -MulDiv(points, dpi, 72). At 96 dpi, 14
// points is 1344 / 72 = 18.67, which MulDiv rounds to 19, so the height is -19.
int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// Face, size and colour go in through FontChoice, and the picker must show them. The chosen 14
// must come back both as PointSize and as a negative character height, with the colour untouched.
TEST(FontPicker, StartsFromTheCurrentFontAndReturnsWholePoints) {
  FontChoice = FontChoiceRecord{};
  lstrcpyA(FontChoice.LogFont.lfFaceName, "Liberation Serif");
  FontChoice.PointSize = 12;
  FontChoice.Colour = RGB(255, 0, 0);
  WatchDialogs(PickSize("14"));
  EXPECT_NE(FontDialog(1, nullptr, nullptr), 0);
  StopWatchingDialogs();
  EXPECT_EQ(shownFace, "Liberation Serif");
  EXPECT_EQ(shownSize, "12");
  EXPECT_EQ(FontChoice.PointSize, 14);
  EXPECT_STREQ(FontChoice.LogFont.lfFaceName, "Liberation Serif");
  EXPECT_EQ(FontChoice.LogFont.lfHeight, -MulDiv(14, ScreenDpi(), 72));
  EXPECT_EQ(FontChoice.Colour, RGB(255, 0, 0));
  EXPECT_FALSE(CenterDialogHookInstalled());
  ExpectCentredOnTheDesktop("font picker");
}

TEST(FontPicker, WithoutCurrentFontStartsFromTheControlFont) {
  LOGFONTA gui = {};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
  FontChoice.PointSize = 30;
  WatchDialogs(PickSize(nullptr));
  // After the cancel, FontChoice must hold the control font's face and height while keeping the
  // old PointSize of 30; the later pick of 9 then sets PointSize.
  EXPECT_EQ(FontDialog(0, nullptr, nullptr), 0) << "cancelled";
  StopWatchingDialogs();
  EXPECT_EQ(FontChoice.PointSize, 30) << "unchanged when cancelled";
  EXPECT_STREQ(FontChoice.LogFont.lfFaceName, gui.lfFaceName)
      << "what the picker showed is not taken";
  EXPECT_EQ(FontChoice.LogFont.lfHeight, gui.lfHeight);
  EXPECT_FALSE(CenterDialogHookInstalled());

  WatchDialogs(PickSize("9"));
  EXPECT_NE(FontDialog(0, nullptr, nullptr), 0);
  StopWatchingDialogs();
  EXPECT_EQ(FontChoice.PointSize, 9);
}

// A font of face at points, given as a character height as the list-font
// command gives it.
LOGFONTA FontOf(const char *face, int points) {
  LOGFONTA font = {};
  font.lfHeight = -MulDiv(points, ScreenDpi(), 72);
  font.lfCharSet = ANSI_CHARSET;
  lstrcpynA(font.lfFaceName, face, sizeof font.lfFaceName);
  return font;
}

TEST(FontPicker, OkWithoutAChangeKeepsTheFontTheListShows) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", LVS_REPORT, 0, 0, 200, 100, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(list, nullptr);
  // The list's own font names a substitute; the face it draws with is
  // another.
  HFONT ownFont = (HFONT)SendMessageA(list, WM_GETFONT, 0, 0);
  LOGFONTA own = {};
  GetObjectA(ownFont, sizeof own, &own);
  // Points recovered from the character height; for example, -16 at 96 dpi gives MulDiv(16, 72,
  // 96) = 12.
  const int ownPoints = MulDiv(-own.lfHeight, 72, ScreenDpi());
  ASSERT_GT(ownPoints, 0) << "the list's own font is given as a character height";
  char ownFace[LF_FACESIZE] = "";
  HDC screen = GetDC(nullptr);
  HGDIOBJ before = SelectObject(screen, ownFont);
  // The face the screen actually uses once the list's font is selected, which is what the picker
  // is expected to show.
  GetTextFaceA(screen, sizeof ownFace, ownFace);
  SelectObject(screen, before);
  ReleaseDC(nullptr, screen);

  struct Case {
    const char *what;
    const char *listFace;  // null: the list's own font
    int listPoints;
    const char *storedFace;
    int storedPoints;
    std::string face;
    int points;
  } cases[] = {
      {"nothing stored, the list's own font", nullptr, 0, "", 0, ownFace, ownPoints},
      {"nothing stored, a font set on the list", "Courier New", 11, "", 0, "Courier New", 11},
      {"a face without a size", "Courier New", 8, "Courier New", 0, "Courier New", 8},
      {"a size without a face", nullptr, 0, "", 12, ownFace, ownPoints},
      {"face and size stored", "Liberation Serif", 12, "Liberation Serif", 12, "Liberation Serif",
       12},
  };
  for (const Case &c : cases) {
    HFONT set = nullptr;
    if (c.listFace) {
      LOGFONTA font = FontOf(c.listFace, c.listPoints);
      set = CreateFontIndirectA(&font);
      SendMessageA(list, WM_SETFONT, (WPARAM)set, FALSE);
    }
    FontChoice = FontChoiceRecord{};
    lstrcpyA(FontChoice.LogFont.lfFaceName, c.storedFace);
    FontChoice.PointSize = c.storedPoints;
    shownFace = shownSize = "";
    WatchDialogs([](HWND picker) {
      shownFace = GetText(GetDlgItem(picker, cmb1));
      shownSize = GetText(GetDlgItem(picker, cmb3));
      PostMessageA(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_NE(FontDialog(1, nullptr, (HFONT)SendMessageA(list, WM_GETFONT, 0, 0)), 0) << c.what;
    StopWatchingDialogs();
    EXPECT_EQ(shownFace, c.face) << c.what;
    EXPECT_EQ(shownSize, std::to_string(c.points)) << c.what;
    EXPECT_STREQ(FontChoice.LogFont.lfFaceName, c.face.c_str()) << c.what;
    EXPECT_EQ(FontChoice.PointSize, c.points) << c.what;
    if (!c.listFace) continue;
    // The font is detached before being deleted, so the list never holds a deleted font; the
    // list's own font is never deleted.
    SendMessageA(list, WM_SETFONT, 0, FALSE);
    DeleteObject(set);
  }
  DestroyWindow(list);
}

}  // namespace
