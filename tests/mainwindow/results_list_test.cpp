// The results list of the real main window: listing the chosen database,
// what a selection shows, the cell a click remembers and the list font.
#include <windows.h>
#include <commctrl.h>

#include "codeview/scintilla_interface.h"
#include "data/result_grid.h"
#include "dialogs/pickers.h"
#include "main_window_fixture.h"
#include "mainwindow/main_window.h"
#include "mainwindow/program_windows.h"
#include "mainwindow/results_list.h"
#include "settings/db_list.h"
#include "settings/settings_file.h"
#include "store/store_fixture.h"
#include "support/test_support.h"
#include "toolkit/forms.h"
#include "toolkit/helpers.h"
#include "toolkit/list_view.h"

namespace {

void ChooseDatabase(int entry) {
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification the combo would send is passed to the
  // main window by hand.
  SendMessageA(hDatabaseCombo, CB_SETCURSEL, entry, 0);
  SendMessageA(hMainForm, WM_COMMAND, MAKEWPARAM(IDC_DATABASE_COMBO, CBN_SELCHANGE),
               (LPARAM)hDatabaseCombo);
  PumpMessages();
}

TEST_F(MainWindowTest, TheStatusLineNamesTheSelectedRowOfAll) {
  std::string a = NewDatabase("alpha", 12);
  std::string b = NewDatabase("empty", 0);
  std::string c = NewDatabase("long", 0);
  InsertStoredSnippet(c, std::string(255, 's'));
  WriteSettingsFor({a, b, c});
  Start();
  SelectRow(hResultsList, 4);
  PumpMessages();
  EXPECT_EQ(StatusText(), "Viewing No: 5 of  12 Subjects   Subject Title: alpha 8");
  EXPECT_EQ(GetText(hCodeView), "Print 8\r\n");
  EXPECT_EQ(SendMessageA(hCodeView, SCI_GETFIRSTVISIBLELINE, 0, 0), 0);

  ChooseDatabase(1);
  // An empty database gives no rows, a count of 0 of 0, and an empty code view.
  EXPECT_EQ(GetRowCount(hResultsList), 0);
  EXPECT_EQ(StatusText(), "Viewing No: 0 of  0 Subjects   Subject Title: ");
  EXPECT_EQ(GetText(hCodeView), "");

  ChooseDatabase(2);
  EXPECT_EQ(GetCellText(hResultsList, 0, 4), std::string(255, 's'));
  // The cell holds all 255 characters of the subject, but the status line ends with 254 of them.
  EXPECT_EQ(StatusText(), "Viewing No: 1 of  1 Subjects   Subject Title: " + std::string(254, 's'));
}

// The code a row shows is where editing starts: an undo (Ctrl+Z) takes back
// only what was typed, never the loaded code, which left an empty body for
// Save Code window to store.
TEST_F(MainWindowTest, AnUndoNeverTakesTheShownCodeAway) {
  std::string a = NewDatabase("alpha", 0);
  InsertStoredSnippet(a, "first", "Print 1");
  InsertStoredSnippet(a, "second", "Print 2");
  WriteSettingsFor({a});
  Start();
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    SelectRow(hResultsList, row);
    const std::string shown = GetText(hCodeView);
    ASSERT_FALSE(shown.empty());
    // Right after a row is selected there is nothing to undo, so loading the code is not an
    // undoable step.
    EXPECT_EQ(SendMessageA(hCodeView, SCI_CANUNDO, 0, 0), 0);
    SendMessageA(hCodeView, SCI_UNDO, 0, 0);
    EXPECT_EQ(GetText(hCodeView), shown);
    // Appends three characters, which the following undo removes again.
    SendMessageA(hCodeView, SCI_APPENDTEXT, 3, (LPARAM) "' x");
    SendMessageA(hCodeView, SCI_UNDO, 0, 0);
    EXPECT_EQ(GetText(hCodeView), shown) << "what was typed is taken back";
  }
}

TEST_F(MainWindowTest, EachDatabaseInTheSelectorListsItselfWhateverItsName) {
  std::string sample = NewDatabase("sample", 1), sample2 = NewDatabase("sample2", 2);
  CreateDirectoryA((folder + "other").c_str(), nullptr);
  std::string twin = folder + "other\\sample.mdb";
  ASSERT_TRUE(CopyTemplateDatabase(twin));
  InsertStoredSnippet(twin, "the other sample");
  std::string unchecked = NewDatabase("unused", 1);
  // DB#1 is unchecked. The entries checked are sample2, sample and the second sample.mdb in
  // another folder.
  WriteSettings("[DATABASE]\r\nDB#0name=" + sample2 + "\r\nDB#0checked=1\r\nDB#1name=" + unchecked +
                "\r\nDB#1checked=0\r\nDB#2name=" + sample +
                "\r\nDB#2checked=1\r\nDB#3name=" + twin + "\r\nDB#3checked=1\r\n");
  Start();
  const struct {
    int entry;
    const char *firstSubject;
    const char *dbCell;
  } cases[] = {{1, "sample 1", " 2"}, {0, "sample2 2", " 0"}, {2, "the other sample", " 3"}};
  for (const auto &c : cases) {
    ChooseDatabase(c.entry);
    EXPECT_EQ(GetCellText(hResultsList, 0, 4), c.firstSubject) << c.entry;
    EXPECT_EQ(GetCellText(hResultsList, 0, 7), c.dbCell) << c.entry;
  }
  // Choosing a database lists it; it is not counted as showing search results.
  EXPECT_EQ(SearchResultsShown, 0);
}

TEST_F(MainWindowTest, SelectionChangesDuringASearchLeaveItsProgressInTheStatusLine) {
  WriteSettingsFor({NewDatabase("alpha", 3)});
  Start();
  // ListReady set to 0 makes a selection keep the status text while still showing the snippet. It
  // is set back below, and SetUp also resets it.
  ListReady = 0;
  SetWindowTextA(hStatusBar, "Searching Database No: 1 of  1 Databases");
  SelectRow(hResultsList, 2);
  PumpMessages();
  EXPECT_EQ(StatusText(), "Searching Database No: 1 of  1 Databases");
  EXPECT_EQ(GetText(hCodeView), "Print 1\r\n") << "the snippet is still shown";
  ListReady = 1;
}

TEST_F(MainWindowTest, ARowLimitThatCutsTheListIsToldInTheStatusLine) {
  WriteSettingsFor({NewDatabase("alpha", 12)});
  Start();
  // Below the floor a stored record count is held to: only the grid's own
  // limit makes a cut this small.
  const struct {
    int limit, rows;
    bool told;
  } cases[] = {{10, 8, true}, {50, 12, false}};
  for (const auto &c : cases) {
    // A return of 0 from ResizeResultGrid is checked before each listing.
    ASSERT_EQ(ResizeResultGrid(c.limit), 0);
    ChooseDatabase(0);
    EXPECT_EQ(GetRowCount(hResultsList), c.rows) << c.limit;
    EXPECT_EQ(StatusText().find("Change Record Count") != std::string::npos, c.told)
        << c.limit << ": " << StatusText();
  }
}

void CALLBACK CloseMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  // The timer is killed before EndMenu, so it fires only once and closes the menu the right-click
  // opened.
  KillTimer(nullptr, timer);
  EndMenu();
}

TEST_F(MainWindowTest, AClickOrRightClickRemembersTheCell) {
  WriteSettingsFor({NewDatabase("alpha", 4)});
  Start();
  ClickCell(2, 3, false);
  EXPECT_EQ(CurrentCell.row, 2);
  EXPECT_EQ(CurrentCell.column, 3);
  EXPECT_EQ(GetSelectedRow(hResultsList), 2);
  // The right-click opens the context menu, which a timer closes unchosen.
  SetTimer(nullptr, 0, 300, CloseMenu);
  ClickCell(1, 4, true);
  EXPECT_EQ(CurrentCell.row, 1);
  EXPECT_EQ(CurrentCell.column, 4);
}

TEST_F(MainWindowTest, TheListFontTakesTheChosenFaceAndSizeButNotItsWeight) {
  WriteSettingsFor({NewDatabase("alpha", 2)});
  Start();
  HFONT before = (HFONT)SendMessageA(hResultsList, WM_GETFONT, 0, 0);
  WatchDialogs(CancelEverything());
  // The first picker is cancelled: the font object and LV_Font both stay as they were.
  SendMessageA(hMainForm, WM_COMMAND, IDM_LIST_FONT, 0);
  StopWatchingDialogs();
  EXPECT_EQ((HFONT)SendMessageA(hResultsList, WM_GETFONT, 0, 0), before);
  EXPECT_EQ(IniSettings.LV_Font, "");

  // Bold Courier New at 12 points, chosen in the picker.
  WatchDialogs([](HWND dialog) {
    // Setting text or a selection from code does not notify the dialog, so each change is followed
    // by the WM_COMMAND its control would send.
    SetWindowTextA(GetDlgItem(dialog, 1152 /* face */), "Courier New");
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1136, CBN_EDITCHANGE),
                 (LPARAM)GetDlgItem(dialog, 1136));
    HWND face = GetDlgItem(dialog, 1136), style = GetDlgItem(dialog, 1137),
         size = GetDlgItem(dialog, 1138);
    int at = (int)SendMessageA(face, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "Courier New");
    SendMessageA(face, CB_SETCURSEL, at, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1136, CBN_SELCHANGE), (LPARAM)face);
    int bold = (int)SendMessageA(style, CB_FINDSTRING, (WPARAM)-1, (LPARAM) "Bold");
    SendMessageA(style, CB_SETCURSEL, bold, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1137, CBN_SELCHANGE), (LPARAM)style);
    SetWindowTextA(size, "12");
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1138, CBN_EDITCHANGE), (LPARAM)size);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  SendMessageA(hMainForm, WM_COMMAND, IDM_LIST_FONT, 0);
  StopWatchingDialogs();
  EXPECT_EQ(IniSettings.LV_Font, "Courier New");
  EXPECT_EQ(IniSettings.LV_FontSize, 12);
  LOGFONTA font = {};
  GetObjectA((HFONT)SendMessageA(hResultsList, WM_GETFONT, 0, 0), sizeof font, &font);
  EXPECT_STREQ(font.lfFaceName, "Courier New");
  // Bold was chosen, yet the list's font carries FW_DONTCARE: the weight from the picker is not
  // used.
  EXPECT_EQ(font.lfWeight, FW_DONTCARE);
  // Closing the main window writes the settings, so the face is then found in the file under
  // SCREEN.
  CloseMainWindow();
  EXPECT_EQ(GetIniString(IniFile, "SCREEN", "LV_Font"), "Courier New");
}

// What the Add/Edit Snippet dialog is handed for a row: the row's cells and
// the code view's text; a row the list does not hold is a new snippet.
TEST_F(MainWindowTest, TheEditDialogIsHandedTheRowAndTheShownCode) {
  std::string a = NewDatabase("alpha", 1), b = NewDatabase("beta", 3);
  WriteSettingsFor({a, b});
  Start();
  // Entry 1 is beta, so the database cell reads 1 and the row's subject and body match its ID.
  ChooseDatabase(1);
  ASSERT_EQ(GetRowCount(hResultsList), 3);
  SelectRow(hResultsList, 1);
  PumpMessages();
  const SnippetRowRecord shown = SnippetRowShown(1);
  EXPECT_EQ(shown.row, 1);
  const std::string id = std::to_string(NumberFromText(shown.id));
  EXPECT_EQ(TrimText(shown.subject), "beta " + id);
  EXPECT_EQ(TrimText(shown.author), "ann");
  EXPECT_EQ(TrimText(shown.email), "ann@x.org");
  EXPECT_EQ(NumberFromText(shown.database), 1);
  EXPECT_EQ(shown.body, "Print " + id + "\r\n");
  // -1 and 3, which is one past the last of three rows, both give row -1 and empty fields.
  for (int row : {-1, 3}) {
    const SnippetRowRecord none = SnippetRowShown(row);
    EXPECT_EQ(none.row, -1) << row;
    EXPECT_EQ(none.id + none.subject + none.database + none.body, "") << row;
  }
}

}  // namespace
