// The main window's commands driven by messages: the search from the search
// box, moving through rows, saving and deleting, the record count, the
// display switches, zoom, the clipboard and Exit (from the menu and the
// toolbar) and what the context menu offers.
#include <windows.h>
#include <commctrl.h>

#include "codeview/code_view.h"
#include "codeview/scintilla_interface.h"
#include "data/odbc_connection.h"
#include "data/query_runner.h"
#include "data/result_grid.h"
#include "dialogs/add_edit_snippet.h"
#include "main_window_fixture.h"
#include "mainwindow/commands.h"
#include "mainwindow/main_window.h"
#include "mainwindow/menus.h"
#include "mainwindow/program_windows.h"
#include "mainwindow/results_list.h"
#include "settings/db_list.h"
#include "settings/ini_file.h"
#include "settings/settings_file.h"
#include "store/search_statement.h"
#include "store/snippet_store.h"
#include "store/store_fixture.h"
#include "support/test_support.h"
#include "toolkit/forms.h"
#include "toolkit/helpers.h"
#include "toolkit/list_view.h"

namespace {

void Command(int id, int code = 0, HWND from = nullptr) {
  SendMessageA(hMainForm, WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)from);
  PumpMessages();
}

std::string CodeText() { return GetText(hCodeView); }

TEST_F(MainWindowTest, TypingWordsAndEnterSearchesAtOnceAndHighlightsEachPiece) {
  std::string a = NewDatabase("alpha", 0), b = NewDatabase("beta", 0);
  // The blank after the comma is spacing, not part of the word "list".
  InsertStoredSnippet(a, "sort a list", "Sub SortList");
  InsertStoredSnippet(a, "only sort", "x");
  InsertStoredSnippet(b, "list and sort", "y");
  WriteSettingsFor({a, b});
  Start();
  SendMessageA(hMatchModeCombo, CB_SETCURSEL, 0, 0);  // Find all words
  TypeText(hSearchBox, "sort, list\r");
  EXPECT_EQ(HiliteWords, "sort  list ");
  EXPECT_EQ(GetText(hSearchBox), "sort, list");
  EXPECT_EQ(Subjects(), (std::vector<std::string>{"sort a list", "list and sort"}));
  EXPECT_EQ(GetCellText(hResultsList, 1, 7), " 1");
  EXPECT_EQ(SearchResultsShown, 1);
  EXPECT_EQ(ListReady, 1);
  EXPECT_EQ(StatusText(), "Viewing No: 1 of  2 Subjects   Subject Title: sort a list");
  EXPECT_EQ(CodeText(), "Sub SortList\r\n");
}

// Only Enter starts a search: a text longer than the box scrolls in it
// (it used to wrap, and the second line of the wrap ran a search on every
// key and put the caret back at the start).
TEST_F(MainWindowTest, TypingPastTheSearchBoxsWidthWaitsForEnter) {
  std::string a = NewDatabase("alpha", 0);
  InsertStoredSnippet(a, "print a dialog button in a window", "x");
  InsertStoredSnippet(a, "print only", "y");
  WriteSettingsFor({a});
  Start();
  SendMessageA(hMatchModeCombo, CB_SETCURSEL, 0, 0);  // Find all words
  const std::string text = "print,dialog,button,window,print,dialog,button,window";
  TypeText(hSearchBox, text);
  EXPECT_EQ(GetText(hSearchBox), text);
  EXPECT_EQ(SearchResultsShown, 0);
  EXPECT_EQ(Subjects(),
            (std::vector<std::string>{"print only", "print a dialog button in a window"}));
  DWORD caret = 0;
  SendMessageA(hSearchBox, EM_GETSEL, (WPARAM)&caret, 0);
  EXPECT_EQ(caret, text.size());
  TypeText(hSearchBox, "\r");
  EXPECT_EQ(GetText(hSearchBox), text);
  EXPECT_EQ(SearchResultsShown, 1);
  EXPECT_EQ(Subjects(), (std::vector<std::string>{"print a dialog button in a window"}));
  // The caret is still at the end, where a word more is typed.
  TypeText(hSearchBox, ",only");
  EXPECT_EQ(GetText(hSearchBox), text + ",only");
}

// A searched file that cannot be opened or queried, or that is gone from
// disk, is named once the list is filled; before, its missing matches passed
// for none. Files that open but match nothing are not named.
TEST_F(MainWindowTest, ASearchNamesTheFilesItCouldNotSearch) {
  std::string good = NewDatabase("alpha", 0), empty = NewDatabase("beta", 0);
  InsertStoredSnippet(good, "sort a list", "x");
  std::string broken = folder + "broken.mdb";
  HANDLE file = CreateFileA(broken.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "not a database at all", 21, &written, nullptr);
  CloseHandle(file);
  // Opens, but holds no snippet table: the empty database Access makes.
  std::string foreign = folder + "foreign.mdb";
  ASSERT_TRUE(CopyFileA(WindowsPathFromUnix(TALLIX_FIXTURES_DIR "/jet/adox_jet4.mdb").c_str(),
                        foreign.c_str(), FALSE));
  // Listed when the program starts, deleted before the search.
  std::string gone = NewDatabase("gone", 0);
  const std::string head =
      "These databases could not be searched, so the list holds nothing from them:\r\n";
  const std::string tail =
      "\r\nEach may be damaged, in use by another program, unreadable or not a snippet database.";
  const std::string goneTail =
      "\r\nA file not found was moved, renamed or deleted since it was listed; Manage Databases "
      "removes it from the list.";
  const struct {
    std::vector<std::string> files;
    const char *text;
    std::vector<std::string> found;
    std::string told;
    bool removeGone;
  } cases[] = {
      {{broken, good, empty},
       "sort",
       {"sort a list"},
       "These databases could not be searched, so the list holds nothing from them:\r\n" + broken +
           tail},
      {{good, foreign, broken},
       "sort",
       {"sort a list"},
       "These databases could not be searched, so the list holds nothing from them:\r\n" + foreign +
           "\r\n" + broken + tail},
      {{good, empty}, "nothing like it", {}, ""},  // every file opens: nothing to say
      {{good, gone}, "sort", {"sort a list"}, head + gone + " (not found)" + goneTail, true},
      {{gone, broken, good},
       "sort",
       {"sort a list"},
       head + gone + " (not found)\r\n" + broken + goneTail +
           "\r\nEach of the others may be damaged, in use by another program, unreadable or not "
           "a snippet database.",
       true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    if (c.removeGone && !FileExists(gone)) gone = NewDatabase("gone", 0);
    WriteSettingsFor(c.files);
    Start();
    if (c.removeGone) {
      ASSERT_TRUE(DeleteFileA(gone.c_str()));
    }
    WatchDialogs(PressButton(IDOK));
    SetText(hSearchBox, c.text);
    Command(IDC_FIND_BUTTON, BN_CLICKED);
    EXPECT_EQ(Subjects(), c.found);
    std::vector<std::string> told;
    for (const SeenDialog &dialog : SeenDialogs()) told.push_back(dialog.text);
    EXPECT_EQ(told, c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
    CloseMainWindow();
    FreeResultGrid();
  }
}

// Keys always reach a control: the search box at start; Tab leaves it
// without typing a tab; the code view is entered without all its code
// selected (the next key would replace the snippet); and the control in
// use before a message box has the focus again after it.
TEST_F(MainWindowTest, TheKeyboardMovesBetweenControlsAndComesBackAfterAMessage) {
  WriteSettingsFor({NewDatabase("alpha", 3)});
  Start();
  PumpMessages();
  EXPECT_EQ(GetFocus(), hSearchBox);
  SetFocus(hSearchBox);
  TypeText(hSearchBox, "ab");
  std::vector<HWND> visited;
  for (int press = 0; press < 20 && GetFocus() != hCodeView; press++) {
    MSG tab = {GetFocus(), WM_KEYDOWN, VK_TAB, 0};
    EXPECT_TRUE(IsDialogMessageA(hMainForm, &tab));
    visited.push_back(GetFocus());
  }
  EXPECT_EQ(GetText(hSearchBox), "ab");
  ASSERT_FALSE(visited.empty());
  EXPECT_NE(visited.front(), hSearchBox) << "Tab left the search box";
  EXPECT_EQ(GetFocus(), hCodeView) << "Tab reaches the code view";
  EXPECT_EQ(SendMessageA(hCodeView, SCI_GETSELECTIONSTART, 0, 0),
            SendMessageA(hCodeView, SCI_GETSELECTIONEND, 0, 0));
  SetFocus(hResultsList);
  WatchDialogs(PressButton(IDOK));
  Command(IDM_ABOUT);
  PumpMessages();
  EXPECT_EQ(SeenDialogs().size(), 1u);
  EXPECT_EQ(GetFocus(), hResultsList);
}

TEST_F(MainWindowTest, ASearchOfBlanksChangesNothing) {
  WriteSettingsFor({NewDatabase("alpha", 3)});
  Start();
  std::string status = StatusText();
  SetText(hSearchBox, " \t ");
  Command(IDC_FIND_BUTTON, BN_CLICKED);
  EXPECT_EQ(GetRowCount(hResultsList), 3);
  EXPECT_EQ(StatusText(), status);
  EXPECT_EQ(HiliteWords, "");
}

TEST_F(MainWindowTest, ASearchBeyondTheLimitsIsRefusedWithAWordAndTheListStays) {
  WriteSettingsFor({NewDatabase("alpha", 3)});
  Start();
  WatchDialogs(PressButton(IDOK));
  std::string twentyOne;
  for (int i = 0; i < 21; i++) twentyOne += (i ? "," : "") + std::string("w");
  std::string twenty;
  for (int i = 0; i < 20; i++) twenty += (i ? "," : "") + std::string(40, (char)('a' + i));
  const struct {
    std::string text;
    const char *says;  // null: the search runs
  } cases[] = {
      {twentyOne, "more than 20 words"},
      {std::string(2048, 'w'), "longer than 2047 characters"},
      {twenty, nullptr},
  };
  for (const auto &c : cases) {
    SetText(hSearchBox, c.text.c_str());
    size_t seen = SeenDialogs().size();
    Command(IDC_FIND_BUTTON, BN_CLICKED);
    if (c.says) {
      ASSERT_EQ(SeenDialogs().size(), seen + 1) << DescribeSeen();
      EXPECT_NE(SeenDialogs().back().text.find(c.says), std::string::npos)
          << SeenDialogs().back().text;
      EXPECT_EQ(GetRowCount(hResultsList), 3);
    } else {
      EXPECT_EQ(SeenDialogs().size(), seen);
      EXPECT_EQ(GetRowCount(hResultsList), 0);  // it ran, and found nothing
    }
  }
}

// The Add/Edit dialog saves a new snippet with subject; message boxes are
// answered with OK.
std::function<void(HWND)> SaveNewSnippetAs(const std::string &subject) {
  return [subject](HWND dialog) {
    if (GetText(dialog) != SnippetDialogTitle) {
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      return;
    }
    SetWindowTextA(GetDlgItem(dialog, kSnippetSubject), subject.c_str());
    SetWindowTextA(GetDlgItem(dialog, kSnippetBody), "Print 0");
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kSnippetSaveExit, BN_CLICKED),
                 (LPARAM)GetDlgItem(dialog, kSnippetSaveExit));
  };
}

// A refused search never ran: the refresh after a save lists the database
// again instead of repeating the refusal.
TEST_F(MainWindowTest, ARefusedSearchIsNotRepeatedByTheRefreshAfterASave) {
  std::string a = NewDatabase("alpha", 3);
  WriteSettingsFor({a});
  Start();
  std::string twentyOne;
  for (int i = 0; i < 21; i++) twentyOne += (i ? "," : "") + std::string("w");
  // Six words of 2000 characters, each looked for in three columns; blanks
  // keep the search box's line wrapping quick.
  std::string tooLong;
  for (int i = 0; i < 6; i++) {
    tooLong += i ? "," : "";
    for (int k = 0; k < 200; k++) tooLong += std::string(9, (char)('a' + i)) + " ";
  }
  const struct {
    std::string text;
    const char *says;
  } refusals[] = {{twentyOne, "more than 20 words"},
                  {std::string(2048, 'w'), "longer than 2047 characters"},
                  {tooLong, "statement of more than 32000 characters"}};
  int added = 0;
  for (const auto &r : refusals) {
    for (int command : {IDM_SAVE_CODE, IDM_ADD_SNIPPET}) {
      SCOPED_TRACE(std::string(r.says) + (command == IDM_SAVE_CODE ? ", code saved" : ", added"));
      const std::vector<std::string> listed = Subjects();
      SelectRow(hResultsList, 0);
      PumpMessages();
      SetText(hSearchBox, r.text.c_str());
      const std::string subject = "added " + std::to_string(++added);
      StopWatchingDialogs();
      WatchDialogs(SaveNewSnippetAs(subject));
      Command(IDC_FIND_BUTTON, BN_CLICKED);
      ASSERT_EQ(SeenDialogs().size(), 1u) << DescribeSeen();
      EXPECT_NE(SeenDialogs()[0].text.find(r.says), std::string::npos) << SeenDialogs()[0].text;
      EXPECT_EQ(SearchResultsShown, 0);
      EXPECT_EQ(Subjects(), listed);

      Command(command);
      std::vector<std::string> expected = listed;
      if (command == IDM_ADD_SNIPPET) {
        expected.insert(expected.begin(), subject);
        ASSERT_EQ(SeenDialogs().size(), 2u) << DescribeSeen();
        EXPECT_EQ(SeenDialogs()[1].caption, SnippetDialogTitle);
      } else {
        EXPECT_EQ(SeenDialogs().size(), 1u) << DescribeSeen();
      }
      EXPECT_EQ(Subjects(), expected);
    }
  }
}

// The code view's text with "{" and "}" around each run that carries both
// match marks; a run with only one of them shows as "?".
std::string MarkedCode() {
  const std::string code = CodeText();
  std::string marked;
  bool open = false;
  for (size_t i = 0; i <= code.size(); i++) {
    bool back = i < code.size() &&
                SendMessageA(hCodeView, SCI_INDICATORVALUEAT, kMatchBackIndicator, i) != 0;
    bool text = i < code.size() &&
                SendMessageA(hCodeView, SCI_INDICATORVALUEAT, kMatchTextIndicator, i) != 0;
    if (back != text) return "?";
    if (back && !open) marked += '{';
    if (!back && open) marked += '}';
    open = back;
    if (i < code.size()) marked += code[i];
  }
  return marked;
}

// Every place the search matched is marked, whatever its lexical style: a
// keyword, a string, a comment; before, only plain names were highlighted.
// The marks follow the switches of the search words' look.
TEST_F(MainWindowTest, EveryPlaceTheSearchMatchedIsMarkedInTheCode) {
  std::string a = NewDatabase("alpha", 0);
  InsertStoredSnippet(a, "scores", "Print \"number\"\n' prints twice\nScore = Score + 1");
  WriteSettingsFor({a});
  Start();
  if (!IniSettings.hilite) Command(IDM_HILITE);
  ASSERT_EQ(IniSettings.syntax, 1);
  const struct {
    int mode;   // 0 all words, 1 any words, 2 exact match
    int field;  // 0 entire message, 3 body only
    const char *text;
    const char *marked;
  } cases[] = {
      {0, 0, "print", "{Print} \"number\"\r\n' prints twice\r\nScore = Score + 1\r\n"},
      {1, 3, "number, print, twice, score",
       "{Print} \"{number}\"\r\n' prints {twice}\r\n{Score} = {Score} + 1\r\n"},
      {0, 3, "print,twice", "{Print} \"number\"\r\n' prints {twice}\r\nScore = Score + 1\r\n"},
      {2, 0, "prints tw", "Print \"number\"\r\n' {prints tw}ice\r\nScore = Score + 1\r\n"},
      {2, 3, "score*1", "Print \"number\"\r\n' prints twice\r\n{Score = Score + 1}\r\n"},
      {1, 0, "prin*", "{Print} \"number\"\r\n' {prints} twice\r\nScore = Score + 1\r\n"},
      {1, 2, "scores", "Print \"number\"\r\n' prints twice\r\nScore = Score + 1\r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    SendMessageA(hMatchModeCombo, CB_SETCURSEL, c.mode, 0);
    SendMessageA(hSearchFieldCombo, CB_SETCURSEL, c.field, 0);
    SetText(hSearchBox, c.text);
    Command(IDC_FIND_BUTTON, BN_CLICKED);
    ASSERT_EQ(Subjects(), std::vector<std::string>{"scores"});
    EXPECT_EQ(MarkedCode(), c.marked);
  }
  // The switches: no marks with highlighting or colouring off, back when on.
  SendMessageA(hMatchModeCombo, CB_SETCURSEL, 1, 0);
  SendMessageA(hSearchFieldCombo, CB_SETCURSEL, 0, 0);
  SetText(hSearchBox, "twice");
  Command(IDC_FIND_BUTTON, BN_CLICKED);
  const std::string twice = "Print \"number\"\r\n' prints {twice}\r\nScore = Score + 1\r\n";
  const std::string plain = "Print \"number\"\r\n' prints twice\r\nScore = Score + 1\r\n";
  EXPECT_EQ(MarkedCode(), twice);
  for (int toggle : {IDM_HILITE, IDM_SYNTAX}) {
    SCOPED_TRACE(toggle);
    Command(toggle);
    EXPECT_EQ(MarkedCode(), plain);
    SelectRow(hResultsList, 0);  // shown again: still none
    ShowSelectedSnippet();
    EXPECT_EQ(MarkedCode(), plain);
    Command(toggle);
    EXPECT_EQ(MarkedCode(), twice);
  }
  SaveScreenshot("code_view_search_marks");
}

TEST_F(MainWindowTest, PreviousAndNextStopAtTheEndsAndStartFromTheTop) {
  WriteSettingsFor({NewDatabase("alpha", 4)});
  Start();
  const struct {
    int from;  // -1: no selection
    int button;
    int to;
  } cases[] = {{0, IDC_PREVIOUS_BUTTON, 0}, {2, IDC_PREVIOUS_BUTTON, 1},
               {3, IDC_NEXT_BUTTON, 3},     {1, IDC_NEXT_BUTTON, 2},
               {-1, IDC_NEXT_BUTTON, 0},    {-1, IDC_PREVIOUS_BUTTON, -1}};
  for (const auto &c : cases) {
    LVITEMA clear = {};
    clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(hResultsList, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&clear);
    if (c.from >= 0) SelectRow(hResultsList, c.from);
    Command(c.button, BN_CLICKED);
    EXPECT_EQ(GetSelectedRow(hResultsList), c.to) << c.from << " " << c.button;
  }
  SelectRow(hResultsList, 2);
  PumpMessages();
  EXPECT_EQ(StatusText(), "Viewing No: 3 of  4 Subjects   Subject Title: alpha 2");
  EXPECT_EQ(CodeText(), "Print 2\r\n");
}

TEST_F(MainWindowTest, SavingTheCodeWindowWritesTheBodyAndSelectsTheRowAgain) {
  std::string a = NewDatabase("alpha", 3);
  WriteSettingsFor({a});
  Start();
  SelectRow(hResultsList, 1);
  PumpMessages();
  SetWindowTextA(hCodeView, "Print \"changed\"");
  Command(IDM_SAVE_CODE);
  EXPECT_EQ(GetSelectedRow(hResultsList), 1);
  EXPECT_EQ(CodeText(), "Print \"changed\"\r\n");
  EXPECT_EQ(ReadStoredSnippet(a, 2).subject, "alpha 2");
  EXPECT_NE(ReadStoredSnippet(a, 2).msgcode.find("changed"), std::string::npos);

  // After a search, saving runs the search again.
  SetText(hSearchBox, "alpha");
  Command(IDC_FIND_BUTTON, BN_CLICKED);
  ASSERT_EQ(SearchResultsShown, 1);
  SelectRow(hResultsList, 2);
  PumpMessages();
  SetWindowTextA(hCodeView, "Print 10");
  Command(IDM_SAVE_CODE);
  EXPECT_EQ(GetSelectedRow(hResultsList), 0);
  EXPECT_EQ(ReadStoredSnippet(a, 1).msgcode, "Print 10");
}

TEST_F(MainWindowTest, ASaveThatFailsKeepsTheTypedCode) {
  std::string a = NewDatabase("alpha", 2);
  WriteSettingsFor({a});
  Start();
  WatchDialogs(PressButton(IDOK));
  SelectRow(hResultsList, 0);
  PumpMessages();
  std::string tooLong(SnippetCodeLimit + 1, 'x');
  SetWindowTextA(hCodeView, tooLong.c_str());
  Command(IDM_SAVE_CODE);
  ASSERT_EQ(SeenDialogs().size(), 1u) << DescribeSeen();
  EXPECT_EQ(CodeText().size(), tooLong.size());
}

TEST_F(MainWindowTest, DeleteAsksFirstAndListsTheDatabaseAgain) {
  std::string a = NewDatabase("alpha", 3);
  WriteSettingsFor({a});
  Start();
  for (int answer : {IDNO, IDYES}) {
    WatchDialogs(PressButton(answer));
    SelectRow(hResultsList, 0);
    PumpMessages();
    Command(IDM_DELETE_RECORD);
    ASSERT_EQ(SeenDialogs().size(), 1u) << DescribeSeen();
    EXPECT_EQ(SeenDialogs()[0].caption, "DELETE THIS RECORD");
    EXPECT_EQ(SeenDialogs()[0].text, "Are You Sure? ");
    StopWatchingDialogs();
  }
  EXPECT_EQ(CountSnippets(a), 2);
  EXPECT_EQ(Subjects(), (std::vector<std::string>{"alpha 2", "alpha 1"}));
}

// With no snippet selected there is nothing to confirm: the menu and the
// context menu say so, ask nothing and delete nothing.
TEST_F(MainWindowTest, DeleteWithNothingSelectedSaysSoAndAsksNothing) {
  std::string a = NewDatabase("alpha", 3);
  WriteSettingsFor({a});
  Start();
  // The context menu's Delete carries the same command id.
  for (const bool fromContextMenu : {false, true}) {
    SCOPED_TRACE(fromContextMenu ? "context menu" : "menu");
    LVITEMA clear = {};
    clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(hResultsList, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&clear);
    WatchDialogs(PressButton(IDYES));
    if (fromContextMenu)
      EXPECT_TRUE(ChooseFromContextMenu(IDM_DELETE_RECORD));
    else
      Command(IDM_DELETE_RECORD);
    StopWatchingDialogs();
    ASSERT_EQ(SeenDialogs().size(), 1u) << DescribeSeen();
    EXPECT_EQ(SeenDialogs()[0].caption, "");
    EXPECT_EQ(SeenDialogs()[0].text,
              "No snippet is selected. Select the snippet to delete in the list first.");
  }
  EXPECT_EQ(CountSnippets(a), 3);
  EXPECT_EQ(Subjects(), (std::vector<std::string>{"alpha 3", "alpha 2", "alpha 1"}));
}

// The Add/Edit dialog is cancelled; the delete confirmation answered Yes,
// other message boxes OK.
std::function<void(HWND)> CancelAddConfirmDelete() {
  return [](HWND dialog) {
    if (GetText(dialog) == SnippetDialogTitle)
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kSnippetCancel, BN_CLICKED),
                   (LPARAM)GetDlgItem(dialog, kSnippetCancel));
    else
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  };
}

// A delete after a search lists the database; what refreshes the list next
// follows that listing, and a dialog that wrote nothing leaves the list,
// its selection included, as it was. Cancel used to bring the old search's
// results back.
TEST_F(MainWindowTest, CancelInAddLeavesTheListAsItWas) {
  std::string a = NewDatabase("alpha", 0);
  InsertStoredSnippet(a, "socket open", "Print 1");
  InsertStoredSnippet(a, "other thing", "Print 2");
  InsertStoredSnippet(a, "socket close", "Print 3");
  WriteSettingsFor({a});
  Start();
  WatchDialogs(CancelAddConfirmDelete());
  SetText(hSearchBox, "socket");
  Command(IDC_FIND_BUTTON, BN_CLICKED);
  ASSERT_EQ(Subjects(), (std::vector<std::string>{"socket close", "socket open"}));

  // Cancel after a search: the search results stay, the second row still selected.
  SelectRow(hResultsList, 1);
  PumpMessages();
  Command(IDM_ADD_SNIPPET);
  EXPECT_EQ(Subjects(), (std::vector<std::string>{"socket close", "socket open"}));
  EXPECT_EQ(GetSelectedRow(hResultsList), 1);

  Command(IDM_DELETE_RECORD);  // socket open
  const std::vector<std::string> listing = {"socket close", "other thing"};
  ASSERT_EQ(Subjects(), listing);
  EXPECT_EQ(SearchResultsShown, 0);
  for (int route : {IDM_ADD_SNIPPET, IDM_CONTEXT_ADD, IDM_CONTEXT_EDIT}) {
    SCOPED_TRACE(route);
    SelectRow(hResultsList, 1);
    PumpMessages();
    Command(route);
    EXPECT_EQ(Subjects(), listing);
    EXPECT_EQ(GetSelectedRow(hResultsList), 1);
  }
  // Saving the code after the delete lists the database, not the old search.
  SetWindowTextA(hCodeView, "Print 20");
  Command(IDM_SAVE_CODE);
  EXPECT_EQ(Subjects(), listing);
  StopWatchingDialogs();
  EXPECT_EQ(CountSnippets(a), 2);
}

TEST_F(MainWindowTest, TheRecordCountHasAFloorACeilingAndCancelChangesNothing) {
  WriteSettingsFor({NewDatabase("alpha", 1)});
  Start();
  const struct {
    const char *answer;
    int count;
    const char *says;
  } cases[] = {{"499", 500, "New value will be updated next time you do a query"},
               {"0", 500, "New value will be updated next time you do a query"},
               {"600", 600, "New value will be updated next time you do a query"},
               {"2000000", 600, "at most 1000000"},
               {nullptr, 600, nullptr}};
  for (const auto &c : cases) {
    WatchDialogs(c.answer ? AnswerInputBox(c.answer) : CancelEverything());
    Command(IDM_RECORD_COUNT);
    StopWatchingDialogs();
    EXPECT_EQ(MaxRowCount, c.count) << (c.answer ? c.answer : "cancel");
    EXPECT_EQ(ResultGridRowLimit(), c.count);
    if (c.says) {
      ASSERT_EQ(SeenDialogs().size(), 2u) << DescribeSeen();
      EXPECT_NE(SeenDialogs()[1].text.find(c.says), std::string::npos) << SeenDialogs()[1].text;
    } else {
      EXPECT_EQ(SeenDialogs().size(), 1u);
    }
  }
}

// The new grid is made before the old one is let go: without the memory
// for it, the old grid stays whole, the rows of the last listing included.
TEST_F(MainWindowTest, TheRecordCountKeepsTheOldGridWhenTheNewOneCannotBeHad) {
  WriteSettingsFor({NewDatabase("alpha", 2)});
  const struct {
    int refuseAbove;  // -1: every grid refused
    const char *answer;
    int count;      // the record count afterwards
    bool rowsKept;  // the old grid stays
    const char *says;
  } cases[] = {
      {-1, "600000", 10000, true,
       "There is not enough memory for 600000 records. The record count stays at 10000."},
      {100000, "600000", 10000, true,
       "There is not enough memory for 600000 records. The record count stays at 10000."},
      {100000, "600", 600, false, "New value will be updated next time you do a query"},
  };
  Start();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.answer + std::string(" refused above ") + std::to_string(c.refuseAbove));
    const std::string firstCell = GridCell(1, 1);
    ASSERT_NE(firstCell, "") << "the listing's rows are in the grid";
    RefuseGridsAbove(c.refuseAbove);
    StopWatchingDialogs();
    WatchDialogs(AnswerInputBox(c.answer));
    Command(IDM_RECORD_COUNT);
    ASSERT_EQ(SeenDialogs().size(), 2u) << DescribeSeen();
    EXPECT_EQ(SeenDialogs()[1].text, c.says);
    EXPECT_EQ(MaxRowCount, c.count);
    EXPECT_EQ(ResultGridRowLimit(), c.count);
    EXPECT_EQ(GridCell(1, 1), c.rowsKept ? firstCell : "");
    // The grid there serves the next listing.
    ListSelectedDatabase();
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"alpha 2", "alpha 1"}));
  }
}

TEST_F(MainWindowTest, ZoomLastsUntilTheNextSwitchToggle) {
  WriteSettingsFor({NewDatabase("alpha", 1)});
  Start();
  int start = (int)SendMessageA(hCodeView, SCI_GETZOOM, 0, 0);
  Command(IDM_ZOOM_IN);
  Command(IDM_ZOOM_IN);
  EXPECT_EQ(SendMessageA(hCodeView, SCI_GETZOOM, 0, 0), start + 2);
  Command(IDM_WRAP);
  Command(IDM_WRAP);
  EXPECT_EQ(SendMessageA(hCodeView, SCI_GETZOOM, 0, 0), start);
  EXPECT_EQ(IniSettings.wrap, 0);
  Command(IDM_ZOOM_OUT);
  EXPECT_EQ(SendMessageA(hCodeView, SCI_GETZOOM, 0, 0), start - 1);
}

// The Configure menu's marks follow the display switches; the mark of
// Highlight search words changes only while syntax colouring is on.
TEST_F(MainWindowTest, TheConfigureMenusMarksFollowTheSwitches) {
  WriteSettingsFor({NewDatabase("alpha", 1)});
  Start();
  HMENU configure = GetSubMenu(GetMenu(hMainForm), 1);
  auto marked = [configure](UINT id) {
    return (GetMenuState(configure, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
  };
  const struct {
    int syntax, wrap, hilite;
    bool syntaxMark, wrapMark, hiliteMark;
  } cases[] = {
      {1, 0, 1, true, false, true},  {1, 1, 0, true, true, false},
      {0, 1, 0, false, true, false},  // Highlight as the previous case left it
      {1, 0, 0, true, false, false}, {1, 1, 1, true, true, true},
      {0, 0, 0, false, false, true},  // Highlight as the previous case left it
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "syntax " << c.syntax << " wrap " << c.wrap << " hilite " << c.hilite);
    IniSettings.syntax = c.syntax;
    IniSettings.wrap = c.wrap;
    IniSettings.hilite = c.hilite;
    CheckDisplaySwitches();
    EXPECT_EQ(marked(IDM_SYNTAX), c.syntaxMark);
    EXPECT_EQ(marked(IDM_WRAP), c.wrapMark);
    EXPECT_EQ(marked(IDM_HILITE), c.hiliteMark);
  }
  // Each switch's command sets its own mark.
  IniSettings.syntax = 1;
  CheckDisplaySwitches();
  for (int id : {IDM_WRAP, IDM_HILITE, IDM_SYNTAX}) {
    const bool before = marked(id);
    Command(id);
    EXPECT_NE(marked(id), before) << id;
  }
}

// The menu command and the toolbar button.
const struct {
  const char *name;
  bool toolbar;
  int id;
} kCopyRoutes[] = {{"menu", false, IDM_COPY}, {"toolbar", true, IDM_COPY}},
  kExitRoutes[] = {{"menu", false, IDM_EXIT}, {"toolbar", true, IDM_EXIT}};

std::string ClipboardText() {
  if (!OpenClipboard(hMainForm)) return "(the clipboard could not be opened)";
  HANDLE data = GetClipboardData(CF_TEXT);
  std::string text = data ? (const char *)GlobalLock(data) : "";
  if (data) GlobalUnlock(data);
  CloseClipboard();
  return text;
}

TEST_F(MainWindowTest, CopyPutsTheWholeCodeOnTheClipboard) {
  std::string a = NewDatabase("alpha", 0);
  InsertStoredSnippet(a, "two lines", "Print 1\nPrint 2");
  WriteSettingsFor({a});
  Start();
  for (const auto &route : kCopyRoutes) {
    SCOPED_TRACE(route.name);
    ASSERT_TRUE(OpenClipboard(hMainForm));
    EmptyClipboard();
    CloseClipboard();
    WatchDialogs(PressButton(IDOK));
    if (route.toolbar)
      ClickToolbarButton(route.id);
    else
      Command(route.id);
    StopWatchingDialogs();
    EXPECT_EQ(SeenDialogs().size(), 1u) << DescribeSeen();
    if (SeenDialogs().size() != 1u) continue;  // the other route still runs
    EXPECT_EQ(SeenDialogs()[0].caption, "TALLIX Database Explorer 1.07");
    EXPECT_EQ(SeenDialogs()[0].text, "Code snippet has been saved to the clipboard.");
    const std::string copied = ClipboardText();
    EXPECT_EQ(copied, CodeText());
    EXPECT_EQ(copied, "Print 1\r\nPrint 2\r\n");
    EXPECT_EQ(SendMessageA(hCodeView, SCI_GETSELECTIONEMPTY, 0, 0), 1);
  }
}

TEST_F(MainWindowTest, ExitStoresTheSettingsAndEndsAtOnce) {
  WriteSettingsFor({NewDatabase("alpha", 1)});
  Start();
  static UINT ended;
  EndProgram = [](UINT code) { ended = code; };  // the fixture puts the program's back
  for (const auto &route : kExitRoutes) {
    SCOPED_TRACE(route.name);
    ended = 99;
    ASSERT_EQ(ResizeResultGrid(MaxRowCount), 0);
    ASSERT_TRUE(ResultGridExists());
    SetText(hSearchBox, route.name);
    WatchDialogs(CancelEverything());
    if (route.toolbar)
      ClickToolbarButton(route.id);
    else
      Command(route.id);
    StopWatchingDialogs();
    EXPECT_EQ(ended, 0u);
    EXPECT_EQ(GetIniString(IniFile, "SEARCH", "Last_Search"), route.name);
    EXPECT_FALSE(ResultGridExists());
    EXPECT_TRUE(IsWindow(hMainForm)) << "Exit does not destroy the window";
    EXPECT_TRUE(SeenDialogs().empty()) << DescribeSeen();
  }
}

TEST_F(MainWindowTest, ClosingStoresTheLastSearchAndPlacement) {
  WriteSettingsFor({NewDatabase("alpha", 1)});
  Start();
  MoveWindow(hMainForm, 90, 70, 660, 520, TRUE);
  SetText(hSearchBox, "kept");
  CloseMainWindow();
  EXPECT_EQ(GetIniString(IniFile, "SEARCH", "Last_Search"), "kept");
  EXPECT_EQ(GetIniInt(IniFile, "SCREEN", "left", -1), 90);
  EXPECT_EQ(GetIniInt(IniFile, "SCREEN", "right", -1), 660);
}

TEST(WebAndMailAddresses, OnlyTheAddressReachesTheShell) {
  const struct {
    const char *text, *web, *mail;
  } cases[] = {
      {"see www.example.org/basic for more", "http://www.example.org/basic", ""},
      {"https://www.example.org/x.", "https://www.example.org/x", ""},
      {"C:\\tools\\run.exe www.", "http://www", ""},
      {"C:\\tools\\run.exe", "", ""},
      {"file://www.host/share", "", ""},
      {"mail ann@example.org, please", "", "mailto:ann@example.org"},
      {"<bo@example.org>", "", "mailto:bo@example.org"},
      {"WWW.EXAMPLE.ORG", "", ""},
      {"", "", ""},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(WebAddressFromText(c.text), c.web) << c.text;
    EXPECT_EQ(MailAddressFromText(c.text), c.mail) << c.text;
  }
}

bool Greyed(int id) { return GetMenuState(ListContextMenu, id, MF_BYCOMMAND) & MF_GRAYED; }

TEST_F(MainWindowTest, TheContextMenuOffersWhatTheCellUnderItHolds) {
  std::string a = NewDatabase("alpha", 0);
  InsertStoredSnippet(a, "see www.example.org", "x", "05/17/08 14:03:09", "ann", "ann@example.org");
  InsertStoredSnippet(a, a, "x", "05/17/08 14:03:09", "bo", "-");
  WriteSettingsFor({a});
  Start();
  const struct {
    int row, column;
    bool file, web, mail;
  } cases[] = {{1, 4, false, true, false},
               {1, 3, false, false, true},
               {0, 4, true, false, false},
               {0, 2, false, false, false}};
  for (const auto &c : cases) {
    CurrentCell = {c.row, c.column};
    PrepareContextMenu();
    EXPECT_EQ(!Greyed(IDM_OPEN_FILE), c.file) << c.row << "," << c.column;
    EXPECT_EQ(!Greyed(IDM_OPEN_URL), c.web) << c.row << "," << c.column;
    EXPECT_EQ(!Greyed(IDM_MAIL_TO), c.mail) << c.row << "," << c.column;
    for (int id : {IDM_CONTEXT_ADD, IDM_CONTEXT_EDIT, IDM_DELETE_RECORD}) EXPECT_FALSE(Greyed(id));
  }
  // An empty list greys the three, whatever the remembered cell.
  WatchDialogs(PressButton(IDYES));
  SelectRow(hResultsList, 0);
  Command(IDM_DELETE_RECORD);
  SelectRow(hResultsList, 0);
  Command(IDM_DELETE_RECORD);
  StopWatchingDialogs();
  ASSERT_EQ(GetRowCount(hResultsList), 0);
  CurrentCell = {1, 4};
  PrepareContextMenu();
  EXPECT_TRUE(Greyed(IDM_OPEN_FILE));
  EXPECT_TRUE(Greyed(IDM_OPEN_URL));
  EXPECT_TRUE(Greyed(IDM_MAIL_TO));
  EXPECT_FALSE(Greyed(IDM_CONTEXT_EDIT));
}

}  // namespace
