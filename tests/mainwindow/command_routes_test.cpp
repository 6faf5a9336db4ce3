// The routes into the main window's commands, each driven as the user's
// action arrives: a menu command (WM_COMMAND with its id), a click on a
// toolbar button (its WM_COMMAND through the rebar), F1 (WM_HELP), a right-click
// on a row and the context menu item chosen, the database selector dropped
// down. What each does is seen through the program's seams: the windows
// that open (answered and closed here), what reaches the shell, what HTML
// Help is asked for, and the results list afterwards.
#include <windows.h>
#include <commctrl.h>
#include <htmlhelp.h>

#include <functional>
#include <string>
#include <vector>

#include "shell_recorder.h"
#include "dialogs/add_edit_snippet.h"
#include "dialogs/manage_databases.h"
#include "command_route_fixture.h"
#include "main_window_fixture.h"
#include "mainwindow/commands.h"
#include "mainwindow/desktop_browser.h"
#include "mainwindow/help_about.h"
#include "mainwindow/main_window.h"
#include "mainwindow/program_windows.h"
#include "mainwindow/results_list.h"
#include "settings/db_list.h"
#include "settings/ini_file.h"
#include "settings/settings_file.h"
#include "store/store_fixture.h"
#include "support/test_support.h"
#include "toolkit/forms.h"
#include "toolkit/helpers.h"
#include "toolkit/list_view.h"
#include "toolkit/program_info.h"

namespace {

// How a command reaches the main window.
enum Route {
  kMenu,          // WM_COMMAND with the command id, as from the menu bar
  kToolbarClick,  // a click on the toolbar button with the command id
  kHelpKey,       // WM_HELP, as F1 sends it
  kContextMenu,   // a right-click on a cell, then the item with the id
};

// Delivers the command id by route; a context menu item is chosen over the
// cell at row and column.
void Deliver(Route route, int id, int row = 0, int column = 0) {
  switch (route) {
    case kMenu:
      SendMessageA(hMainForm, WM_COMMAND, MAKEWPARAM(id, 0), 0);
      break;
    case kToolbarClick:
      ClickToolbarButton(id);
      break;
    case kHelpKey: {
      HELPINFO help = {sizeof help};
      help.iContextType = HELPINFO_WINDOW;
      help.iCtrlId = IDC_RESULTS_LIST;
      help.hItemHandle = hResultsList;
      SendMessageA(hMainForm, WM_HELP, 0, (LPARAM)&help);
      break;
    }
    case kContextMenu:
      EXPECT_TRUE(ChooseFromContextMenu(row, column, id))
          << "item " << id << " of the context menu over " << row << "," << column;
      break;
  }
  PumpMessages();
}

std::string Joined(const std::vector<std::string> &texts) {
  std::string all;
  for (const std::string &text : texts) all += (all.empty() ? "" : ", ") + text;
  return all;
}

// The subjects of the records of the database at path, by ID.
std::string StoredSubjects(const std::string &path) {
  std::vector<std::string> subjects;
  for (int id = 1; id <= 10; id++) {
    StoredSnippet stored = ReadStoredSnippet(path, id);
    if (stored.found) subjects.push_back(stored.subject);
  }
  return Joined(subjects);
}

void ChooseDatabase(int entry) {
  SendMessageA(hDatabaseCombo, CB_SETCURSEL, entry, 0);
  SendMessageA(hMainForm, WM_COMMAND, MAKEWPARAM(IDC_DATABASE_COMBO, CBN_SELCHANGE),
               (LPARAM)hDatabaseCombo);
  PumpMessages();
}

void Search(const char *words) {
  SetText(hSearchBox, words);
  SendMessageA(hMainForm, WM_COMMAND, MAKEWPARAM(IDC_FIND_BUTTON, BN_CLICKED), (LPARAM)hFindButton);
  PumpMessages();
}

const char kAboutCaption[] = "ORVO TALLIX Database Explorer";
const char kAboutText[] =
    "  ORVO TALLIX Database Explorer Version$ 1.07\r\n"
    "  by the TALLIX developers\r\n"
    "\r\n"
    "Built with:\r\n"
    "  Scintilla and Lexilla, by Neil Hodgson, in Scilexer.DLL\r\n"
    "  On Linux: TALLIX's driver, SQLite\r\n"
    "\r\n"
    "http://tallix.example.org/tallix_downloads.html \r\n"
    "Problems, suggestions, appreciation etc. support@tallix.example.org";

// Each command that opens a window opens exactly that one, which closes
// again; the Add/Edit dialog opens in the mode its command asks for.
TEST_F(CommandRouteTest, EachCommandOpensItsOwnWindow) {
  std::string a = NewDatabase("alpha", 3);
  WriteSettingsFor({a});
  Start(AnswerWindow);
  ASSERT_EQ(Subjects(), (std::vector<std::string>{"alpha 3", "alpha 2", "alpha 1"}));
  const char *const snippet = SnippetDialogTitle, *const picker = "Select data files to search";
  const struct {
    const char *what;
    Route route;
    int id, row, column;  // the cell under a right-click
    const char *caption;
    const char *text;  // a message box's text; null for other windows
    int editsRow;      // the Add/Edit dialog: the row it edits, -1 adding
  } cases[] = {
      {"Manage Databases", kMenu, IDM_MANAGE_DATABASES, 0, 0, "Manage Databases", nullptr},
      {"Add New Snippet", kMenu, IDM_ADD_SNIPPET, 0, 0, snippet, nullptr, -1},
      {"Change Listview Font", kMenu, IDM_LIST_FONT, 0, 0, "Font", nullptr},
      {"Search multiple databases", kMenu, IDM_SEARCH_FILES, 0, 0, picker, nullptr},
      {"About, menu", kMenu, IDM_ABOUT, 0, 0, kAboutCaption, kAboutText},
      {"About, toolbar", kToolbarClick, IDM_ABOUT, 0, 0, kAboutCaption, kAboutText},
      {"context Add", kContextMenu, IDM_CONTEXT_ADD, 1, 4, snippet, nullptr, -1},
      {"context Edit", kContextMenu, IDM_CONTEXT_EDIT, 1, 4, snippet, nullptr, 1},
      {"context Edit, another cell", kContextMenu, IDM_CONTEXT_EDIT, 2, 0, snippet, nullptr, 2},
      {"context Delete, answered No", kContextMenu, IDM_DELETE_RECORD, 0, 4, "DELETE THIS RECORD",
       "Are You Sure? "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    StopWatchingDialogs();
    WatchDialogs(AnswerWindow);
    answers = Answers();
    answers.messageBox = IDNO;
    Deliver(c.route, c.id, c.row, c.column);
    EXPECT_EQ(SeenDialogs().size(), 1u) << DescribeSeen();
    if (SeenDialogs().size() != 1u) continue;  // the other cases still run
    EXPECT_EQ(SeenDialogs()[0].caption, c.caption);
    if (c.text) {
      EXPECT_EQ(SeenDialogs()[0].text, c.text);
    }
    if (c.caption == snippet) {
      EXPECT_EQ(answers.snippetRow, c.editsRow);
      const int row = c.editsRow;
      EXPECT_EQ(answers.snippetRecordID,
                row < 0 ? -1 : (int)NumberFromText(GetCellText(hResultsList, row, 0)));
      EXPECT_EQ(answers.snippetSubject, row < 0 ? "" : GetCellText(hResultsList, row, 4));
    }
    EXPECT_EQ(SnippetDialog, nullptr) << "the Add/Edit dialog is closed";
    EXPECT_TRUE(ShellCalls().empty());
    EXPECT_EQ(CountSnippets(a), 3);
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"alpha 3", "alpha 2", "alpha 1"}));
  }
  EXPECT_EQ(DBList.size(), 1u) << "the cancelled picker added nothing";
}

// What reaches the shell, exactly: the updater gets its command line; the
// context menu hands over the file, web or mail address in the cell under
// the right-click. Help under Wine goes to the desktop's browser instead,
// with the plain page (F1 the contents, the Help command the first page).
TEST_F(CommandRouteTest, EachShellHandOverGetsItsFileAndParameters) {
  std::string a = NewDatabase("alpha", 0);
  InsertStoredSnippet(a, "see www.example.org/basic.", "x", "05/17/08 14:03:09", "ann",
                      "ann@example.org");
  InsertStoredSnippet(a, a, "x", "05/17/08 14:03:09", "bo", "-");
  WriteSettingsFor({a});
  Start(AnswerWindow);
  ASSERT_EQ(Subjects(), (std::vector<std::string>{a, "see www.example.org/basic."}));
  SetRunningUnderWine(1);
  const std::string updater = folder + "Updater.exe", firstPage = folder + "help\\index.html",
                    contents = folder + "help\\contents.html";
  const char *const updateList = "TALLIX http://tallix.example.org/Downloads/Updates.dat";
  const struct {
    const char *what;
    Route route;
    int id, row, column;     // the cell under a right-click
    std::string file;        // the browser's page for help
    const char *parameters;  // null: none
    bool ownedByMainWindow;
    bool toBrowser = false;
  } cases[] = {
      {"Check for updates", kMenu, IDM_UPDATES, 0, 0, updater, updateList, true},
      {"Help menu", kMenu, IDM_HELP, 0, 0, firstPage, nullptr, false, true},
      {"F1", kHelpKey, 0, 0, 0, contents, nullptr, false, true},
      {"Open as File", kContextMenu, IDM_OPEN_FILE, 0, 4, a, nullptr, true},
      {"Open as URL", kContextMenu, IDM_OPEN_URL, 1, 4, "http://www.example.org/basic", nullptr,
       true},
      {"Compose Mail to:", kContextMenu, IDM_MAIL_TO, 1, 3, "mailto:ann@example.org", nullptr,
       true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    RecordShell();
    browserCommands.clear();
    StopWatchingDialogs();
    WatchDialogs(AnswerWindow);
    Deliver(c.route, c.id, c.row, c.column);
    EXPECT_TRUE(SeenDialogs().empty()) << DescribeSeen();
    EXPECT_TRUE(CommandCalls().empty());
    if (c.toBrowser) {
      EXPECT_TRUE(ShellCalls().empty());
      EXPECT_EQ(browserCommands, std::vector<std::string>{DesktopBrowserCommand(c.file)});
      continue;
    }
    EXPECT_TRUE(browserCommands.empty());
    EXPECT_EQ(ShellCalls().size(), 1u);
    if (ShellCalls().size() != 1u) continue;
    const ShellCall &call = ShellCalls()[0];
    EXPECT_EQ(call.file, c.file);
    EXPECT_EQ(call.hasParameters, c.parameters != nullptr);
    EXPECT_EQ(call.parameters, c.parameters ? c.parameters : "");
    EXPECT_EQ(call.owner, c.ownedByMainWindow ? hMainForm : nullptr);
    EXPECT_FALSE(call.hasVerb) << "the shell's default verb";
  }
  EXPECT_TRUE(HtmlHelpCalls.empty()) << "no HTML Help under Wine";
}

// On Windows help goes to HTML Help, with no caller window: F1 asks for
// the table of contents, the Help command for the default topic.
TEST_F(CommandRouteTest, OnWindowsEachHelpRequestAsksHtmlHelp) {
  WriteSettingsFor({NewDatabase("alpha", 1)});
  Start(AnswerWindow);
  SetRunningUnderWine(0);
  const struct {
    const char *what;
    Route route;
    int id;
    UINT command;
  } cases[] = {{"Help menu", kMenu, IDM_HELP, HH_DISPLAY_TOPIC},
               {"F1", kHelpKey, 0, HH_DISPLAY_TOC}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    HtmlHelpCalls.clear();
    StopWatchingDialogs();
    WatchDialogs(AnswerWindow);
    Deliver(c.route, c.id);
    EXPECT_TRUE(SeenDialogs().empty()) << DescribeSeen();
    EXPECT_EQ(HtmlHelpCalls.size(), 1u);
    if (HtmlHelpCalls.size() != 1u) continue;
    EXPECT_EQ(HtmlHelpCalls[0].caller, nullptr);
    EXPECT_EQ(HtmlHelpCalls[0].file, folder + "TALLIX.chm");
    EXPECT_EQ(HtmlHelpCalls[0].command, c.command);
    EXPECT_EQ(HtmlHelpCalls[0].data, 0u);
  }
  EXPECT_TRUE(ShellCalls().empty());
}

// After each command's window closes, the results list follows that
// command's rule. Every case starts from the search results for "sort"
// with the database selector on the second database: Manage Databases
// lists the first database; Add and Edit search again, except the context
// menu's Add, which lists the chosen database; Delete lists the chosen
// database; adding files to search leaves the list alone.
TEST_F(CommandRouteTest, AfterItsWindowEachCommandRefreshesTheListByItsRule) {
  std::string a = NewDatabase("alpha", 0), b = NewDatabase("beta", 1);
  std::string picked = NewDatabase("gamma", 1);
  for (const char *subject : {"sort one", "other", "sort two"}) InsertStoredSnippet(a, subject);
  WriteSettingsFor({a, b});
  Start(AnswerWindow);
  const struct {
    const char *what;
    Route route;
    int id, row, column;       // the cell under a right-click
    const char *savedSubject;  // the Add/Edit dialog saves with it; null cancels
    int messageBox;
    const char *listed;  // the results list afterwards
    int searchResultsShown;
    const char *stored;  // the first database's subjects afterwards, by ID
  } cases[] = {
      // A listing, after Manage Databases or a delete, is what the next
      // refresh follows: it used to bring the old search back.
      {"Manage Databases", kMenu, IDM_MANAGE_DATABASES, 0, 0, nullptr, IDOK,
       "sort two, other, sort one", 0, "sort one, other, sort two"},
      {"Add New Snippet", kMenu, IDM_ADD_SNIPPET, 0, 0, "sort added", IDOK,
       "sort added, sort two, sort one", 1, "sort one, other, sort two, sort added"},
      {"context Add", kContextMenu, IDM_CONTEXT_ADD, 1, 4, "sort added again", IDOK, "beta 1", 0,
       "sort one, other, sort two, sort added, sort added again"},
      {"context Edit", kContextMenu, IDM_CONTEXT_EDIT, 3, 4, "sort edited", IDOK,
       "sort added again, sort added, sort two, sort edited", 1,
       "sort edited, other, sort two, sort added, sort added again"},
      {"Search multiple databases, a file picked", kMenu, IDM_SEARCH_FILES, 0, 0, nullptr, IDOK,
       "sort added again, sort added, sort two, sort edited", 1,
       "sort edited, other, sort two, sort added, sort added again"},
      {"context Delete, answered Yes", kContextMenu, IDM_DELETE_RECORD, 1, 4, nullptr, IDYES,
       "beta 1", 0, "sort edited, other, sort two, sort added again"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ChooseDatabase(1);
    Search("sort");
    ASSERT_EQ(SearchResultsShown, 1);
    StopWatchingDialogs();
    WatchDialogs(AnswerWindow);
    answers = Answers();
    answers.savedSubject = c.savedSubject ? c.savedSubject : "";
    answers.messageBox = c.messageBox;
    if (c.id == IDM_SEARCH_FILES) answers.pickedFile = picked;
    Deliver(c.route, c.id, c.row, c.column);
    EXPECT_EQ(SeenDialogs().size(), 1u) << DescribeSeen();
    EXPECT_EQ(Joined(Subjects()), c.listed);
    EXPECT_EQ(SearchResultsShown, c.searchResultsShown);
    EXPECT_EQ(StoredSubjects(a), c.stored);
    if (c.id == IDM_SEARCH_FILES) {
      EXPECT_EQ(SendMessageA(hDatabaseCombo, CB_GETCURSEL, 0, 0), 1) << "the choice stays";
    }
  }
  // The picked file is listed, marked for searching, offered in the
  // selector and stored at once.
  ASSERT_EQ(DBList.size(), 3u);
  EXPECT_EQ(DBList[2].Folder + DBList[2].Name + DBList[2].Ext, picked);
  EXPECT_EQ(DBList[2].Checked, 1);
  EXPECT_EQ(SendMessageA(hDatabaseCombo, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(GetComboText(hDatabaseCombo, 2), "gamma");
  EXPECT_EQ(GetIniString(IniFile, "DATABASE", "DB#2name"), picked);
}

// Edit works on the snippet whose code the code view shows: the selected
// row. The last clicked cell may be another row once the selection moved by
// the next button or the keys, and editing that row with the shown body
// wrote one snippet's code into another.
TEST_F(CommandRouteTest, EditTakesTheSelectedSnippetWhateverCellWasClickedLast) {
  std::string a = NewDatabase("alpha", 0);
  InsertStoredSnippet(a, "first", "Print 1");
  InsertStoredSnippet(a, "second", "Print 2");
  InsertStoredSnippet(a, "third", "Print 3");
  WriteSettingsFor({a});
  Start(AnswerWindow);
  ASSERT_EQ(Subjects(), (std::vector<std::string>{"third", "second", "first"}));
  const struct {
    const char *what;
    std::function<void()> moveOn;  // from the clicked first row to the second
  } ways[] = {
      {"the next button",
       [] {
         SendMessageA(hMainForm, WM_COMMAND, MAKEWPARAM(IDC_NEXT_BUTTON, BN_CLICKED),
                      (LPARAM)hNextButton);
       }},
      {"the Down key",
       [] {
         SetFocus(hResultsList);
         SendMessageA(hResultsList, WM_KEYDOWN, VK_DOWN, 0);
         SendMessageA(hResultsList, WM_KEYUP, VK_DOWN, 0);
       }},
  };
  int round = 0;
  for (const auto &way : ways) {
    SCOPED_TRACE(way.what);
    ListSelectedDatabase();
    ClickCell(0, 4, false);
    way.moveOn();
    PumpMessages();
    ASSERT_EQ(GetSelectedRow(hResultsList), 1);
    ASSERT_EQ(CurrentCell.row, 0);
    StopWatchingDialogs();
    WatchDialogs(AnswerWindow);
    answers = Answers();
    answers.savedSubject = "second, edited " + std::to_string(++round);
    SendMessageA(hMainForm, WM_COMMAND, IDM_CONTEXT_EDIT, 0);
    EXPECT_EQ(answers.snippetSubject, round == 1 ? "second" : "second, edited 1");
    StoredSnippet edited = ReadStoredSnippet(a, 2), other = ReadStoredSnippet(a, 3);
    EXPECT_EQ(edited.subject, answers.savedSubject);
    EXPECT_EQ(edited.msgcode, "Print 2\n");
    EXPECT_EQ(other.subject, "third");
    EXPECT_EQ(other.msgcode, "Print 3");
  }
}

// Dropping the database selector down gives it and its list 250 pixels and,
// like every command message from the selector, sets SearchResultsShown to
// 0 although the search results stay listed.
TEST_F(CommandRouteTest, TheDatabaseSelectorDropsDownTallAndEndsTheSearchResults) {
  WriteSettingsFor({NewDatabase("alpha", 2), NewDatabase("beta", 1)});
  Start(AnswerWindow);
  Search("alpha");
  ASSERT_EQ(SearchResultsShown, 1);
  const RECT before = PlacedRect(hDatabaseCombo);
  // Entries enough to fill any room the list is given.
  for (int k = 0; k < 30; k++) SendMessageA(hDatabaseCombo, CB_ADDSTRING, 0, (LPARAM) "extra");
  SendMessageA(hDatabaseCombo, CB_SHOWDROPDOWN, TRUE, 0);
  PumpMessages();
  ASSERT_TRUE(SendMessageA(hDatabaseCombo, CB_GETDROPPEDSTATE, 0, 0));
  COMBOBOXINFO parts = {sizeof parts};
  ASSERT_TRUE(GetComboBoxInfo(hDatabaseCombo, &parts));
  RECT selector = {}, list = {};
  GetWindowRect(hDatabaseCombo, &selector);
  GetWindowRect(parts.hwndList, &list);
  EXPECT_EQ(list.top, selector.bottom);
  EXPECT_EQ(list.bottom - selector.top, 250) << "the selector and its dropped list";
  EXPECT_EQ(SearchResultsShown, 0);
  SendMessageA(hDatabaseCombo, CB_SHOWDROPDOWN, FALSE, 0);
  PumpMessages();
  const RECT after = PlacedRect(hDatabaseCombo);
  EXPECT_EQ(after.right - after.left, before.right - before.left) << "the width stays";
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  EXPECT_EQ(Subjects(), (std::vector<std::string>{"alpha 2", "alpha 1"})) << "nothing listed";
}

}  // namespace
