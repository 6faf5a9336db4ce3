// What the main window's controls show of the settings: read from stand-in
// controls put into the main window's handles, and the database selector
// filled from the database list.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "codeview/scintilla_interface.h"
#include "mainwindow/program_windows.h"
#include "mainwindow/window_settings.h"
#include "settings/db_list.h"
#include "settings/settings_file.h"
#include "support/test_support.h"

namespace {

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// The main window's controls that the settings are read from, made for
// real (without a splitter) and put into the main window's handles; the
// handles are null again afterwards.
struct StandInWindows {
  StandInWindows(int listHeight, int codeHeight) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    static bool registered = false;
    if (!registered) {
      WNDCLASSA windowClass = {};
      windowClass.lpfnWndProc = PlainProc;
      windowClass.hInstance = instance;
      windowClass.lpszClassName = "WindowSettingsTestMain";
      RegisterClassA(&windowClass);
      INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
      InitCommonControlsEx(&controls);
      LoadLibraryA("Scilexer.DLL");
      registered = true;
    }
    hMainForm = CreateWindowExA(0, "WindowSettingsTestMain", "main", WS_OVERLAPPEDWINDOW, 57, 75,
                                646, 491, nullptr, nullptr, instance, nullptr);
    hResultsList = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | LVS_REPORT, 0, 0, 600,
                                   listHeight, hMainForm, nullptr, instance, nullptr);
    for (int k = 0; k < 8; k++) {
      LVCOLUMNA column = {};
      column.mask = LVCF_WIDTH;
      column.cx = 40;
      SendMessageA(hResultsList, LVM_INSERTCOLUMNA, k, (LPARAM)&column);
    }
    hCodeView = CreateWindowExA(0, "Scintilla", "", WS_CHILD, 0, listHeight, 600, codeHeight,
                                hMainForm, nullptr, instance, nullptr);
    hMatchModeCombo = MakeCombo({"Find all words", "Find any words", "Find exact match"});
    hSearchFieldCombo =
        MakeCombo({"Entire message", "Author only", "Subject only", "Body only", "Date only"});
    hSearchBox = CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 100, 20, hMainForm, nullptr,
                                 instance, nullptr);
    hDatabaseCombo = MakeCombo({});
  }
  ~StandInWindows() {
    DestroyWindow(hMainForm);
    hMainForm = hResultsList = hCodeView = hMatchModeCombo = hSearchFieldCombo = hSearchBox =
        hDatabaseCombo = nullptr;
  }
  static HWND MakeCombo(std::initializer_list<const char *> items) {
    HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 200,
                                 hMainForm, nullptr, GetModuleHandleA(nullptr), nullptr);
    for (const char *item : items) SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)item);
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    return combo;
  }
};

class WindowSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IniSettings = IniSettingsRecord{0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, "", 0, 0, ""};
    DBList.clear();
  }
  void TearDown() override {
    IniSettings = IniSettingsRecord{0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, "", 0, 0, ""};
    DBList.clear();
  }
};

// The record's numbers in order: placement, zoom, splitter, selectors.
std::vector<int> Numbers(const ShownSettingsRecord &shown) {
  return {shown.left, shown.top,           shown.width,      shown.height,
          shown.zoom, shown.splitterShare, shown.searchType, shown.searchIn};
}

TEST_F(WindowSettingsTest, ReadsTheLiveStateOfTheMainWindow) {
  StandInWindows live(300, 100);
  SendMessageA(hCodeView, SCI_SETZOOM, 3, 0);
  SendMessageA(hMatchModeCombo, CB_SETCURSEL, 2, 0);
  SendMessageA(hSearchFieldCombo, CB_SETCURSEL, 4, 0);
  SetWindowTextA(hSearchBox, "  dialog, grid  ");
  SendMessageA(hResultsList, LVM_SETCOLUMNWIDTH, 4, MAKELPARAM(123, 0));
  MoveWindow(hMainForm, -10, 20, 500, 400, FALSE);
  ShownSettingsRecord shown = ReadShownSettings();
  // Without a splitter, the share is the list's of both panes' heights.
  EXPECT_EQ(Numbers(shown), (std::vector<int>{-10, 20, 500, 400, 3, 75, 2, 4}));
  EXPECT_EQ(shown.searchText, "  dialog, grid  ");
  EXPECT_EQ(shown.columnWidths, (std::vector<int>{40, 40, 40, 40, 123, 40, 40, 40}));
  const std::string folder = MakeScratchFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(PutSettingsToIni(folder + "Tallix.ini", shown));
  RemoveScratchFolder(folder);

  // While maximized the last normal placement is kept.
  IniSettings.maximized = 1;
  MoveWindow(hMainForm, 0, 0, 800, 600, FALSE);
  shown = ReadShownSettings();
  EXPECT_EQ(Numbers(shown), (std::vector<int>{-10, 20, 500, 400, 3, 75, 2, 4}));
}

// Without its controls the main window shows what memory holds, and no
// column widths (the settings file then keeps its columns).
TEST_F(WindowSettingsTest, WithoutControlsTheValuesInMemoryStand) {
  IniSettings.left = -4;
  IniSettings.top = -8;
  IniSettings.zoom = 5;
  IniSettings.SplitterH = 30;
  IniSettings.Search_In = 4;
  IniSettings.Last_Search = "  kept ";
  const ShownSettingsRecord shown = ReadShownSettings();
  EXPECT_EQ(Numbers(shown), (std::vector<int>{-4, -8, 0, 0, 5, 30, 0, 4}));
  EXPECT_EQ(shown.searchText, "  kept ");
  EXPECT_TRUE(shown.columnWidths.empty());
}

std::vector<std::string> SelectorTexts() {
  std::vector<std::string> texts;
  const int count = (int)SendMessageA(hDatabaseCombo, CB_GETCOUNT, 0, 0);
  for (int k = 0; k < count; k++) {
    std::string text((size_t)SendMessageA(hDatabaseCombo, CB_GETLBTEXTLEN, k, 0) + 1, '\0');
    SendMessageA(hDatabaseCombo, CB_GETLBTEXT, k, (LPARAM)&text[0]);
    texts.push_back(text.c_str());
  }
  return texts;
}

// The selector offers the checked entries; a file added keeps the choice,
// and a choice past the entries left is no choice.
TEST_F(WindowSettingsTest, TheSelectorOffersTheCheckedEntriesAndKeepsItsChoice) {
  StandInWindows live(100, 100);
  DBList = {{"a", "C:\\", ".mdb", 1}, {"b", "C:\\", ".mdb", 0}, {"c", "C:\\", ".mdb", 1}};
  FillDatabaseSelector();
  EXPECT_EQ(SelectorTexts(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(SendMessageA(hDatabaseCombo, CB_GETCURSEL, 0, 0), CB_ERR);

  SendMessageA(hDatabaseCombo, CB_SETCURSEL, 1, 0);
  DBList.push_back({"d", "C:\\", ".mdb", 1});
  FillDatabaseSelector();
  EXPECT_EQ(SelectorTexts(), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(SendMessageA(hDatabaseCombo, CB_GETCURSEL, 0, 0), 1);

  SendMessageA(hDatabaseCombo, CB_SETCURSEL, 2, 0);
  DBList[0].Checked = 0;
  FillDatabaseSelector();
  EXPECT_EQ(SelectorTexts(), (std::vector<std::string>{"c", "d"}));
  EXPECT_EQ(SendMessageA(hDatabaseCombo, CB_GETCURSEL, 0, 0), CB_ERR);
}

}  // namespace
