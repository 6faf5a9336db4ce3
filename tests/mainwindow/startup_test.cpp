// Start-up and layout of the real main window: its controls, menus and
// selectors, the stored settings it starts from, and what resizing,
// minimizing, maximizing and closing keep.
#include <windows.h>
#include <commctrl.h>

#include "codeview/scintilla_interface.h"
#include "data/result_grid.h"
#include "main_window_fixture.h"
#include "mainwindow/commands.h"
#include "mainwindow/main_window.h"
#include "mainwindow/program_windows.h"
#include "mainwindow/startup.h"
#include "settings/db_list.h"
#include "settings/ini_file.h"
#include "settings/settings_file.h"
#include "support/test_support.h"
#include "toolkit/forms.h"
#include "toolkit/list_view.h"

namespace {

// WriteSettingsFor stores one database with three records, so Start opens the window on it.
TEST_F(MainWindowTest, BuildsEveryControlAsTheTableGivesIt) {
  WriteSettingsFor({NewDatabase("snippets", 3)});
  Start();
  ASSERT_NE(hMainForm, nullptr);
  const DWORD combo = WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_HASSTRINGS;
  const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_BITMAP;
  // Each row gives the window, its class name, its control ID, its parent and the style bits it
  // must carry at least.
  const struct {
    HWND window;
    const char *className;
    int id;
    HWND parent;
    DWORD style, exStyle;
  } controls[] = {
      {hSplitter, "SplitterWndClass", 11, hMainForm,
       WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT},
      {hResultsList, "SysListView32", 2, hSplitter,
       WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
           LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | LVS_OWNERDATA,
       WS_EX_CLIENTEDGE},
      // Scintilla shows its scroll bars only when the text needs them.
      {hCodeView, "Scintilla", 3, hSplitter, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CLIENTEDGE},
      {hRebar, "ReBarWindow32", 6, hMainForm,
       WS_CHILD | WS_VISIBLE | WS_TABSTOP | RBS_BANDBORDERS | CCS_TOP, WS_EX_CONTROLPARENT},
      {hDatabaseCombo, "ComboBox", 7, hRebar, combo, 0},
      {hSearchBox, "Edit", 15, hMainForm,
       WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
           ES_WANTRETURN,
       WS_EX_CLIENTEDGE},
      {hMatchModeCombo, "ComboBox", 12, hMainForm, combo, 0},
      {hSearchFieldCombo, "ComboBox", 13, hMainForm, combo, 0},
      {hInLabel, "Static", 14, hMainForm, WS_CHILD | WS_VISIBLE | WS_TABSTOP | SS_LEFT, 0},
      {hFindButton, "Button", 16, hMainForm, button, WS_EX_STATICEDGE},
      {hPreviousButton, "Button", 17, hMainForm, button, WS_EX_STATICEDGE},
      {hNextButton, "Button", 18, hMainForm, button, WS_EX_STATICEDGE},
      {hToolbar, "ToolbarWindow32", 8, hRebar,
       WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBSTYLE_LIST | TBSTYLE_FLAT | CCS_NODIVIDER |
           CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_TOP,
       0},
      {hStatusBar, "msctls_statusbar32", 5, hMainForm,
       WS_CHILD | WS_VISIBLE | WS_TABSTOP | SBARS_SIZEGRIP, 0},
  };
  for (const auto &c : controls) {
    ASSERT_NE(c.window, nullptr) << c.className;
    // Class names are compared without regard to case.
    EXPECT_STRCASEEQ(ClassOf(c.window).c_str(), c.className);
    EXPECT_EQ(GetDlgCtrlID(c.window), c.id) << c.className;
    EXPECT_EQ(GetParent(c.window), c.parent) << c.className;
    DWORD style = (DWORD)GetWindowLongA(c.window, GWL_STYLE);
    // Masking with the expected bits lets a control carry more style bits than are listed; only a
    // missing bit fails.
    EXPECT_EQ(style & c.style, c.style) << c.className << " style " << std::hex << style;
    DWORD exStyle = (DWORD)GetWindowLongA(c.window, GWL_EXSTYLE);
    EXPECT_EQ(exStyle & c.exStyle, c.exStyle) << c.className << " exstyle " << std::hex << exStyle;
  }
  // The search row, at the created size, in pixels.
  const struct {
    HWND window;
    int left, top, width, height;
  } places[] = {{hSearchBox, 258, 35, 152, 20},        {hMatchModeCombo, 4, 34, 110, -1},
                {hSearchFieldCombo, 138, 34, 110, -1}, {hInLabel, 120, 38, 12, 12},
                {hFindButton, 420, 34, 43, 22},        {hPreviousButton, 500, 34, 43, 22},
                {hNextButton, 550, 34, 43, 22}};
  // Moves the window to 646 by 491 at 57,75, the same outer placement a first start gives it, so
  // the table holds at the created size.
  MoveWindow(hMainForm, 57, 75, 646, 491, TRUE);
  // Lets queued layout messages run before any position is read.
  PumpMessages();
  for (const auto &p : places) {
    RECT r = PlacedRect(p.window);
    EXPECT_EQ(r.left, p.left) << GetDlgCtrlID(p.window);
    EXPECT_EQ(r.top, p.top) << GetDlgCtrlID(p.window);
    EXPECT_EQ(r.right - r.left, p.width) << GetDlgCtrlID(p.window);
    // Combo rows give a height of -1, so their height is left unchecked.
    if (p.height > 0) {
      EXPECT_EQ(r.bottom - r.top, p.height) << GetDlgCtrlID(p.window);
    }
  }
  char caption[128] = "";
  GetWindowTextA(hMainForm, caption, sizeof caption);
  EXPECT_STREQ(caption, "ORVO TALLIX Database Explorer 1.07");
  EXPECT_EQ(GetText(hInLabel), "in");
  // The toolbar's three text buttons, carrying the About, Copy and Exit commands.
  EXPECT_EQ(SendMessageA(hToolbar, TB_BUTTONCOUNT, 0, 0), 3);
  for (int id : {IDM_ABOUT, IDM_COPY, IDM_EXIT})
    EXPECT_TRUE(SendMessageA(hToolbar, TB_ISBUTTONENABLED, id, 0)) << id;
  EXPECT_EQ(SendMessageA(hRebar, RB_GETBANDCOUNT, 0, 0), 2);
}

// Reads a menu item by position; it yields "" if the call fills nothing.
std::string MenuText(HMENU menu, UINT position) {
  char text[128] = "";
  GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
  return text;
}

TEST_F(MainWindowTest, MenusHoldTheirCommandsInOrderWithTheSwitchesChecked) {
  std::string db = NewDatabase("snippets", 1);
  WriteSettings("[SCREEN]\r\nsyntax=1\r\nwrap=1\r\nhilite=1\r\n[DATABASE]\r\nDB#0name=" + db +
                "\r\nDB#0checked=1\r\n");
  Start();
  HMENU bar = GetMenu(hMainForm);
  ASSERT_EQ(GetMenuItemCount(bar), 3);
  EXPECT_EQ(MenuText(bar, 0), "&File");
  EXPECT_EQ(MenuText(bar, 1), "&Configure");
  EXPECT_EQ(MenuText(bar, 2), "&Help");
  // Each pair is a command ID and its text, and ID 0 marks a separator. The IDs are not in numeric
  // order (101 follows 103), so positions are checked as well as IDs.
  const std::vector<std::vector<std::pair<int, const char *>>> menus = {
      {{100, "&Search multiple database file(s)"},
       {102, "&Manage database file(s)"},
       {103, "&Add New Snippet"},
       {101, "&Copy to clipboard"},
       {0, ""},
       {180, "Save Code window"},
       {0, ""},
       {190, "Delete Record"},
       {0, ""},
       {110, "E&xit"}},
      {{120, "&Syntax coloring"},
       {140, "&Word Wrap"},
       {170, "&Highlight search words"},
       {0, ""},
       {196, "Change Record Count"},
       {0, ""},
       {199, "Check for updates"},
       {0, ""},
       {150, "Zoom &In"},
       {160, "Zoom &Out"},
       {197, "Change Listview Font"}},
      {{195, "&Help"}, {130, "&About TALLIX Database Viewer"}}};
  for (size_t m = 0; m < menus.size(); m++) {
    HMENU popup = GetSubMenu(bar, (int)m);
    ASSERT_EQ(GetMenuItemCount(popup), (int)menus[m].size()) << m;
    for (size_t i = 0; i < menus[m].size(); i++) {
      UINT id = GetMenuItemID(popup, (int)i);
      if (menus[m][i].first == 0) {
        EXPECT_EQ(GetMenuState(popup, (UINT)i, MF_BYPOSITION) & MF_SEPARATOR, (UINT)MF_SEPARATOR);
        continue;
      }
      EXPECT_EQ(id, (UINT)menus[m][i].first);
      EXPECT_EQ(MenuText(popup, (UINT)i), menus[m][i].second);
    }
  }
  HMENU configure = GetSubMenu(bar, 1);
  // These three are checked because the [SCREEN] section stored syntax, wrap and hilite as 1.
  EXPECT_TRUE(GetMenuState(configure, 120, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(GetMenuState(configure, 140, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(GetMenuState(configure, 170, MF_BYCOMMAND) & MF_CHECKED);
  // A WM_COMMAND carrying 140, sent the way a menu pick would be, toggles word wrap: the check
  // clears and IniSettings.wrap drops to 0.
  SendMessageA(hMainForm, WM_COMMAND, 140, 0);
  EXPECT_FALSE(GetMenuState(configure, 140, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_EQ(IniSettings.wrap, 0);
}

// Collects a combo's entries in order; the 256-byte buffer expects each entry to be shorter than
// that.
std::vector<std::string> ComboEntries(HWND combo) {
  std::vector<std::string> entries;
  int count = (int)SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (int k = 0; k < count; k++) {
    char text[256] = "";
    SendMessageA(combo, CB_GETLBTEXT, k, (LPARAM)text);
    entries.push_back(text);
  }
  return entries;
}

TEST_F(MainWindowTest, SelectorsStartAtTheirFirstEntriesWhateverWasStored) {
  std::string a = NewDatabase("alpha", 2), b = NewDatabase("beta", 1);
  // The [SEARCH] values are stored only to show that they are not restored: both selectors still
  // come up at index 0, and the search box comes up empty.
  WriteSettings("[DATABASE]\r\nDB#0name=" + a + "\r\nDB#0checked=1\r\nDB#1name=" + b +
                "\r\nDB#1checked=1\r\n[SEARCH]\r\nSearch_In=2\r\nSearch_Type=1\r\n"
                "Last_Search=kept words\r\n");
  Start();
  EXPECT_EQ(ComboEntries(hMatchModeCombo),
            (std::vector<std::string>{"Find all words", "Find any words", "Find exact match"}));
  EXPECT_EQ(ComboEntries(hSearchFieldCombo),
            (std::vector<std::string>{"Entire message", "Author only", "Subject only", "Body only",
                                      "Date only"}));
  EXPECT_EQ(SendMessageA(hMatchModeCombo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageA(hSearchFieldCombo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(GetText(hSearchBox), "");
  EXPECT_EQ(ComboEntries(hDatabaseCombo), (std::vector<std::string>{"alpha", "beta"}));
  // The first database is listed, newest first, and its first row shown.
  EXPECT_EQ(GetRowCount(hResultsList), 2);
  // Column 4 holds the subject; "alpha 2" is the second of alpha's two records, listed first.
  EXPECT_EQ(GetCellText(hResultsList, 0, 4), "alpha 2");
  EXPECT_EQ(StatusText(), "Viewing No: 1 of  2 Subjects   Subject Title: alpha 2");
}

TEST_F(MainWindowTest, FirstStartWithoutSettingsUsesTheDefaultsAndTheCreatedPlacement) {
  // No settings are written, so this is a start with no settings file at all.
  Start();
  // With no settings file the row limit is 5500, not the 10000 used when a settings file simply
  // lacks MaxRowCount.
  EXPECT_EQ(MaxRowCount, 5500);
  EXPECT_EQ(ResultGridRowLimit(), 5500);
  // Every column except the subject starts at the default width of 40.
  for (int k = 0; k < 8; k++) {
    if (k != 4) {
      EXPECT_EQ(SendMessageA(hResultsList, LVM_GETCOLUMNWIDTH, k, 0), 40) << k;
    }
  }
  // Nothing was found or picked: the scan's word, the last chance, the picker.
  ASSERT_GE(SeenDialogs().size(), 3u) << DescribeSeen();
  // The second dialog's text is the "Last Chance" prefix joined straight onto the first dialog's
  // message.
  EXPECT_EQ(SeenDialogs()[0].caption, "TALLIX Database Explorer located no database files!");
  EXPECT_EQ(SeenDialogs()[1].text,
            " Last Chance to provide your own files.TALLIX Database Explorer located no database "
            "files!");
  // With nothing found or picked, the window still starts, empty, at the created placement.
  EXPECT_EQ(DBCount(), 0);
  EXPECT_EQ(GetRowCount(hResultsList), 0);
  RECT outer;
  GetWindowRect(hMainForm, &outer);
  EXPECT_EQ(outer.left, 57);
  EXPECT_EQ(outer.top, 75);
  EXPECT_EQ(outer.right - outer.left, 646);
  EXPECT_EQ(outer.bottom - outer.top, 491);
  EXPECT_TRUE(IsWindowVisible(hMainForm));
}

TEST_F(MainWindowTest, FirstStartFindsTheProgramFoldersDatabasesWithoutAskingMore) {
  // The database is created but no settings are written; the start-up scan alone has to find it.
  NewDatabase("found", 1);
  Start();
  EXPECT_EQ(DBCount(), 1);
  // gtest evaluates the streamed message only when the check fails, that is, only when at least
  // one dialog was seen.
  EXPECT_TRUE(SeenDialogs().empty()) << SeenDialogs()[0].text;
  EXPECT_EQ(GetCellText(hResultsList, 0, 4), "found 1");
}

TEST_F(MainWindowTest, TheResultColumnsHaveTheirTitlesAndTheStoredWidths) {
  std::string db = NewDatabase("snippets", 1);
  // Column 4's stored 300 is written but not expected back, because the subject column is sized
  // from the space left over.
  const int stored[8] = {33, 120, 71, 95, 300, 44, 52, 61};
  std::string columns = "[COLUMNS]\r\n";
  // Builds lines "Column0=33" through "Column7=61" under [COLUMNS].
  for (int k = 0; k < 8; k++)
    columns += "Column" + std::to_string(k) + "=" + std::to_string(stored[k]) + "\r\n";
  WriteSettings("[DATABASE]\r\nDB#0name=" + db + "\r\nDB#0checked=1\r\n" + columns);
  Start();
  const char *titles[8] = {"ID:", "Date:", "Author:", "Email:", "Subject:", "Rev:", "Type:", "DB:"};
  HWND header = (HWND)SendMessageA(hResultsList, LVM_GETHEADER, 0, 0);
  EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 8);
  for (int k = 0; k < 8; k++) {
    SCOPED_TRACE(titles[k]);
    char title[32] = "";
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT;
    column.pszText = title;
    column.cchTextMax = sizeof title;
    SendMessageA(hResultsList, LVM_GETCOLUMNA, k, (LPARAM)&column);
    EXPECT_STREQ(title, titles[k]);
    // The subject column takes the width the others leave (at least 40).
    if (k != 4) {
      EXPECT_EQ(SendMessageA(hResultsList, LVM_GETCOLUMNWIDTH, k, 0), stored[k]);
    }
  }
  EXPECT_GE(SendMessageA(hResultsList, LVM_GETCOLUMNWIDTH, 4, 0), 40);
}

TEST_F(MainWindowTest, TheRowLimitAndTheCodeViewFollowTheSettingsFile) {
  std::string db = NewDatabase("snippets", 1);
  // Values below 500, negative or non-numeric become 500, and values above 1000000 become 1000000.
  // 4294967796 is 2^32 + 500, so if it were cut to 32 bits it would read as exactly 500; it must
  // land at 1000000 instead.
  const struct {
    const char *lines;
    int rows, zoom, wrap;
  } cases[] = {{"", 10000, 0, 0},
               {"MaxRowCount=700\r\n", 700, 0, 0},
               {"[SCREEN]\r\nzoom=3\r\nwrap=1\r\n", 10000, 3, 1},
               // Held within the Change Record Count command's floor and ceiling.
               {"MaxRowCount=0\r\n", 500, 0, 0},
               {"MaxRowCount=499\r\n", 500, 0, 0},
               {"MaxRowCount=-7\r\n", 500, 0, 0},
               {"MaxRowCount=none\r\n", 500, 0, 0},
               {"MaxRowCount=500\r\n", 500, 0, 0},
               {"MaxRowCount=1000000\r\n", 1000000, 0, 0},
               {"MaxRowCount=2000000\r\n", 1000000, 0, 0},
               {"MaxRowCount=99999999999\r\n", 1000000, 0, 0},
               // Beyond 32 bits: not wrapped round to 500.
               {"MaxRowCount=4294967796\r\n", 1000000, 0, 0}};
  for (const auto &c : cases) {
    WriteSettings("[DATABASE]\r\nDB#0name=" + db + "\r\nDB#0checked=1\r\n" + c.lines);
    Start();
    EXPECT_EQ(MaxRowCount, c.rows) << c.lines;
    EXPECT_EQ(ResultGridRowLimit(), c.rows) << c.lines;
    EXPECT_EQ(SendMessageA(hCodeView, SCI_GETZOOM, 0, 0), c.zoom) << c.lines;
    EXPECT_EQ(SendMessageA(hCodeView, SCI_GETWRAPMODE, 0, 0) != 0, c.wrap != 0) << c.lines;
    // Destroying the window and freeing the grid lets the next case's Start build both again at
    // that case's limit.
    DestroyWindow(hMainForm);
    hMainForm = nullptr;
    FreeResultGrid();
  }
}

TEST_F(MainWindowTest, AStoredRowLimitTheMemoryCannotHoldFallsBackToTheDefault) {
  std::string db = NewDatabase("snippets", 2);
  WriteSettings("[DATABASE]\r\nDB#0name=" + db + "\r\nDB#0checked=1\r\nMaxRowCount=600000\r\n");
  // Grids larger than 5500 rows are refused, so the stored 600000 cannot be allocated, but the
  // default still can.
  RefuseGridsAbove(5500);
  // PressButton(IDOK) answers the not-enough-memory message so that Start can go on.
  Start(PressButton(IDOK));
  EXPECT_EQ(MaxRowCount, 5500);
  EXPECT_EQ(ResultGridRowLimit(), 5500);
  ASSERT_EQ(SeenDialogs().size(), 1u) << DescribeSeen();
  EXPECT_EQ(SeenDialogs()[0].text,
            "There is not enough memory for 600000 records. The record count is 5500.");
  EXPECT_EQ(GetRowCount(hResultsList), 2) << "the listing runs on the default grid";
  CloseMainWindow();
  // Closing writes the fallen-back 5500 into the settings, so the next start does not retry
  // 600000.
  EXPECT_EQ(GetIniInt(IniFile, "DATABASE", "MaxRowCount", -1), 5500);
}

TEST_F(MainWindowTest, WithoutMemoryForEvenTheDefaultGridTheProgramEnds) {
  WriteSettingsFor({NewDatabase("snippets", 1)});
  // Refuses even the 5500-row default grid.
  RefuseGridsAbove(-1);
  // Static, because the lambda has to convert to a plain function pointer and so cannot capture;
  // 99 marks "never called".
  static UINT ended = 99;
  // The real EndProgram is kept and put back, so the test process is not ended and later tests see
  // the real function.
  void (*const programEnd)(UINT) = EndProgram;
  EndProgram = [](UINT code) { ended = code; };
  Start(PressButton(IDOK));
  EndProgram = programEnd;
  EXPECT_EQ(ended, 1u);
  ASSERT_GE(SeenDialogs().size(), 1u) << DescribeSeen();
  EXPECT_EQ(SeenDialogs()[0].text, "There is not enough memory to start TALLIX Database Explorer.");
}

TEST_F(MainWindowTest, ResizingKeepsTheRightHandControlsAtTheRightEdgeButNeverFurtherLeft) {
  WriteSettingsFor({NewDatabase("snippets", 1)});
  Start();
  MoveWindow(hMainForm, 57, 75, 646, 491, TRUE);
  PumpMessages();
  RECT search = PlacedRect(hSearchBox), find = PlacedRect(hFindButton),
       next = PlacedRect(hNextButton);
  // Each width is compared against the 646 baseline: 846 shifts the right-hand controls by 200 and
  // 746 by 100, while 500 is narrower and shifts nothing, leaving the controls where they were.
  const struct { int width, shift; } sizes[] = {{846, 200}, {746, 100}, {500, 0}, {646, 0}};
  for (const auto &s : sizes) {
    MoveWindow(hMainForm, 57, 75, s.width, 491, TRUE);
    PumpMessages();
    EXPECT_EQ(PlacedRect(hSearchBox).left, search.left) << s.width;
    // The search box keeps its left edge and stretches, so its right edge takes the whole shift.
    EXPECT_EQ(PlacedRect(hSearchBox).right, search.right + s.shift) << s.width;
    EXPECT_EQ(PlacedRect(hFindButton).left, find.left + s.shift) << s.width;
    EXPECT_EQ(PlacedRect(hNextButton).left, next.left + s.shift) << s.width;
    // The list and code view fill the space between the search row and the
    // status bar.
    RECT client, splitter = PlacedRect(hSplitter);
    GetClientRect(hMainForm, &client);
    EXPECT_EQ(splitter.top, 60);
    // The splitter runs from y = 60 down to 20 pixels above the client bottom.
    EXPECT_EQ(splitter.bottom - splitter.top, client.bottom - 80);
    EXPECT_GE(SendMessageA(hResultsList, LVM_GETCOLUMNWIDTH, 4, 0), 40);
  }
  // The subject column takes what the others leave.
  MoveWindow(hMainForm, 57, 75, 900, 491, TRUE);
  PumpMessages();
  int others = 0;
  for (int k : {0, 1, 2, 3, 5, 6, 7})
    others += (int)SendMessageA(hResultsList, LVM_GETCOLUMNWIDTH, k, 0);
  RECT list;
  GetWindowRect(hResultsList, &list);
  // Worked out from the list's outer width: the subject column gets that width less the other
  // seven columns and 25 more pixels.
  EXPECT_EQ(SendMessageA(hResultsList, LVM_GETCOLUMNWIDTH, 4, 0),
            list.right - list.left - others - 25);
  // Columns wider than the list leave the subject its 40 pixels.
  SendMessageA(hResultsList, LVM_SETCOLUMNWIDTH, 3, 2000);
  MoveWindow(hMainForm, 57, 75, 700, 491, TRUE);
  PumpMessages();
  EXPECT_EQ(SendMessageA(hResultsList, LVM_GETCOLUMNWIDTH, 4, 0), 40);
  // The resize is recorded in IniSettings straight away.
  EXPECT_EQ(IniSettings.width, 700);
}

// The window cannot be sized below the width at which the search row sits
// where the layout puts it, nor below a height that leaves the list, the
// code view and the status bar room; it shrank to 112 x 58 pixels, with the
// controls on each other.
TEST_F(MainWindowTest, TheWindowKeepsAMinimumSizeAtWhichEveryPartShows) {
  WriteSettingsFor({NewDatabase("snippets", 5)});
  Start();
  MINMAXINFO limits = {};
  SendMessageA(hMainForm, WM_GETMINMAXINFO, 0, (LPARAM)&limits);
  RECT outer, client;
  GetWindowRect(hMainForm, &outer);
  GetClientRect(hMainForm, &client);
  EXPECT_EQ(limits.ptMinTrackSize.x, kCreatedWidth);
  // client.top is 0, so the outer height minus client.bottom is the non-client height added to the
  // minimum client height.
  EXPECT_EQ(limits.ptMinTrackSize.y,
            kMinimumClientHeight + (outer.bottom - outer.top) - client.bottom);
  // At the minimum track size, the client area must come out at exactly kMinimumClientHeight.
  MoveWindow(hMainForm, 57, 75, limits.ptMinTrackSize.x, limits.ptMinTrackSize.y, TRUE);
  PumpMessages();
  GetClientRect(hMainForm, &client);
  ASSERT_EQ(client.bottom, kMinimumClientHeight);
  // The search row, whole, below the rebar and inside the window.
  const RECT rebar = PlacedRect(hRebar);
  for (HWND control : {hMatchModeCombo, hInLabel, hSearchFieldCombo, hSearchBox, hFindButton,
                       hPreviousButton, hNextButton}) {
    SCOPED_TRACE(ClassOf(control));
    RECT r = PlacedRect(control);
    EXPECT_GE(r.top, rebar.bottom);
    EXPECT_LE(r.right, client.right);
    // 60 is where the splitter starts, so the whole search row fits above the panes.
    EXPECT_LE(r.bottom, 60);
  }
  // List and code view one above the other, each with room for a header or
  // lines; the status bar below them, at the bottom.
  RECT list, code, status = PlacedRect(hStatusBar);
  GetWindowRect(hResultsList, &list);
  GetWindowRect(hCodeView, &code);
  // Converts the screen rectangles into main-window client coordinates by treating each RECT as
  // two POINTs.
  MapWindowPoints(nullptr, hMainForm, (POINT *)&list, 2);
  MapWindowPoints(nullptr, hMainForm, (POINT *)&code, 2);
  EXPECT_GE(list.top, 60);
  EXPECT_GE(list.bottom - list.top, 80);
  EXPECT_GE(code.top, list.bottom);
  EXPECT_GE(code.bottom - code.top, 80);
  EXPECT_LE(code.bottom, status.top);
  EXPECT_EQ(status.bottom, client.bottom);
  // More than one row of the list fits on a page, even at the minimum size.
  EXPECT_GT(SendMessageA(hResultsList, LVM_GETCOUNTPERPAGE, 0, 0), 1);
  SaveScreenshot("main_window_minimum_size");
}

TEST_F(MainWindowTest, ClosingWhileMinimizedKeepsTheLastNormalPlacementForTheNextStart) {
  std::string db = NewDatabase("snippets", 1);
  WriteSettingsFor({db});
  Start();
  MoveWindow(hMainForm, 120, 80, 720, 530, TRUE);
  PumpMessages();
  ShowWindow(hMainForm, SW_MINIMIZE);
  PumpMessages();
  // The maximized setting holds 2 while the window is minimized.
  EXPECT_EQ(IniSettings.maximized, 2);
  CloseMainWindow();
  EXPECT_EQ(GetIniInt(IniFile, "SCREEN", "maximized", -1), 2);
  // "right" and "bottom" keep 720 and 530, the width and height given to MoveWindow, not the edges
  // 840 and 610.
  EXPECT_EQ(GetIniInt(IniFile, "SCREEN", "left", -1), 120);
  EXPECT_EQ(GetIniInt(IniFile, "SCREEN", "top", -1), 80);
  EXPECT_EQ(GetIniInt(IniFile, "SCREEN", "right", -1), 720);
  EXPECT_EQ(GetIniInt(IniFile, "SCREEN", "bottom", -1), 530);

  // The grid from the first start is freed before Start builds a new one.
  FreeResultGrid();
  Start();
  // The minimized state is not restored: the window opens normally at the last normal placement,
  // and maximized goes back to 0.
  EXPECT_FALSE(IsIconic(hMainForm));
  EXPECT_FALSE(IsZoomed(hMainForm));
  RECT outer;
  GetWindowRect(hMainForm, &outer);
  EXPECT_EQ(outer.left, 120);
  EXPECT_EQ(outer.top, 80);
  EXPECT_EQ(outer.right - outer.left, 720);
  EXPECT_EQ(IniSettings.maximized, 0);
}

// The panes' share goes back as it came: closing and starting again, over
// and over, leaves the splitter where the user put it (the code view's
// scroll bar and the panes' borders used to count against the code view,
// so the share crept up at every close). A drag is kept the same way.
TEST_F(MainWindowTest, TheSplitterStaysWhereItWasOverRestarts) {
  std::string db = NewDatabase("snippets", 30);
  // Each share goes through three start-and-close cycles, and every close must write back the same
  // value.
  for (int share : {50, 27, 73}) {
    WriteSettings("[SCREEN]\r\nleft=100\r\ntop=50\r\nright=700\r\nbottom=500\r\nSplitterH=" +
                  std::to_string(share) + "\r\n[DATABASE]\r\nDB#0name=" + db +
                  "\r\nDB#0checked=1\r\n");
    for (int start = 1; start <= 3; start++) {
      Start();
      CloseMainWindow();
      FreeResultGrid();
      EXPECT_EQ(GetIniInt(IniFile, "SCREEN", "SplitterH", -1), share)
          << "stored " << share << ", after start " << start;
    }
  }
  Start();
  RECT client;
  GetClientRect(hSplitter, &client);
  // The user drags the bar to a third of the way down.
  const int y = client.bottom / 3;
  SendMessageA(hSplitter, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, y));
  SendMessageA(hSplitter, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, y));
  SendMessageA(hSplitter, WM_LBUTTONUP, 0, MAKELPARAM(10, y));
  // Integer percent of the splitter's height: with a client height of 300, y is 100 and the share
  // is 100 * 100 / 300 = 33.
  const int dragged = y * 100 / client.bottom;
  CloseMainWindow();
  FreeResultGrid();
  EXPECT_EQ(GetIniInt(IniFile, "SCREEN", "SplitterH", -1), dragged);
  // A further start and close without dragging keeps the dragged share.
  Start();
  CloseMainWindow();
  EXPECT_EQ(GetIniInt(IniFile, "SCREEN", "SplitterH", -1), dragged);
}

// A stored placement off every monitor (one since unplugged, or a hand
// edit) opens the window on the screen, cut to the work area when larger;
// one on the screen opens exactly where it was, one smaller than the
// minimum size at the minimum.
TEST_F(MainWindowTest, AWindowStoredOffTheScreenOpensOnIt) {
  std::string db = NewDatabase("snippets", 1);
  RECT work;
  // The primary monitor's work area bounds every case below.
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  const struct {
    const char *left, *top, *width, *height;
    bool kept;
  } cases[] = {
      {"100", "50", "700", "450", true},
      {"5000", "3000", "700", "450", false},
      {"-5000", "-5000", "700", "450", false},
      {"-99999999", "99999999", "700", "450", false},
      {"100", "50", "112", "58", false},
      {"2147483647", "-2147483648", "2147483647", "2147483647", false},
      {"100", "50", "5000", "4000", false},
  };
  for (const auto &c : cases) {
    const std::string placement =
        std::string(c.left) + "," + c.top + " " + c.width + "x" + c.height;
    SCOPED_TRACE(placement);
    // As elsewhere in these tests, "right" and "bottom" carry the width and the height.
    WriteSettings(std::string("[SCREEN]\r\nleft=") + c.left + "\r\ntop=" + c.top +
                  "\r\nright=" + c.width + "\r\nbottom=" + c.height +
                  "\r\n[DATABASE]\r\nDB#0name=" + db + "\r\nDB#0checked=1\r\n");
    Start();
    RECT outer;
    // The cases with values near the 32-bit limits, and the 5000 by 4000 case, still have to land
    // inside the work area.
    GetWindowRect(hMainForm, &outer);
    EXPECT_GE(outer.left, work.left);
    EXPECT_GE(outer.top, work.top);
    EXPECT_LE(outer.right, work.right);
    EXPECT_LE(outer.bottom, work.bottom);
    // The 112 by 58 case is smaller than the minimum, so it must open at exactly
    // GetMinimumWindowSize.
    if (std::string(c.width) == "112") {
      int width, height;
      GetMinimumWindowSize(hMainForm, &width, &height);
      EXPECT_EQ(outer.right - outer.left, width);
      EXPECT_EQ(outer.bottom - outer.top, height);
    }
    // Only the on-screen case must come back exactly as stored.
    if (c.kept)
      EXPECT_EQ(std::to_string(outer.left) + "," + std::to_string(outer.top) + " " +
                    std::to_string(outer.right - outer.left) + "x" +
                    std::to_string(outer.bottom - outer.top),
                placement);
    CloseMainWindow();
    FreeResultGrid();
  }
}

TEST_F(MainWindowTest, MaximizeThenRestoreKeepsTheNormalPlacement) {
  WriteSettingsFor({NewDatabase("snippets", 1)});
  Start();
  MoveWindow(hMainForm, 110, 60, 680, 500, TRUE);
  PumpMessages();
  ShowWindow(hMainForm, SW_MAXIMIZE);
  PumpMessages();
  // While maximized, the setting holds 1 but left keeps the normal placement's 110.
  EXPECT_EQ(IniSettings.maximized, 1);
  EXPECT_EQ(IniSettings.left, 110);
  // Restoring returns the 680 by 500 placement, and maximized goes back to 0.
  ShowWindow(hMainForm, SW_RESTORE);
  PumpMessages();
  EXPECT_EQ(IniSettings.maximized, 0);
  RECT outer;
  GetWindowRect(hMainForm, &outer);
  EXPECT_EQ(outer.left, 110);
  EXPECT_EQ(IniSettings.width, 680);
  EXPECT_EQ(IniSettings.height, 500);
}

TEST_F(MainWindowTest, AStoredMaximizedWindowOpensMaximized) {
  std::string db = NewDatabase("snippets", 1);
  WriteSettings(
      "[SCREEN]\r\nmaximized=1\r\nleft=100\r\ntop=50\r\nright=700\r\nbottom=500\r\n"
      "[DATABASE]\r\nDB#0name=" +
      db + "\r\nDB#0checked=1\r\n");
  Start();
  EXPECT_TRUE(IsZoomed(hMainForm));
  CloseMainWindow();
  // Closing while maximized stores 1, and "right" keeps the stored 700 rather than the maximized
  // size.
  EXPECT_EQ(GetIniInt(IniFile, "SCREEN", "maximized", -1), 1);
  EXPECT_EQ(GetIniInt(IniFile, "SCREEN", "right", -1), 700);
}

}  // namespace
