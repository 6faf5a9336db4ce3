// The Manage Databases dialog under Wine, driven by messages: marks, moves,
// the context menu, OKAY and CANCEL, ADD DB through the real file picker,
// NEW DB through the real input box; the first-run scan.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/manage_databases.h"
#include "dialogs/pickers.h"
#include "manage_fixture.h"
#include "settings/db_list.h"
#include "settings/ini_file.h"
#include "settings/settings_file.h"
#include "support/test_support.h"
#include "toolkit/forms.h"
#include "toolkit/helpers.h"
#include "toolkit/list_view.h"
#include "toolkit/program_info.h"

namespace {

using Rows = std::vector<DialogRow>;
using Texts = std::vector<std::string>;

// Asks for column titles by index until LVM_GETCOLUMN fails past the last one, so every title
// comes back in order; a title longer than 63 characters would be cut.
Texts ColumnTitles(HWND list) {
  Texts titles;
  for (int k = 0;; k++) {
    char text[64] = "";
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = sizeof text;
    if (!SendMessageA(list, LVM_GETCOLUMNA, k, (LPARAM)&column)) return titles;
    titles.push_back(text);
  }
}

// Index -1 applies the state to every row; with state 0 under this mask, every selection and focus
// mark is cleared.
void ClearSelection(HWND list) {
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&item);
}

// The database keys of the settings file, from DB#0 up to the first
// empty name, as the reader sees them.
Texts StoredPaths() {
  // A gap in the numbering ends the walk, so keys after the first empty name are not returned.
  Texts paths;
  for (int n = 0;; n++) {
    std::string path = GetIniString(IniFile, "DATABASE", "DB#" + std::to_string(n) + "name");
    if (path.empty()) return paths;
    paths.push_back(path);
  }
}

TEST_F(ManageDatabasesTest, ShowsEveryEntryWithItsMarksAndWholePath) {
  std::string a = MakeFile("a.mdb"), b = MakeFile("b.mdb");
  AddDBToList(a, 1);
  AddDBToList(b, 0);
  Rows rows;
  Texts names, removes, captions;
  RunDialog([&](HWND dialog) {
    rows = DialogRows(dialog);
    names = ColumnTitles(NamesListOf(dialog));
    removes = ColumnTitles(RemoveListOf(dialog));
    for (int id : {kManageOkay, kManageAddDB, kManageNewDB, kManageCancel, kManageUp, kManageDown})
      captions.push_back(GetText(ButtonOf(dialog, id)));
    Press(dialog, kManageCancel);
  });
  // Rows compare as REMOVE mark, USE mark, path: Checked 1 shows as a USE mark, and no row opens
  // with a REMOVE mark.
  EXPECT_EQ(rows, (Rows{{false, true, a}, {false, false, b}}));
  EXPECT_EQ(names, (Texts{"USE", "DB NAME"}));
  EXPECT_EQ(removes, (Texts{"REMOVE"}));
  EXPECT_EQ(captions, (Texts{"OKAY", "ADD DB", "NEW DB", "CANCEL", "Up", "Down"}));
}

TEST_F(ManageDatabasesTest, UpAndDownCarryMarksAndPathAndStopAtTheEnds) {
  std::string a = MakeFile("a.mdb"), b = MakeFile("b.mdb"), c = MakeFile("c.mdb");
  AddDBToList(a, 1);
  AddDBToList(b, 0);
  AddDBToList(c, 1);
  // A carries the REMOVE mark set on row 0 before the steps, so each step shows whether that mark
  // moves along with its path.
  const DialogRow A{true, true, a}, B{false, false, b}, C{false, true, c};
  const struct {
    int select;  // -1: no row selected
    int button;
    Rows rows;
    int selected;
  } steps[] = {
      {0, kManageUp, {A, B, C}, 0},    // the first row cannot go up
      {0, kManageDown, {B, A, C}, 1},  // marks and path go together
      {2, kManageDown, {B, A, C}, 2},  // the last row cannot go down
      {2, kManageUp, {B, C, A}, 1},   {-1, kManageDown, {B, C, A}, -1},
  };
  std::vector<Rows> seen;
  std::vector<int> selected;
  RunDialog([&](HWND dialog) {
    HWND names = NamesListOf(dialog);
    SetRowChecked(RemoveListOf(dialog), 0, true);
    for (const auto &step : steps) {
      // Clearing first means each step starts with only its own row selected, and a -1 step with
      // none.
      ClearSelection(names);
      SelectRow(names, step.select);
      Press(dialog, step.button);
      seen.push_back(DialogRows(dialog));
      selected.push_back(GetSelectedRow(names));
    }
    Press(dialog, kManageCancel);
  });
  for (size_t i = 0; i < std::size(steps); i++) {
    EXPECT_EQ(seen[i], steps[i].rows) << "step " << i;
    EXPECT_EQ(selected[i], steps[i].selected) << "step " << i;
  }
  // The moves never reach DBList, so the order added, a, b, c, stands after CANCEL.
  EXPECT_EQ(ListedPaths(), (Texts{a, b, c})) << "CANCEL drops the moves";
}

TEST_F(ManageDatabasesTest, TheContextMenuMovesTheSelectedRow) {
  std::string a = MakeFile("a.mdb"), b = MakeFile("b.mdb");
  AddDBToList(a, 1);
  AddDBToList(b, 0);
  Rows afterDown, afterUp;
  // The dialog prints each menu choice it acts on; the captured text is checked for "Move Down 0"
  // and "Move Up 1".
  testing::internal::CaptureStdout();
  RunDialog([&](HWND dialog) {
    HWND names = NamesListOf(dialog);
    // The menu's own loop reads the keys: the first arrow reaches
    // "Move Up", the second "Move Down".
    auto choose = [&](int arrows) {
      // The keys must be queued before the send, because SendMessage returns only after the menu
      // has closed.
      for (int i = 0; i < arrows; i++) PostMessageA(dialog, WM_KEYDOWN, VK_DOWN, 0);
      PostMessageA(dialog, WM_KEYDOWN, VK_RETURN, 0);
      SendMessageA(dialog, WM_CONTEXTMENU, (WPARAM)names, MAKELPARAM(100, 100));
    };
    SelectRow(names, 0);
    // Two arrows choose Move Down on row 0, so a goes below b.
    choose(2);
    afterDown = DialogRows(dialog);
    // One arrow chooses Move Up; the selection followed a to row 1, as "Move Up 1" in the trace
    // shows.
    choose(1);
    afterUp = DialogRows(dialog);
    Press(dialog, kManageCancel);
  });
  std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_EQ(afterDown, (Rows{{false, false, b}, {false, true, a}}));
  EXPECT_EQ(afterUp, (Rows{{false, true, a}, {false, false, b}}));
  EXPECT_NE(trace.find("Move Down 0\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Move Up 1\n"), std::string::npos) << trace;
}

TEST_F(ManageDatabasesTest, OkayWritesTheListsThroughTheSettingsFile) {
  const std::string a = MakeFile("a.mdb"), b = MakeFile("b.mdb"), c = MakeFile("c.mdb");
  const struct {
    const char *what;
    std::function<void(HWND)> act;
    Texts listed;  // DBList after OKAY, as paths
    std::vector<int> checked;
    Texts selector;
  } cases[] = {
      {"nothing changed", [](HWND) {}, {a, b, c}, {1, 1, 1}, {"a", "b", "c"}},
      {"the middle one removed",
       [](HWND d) { SetRowChecked(RemoveListOf(d), 1, true); },
       {a, c},
       {1, 1},
       {"a", "c"}},
      {"the first two removed",
       [](HWND d) {
         SetRowChecked(RemoveListOf(d), 0, true);
         SetRowChecked(RemoveListOf(d), 1, true);
       },
       {c},
       {1},
       {"c"}},
      {"USE cleared",
       [](HWND d) { SetRowChecked(NamesListOf(d), 0, false); },
       {a, b, c},
       {0, 1, 1},
       {"b", "c"}},
      {"the last moved to the top",
       [](HWND d) {
         SelectRow(NamesListOf(d), 2);
         Press(d, kManageUp);
         Press(d, kManageUp);
       },
       {c, a, b},
       {1, 1, 1},
       {"c", "a", "b"}},
  };
  for (const auto &step : cases) {
    // Each case starts from a, b, c, all USE-marked, in memory and in the settings file, so no
    // case sees another's changes.
    DBList.clear();
    for (const std::string &path : {a, b, c}) AddDBToList(path, 1);
    PutSettingsToIni(IniFile, ShownSettingsFromMemory());
    RunDialog([&](HWND dialog) {
      step.act(dialog);
      Press(dialog, kManageOkay);
    });
    EXPECT_EQ(ListedPaths(), step.listed) << step.what;
    std::vector<int> checked;
    for (const DBEntry &entry : DBList) checked.push_back(entry.Checked);
    EXPECT_EQ(checked, step.checked) << step.what;
    // The selector lists only USE-marked entries, by name without folder or extension, in list
    // order.
    EXPECT_EQ(SelectorTexts(), step.selector) << step.what;
    EXPECT_EQ(StoredPaths(), step.listed) << step.what << ": the settings file";
    // REMOVE takes an entry out of the list only; the file stays on disk.
    for (const std::string &path : {a, b, c})
      EXPECT_TRUE(FileExists(path)) << "removing keeps the file";
  }
}

// A settings file that cannot be written (here its folder is missing, as a
// read-only program folder refuses it) is not read back after OKAY: that
// undid every change, and without a file emptied the list. The changes
// hold for the session, and the user is told they are not stored.
TEST_F(ManageDatabasesTest, OkayKeepsTheChangesWhenTheSettingsFileCannotTakeThem) {
  const std::string a = MakeFile("a.mdb"), b = MakeFile("b.mdb"), c = MakeFile("c.mdb");
  for (const std::string &path : {a, b, c}) AddDBToList(path, 1);
  // The folder does not exist, so writing the settings file fails.
  IniFile = folder + "no such folder\\Tallix.ini";
  RunDialog([&](HWND dialog) {
    SetRowChecked(RemoveListOf(dialog), 0, true);
    SetRowChecked(NamesListOf(dialog), 1, false);
    Press(dialog, kManageOkay);
  });
  EXPECT_EQ(ListedPaths(), (Texts{b, c}));
  // After a is removed, b is first and its USE mark was cleared; -1 stands in when the size is
  // wrong, so DBList is never read out of range.
  EXPECT_EQ(DBList.size() == 2 ? DBList[0].Checked : -1, 0);
  EXPECT_EQ(SelectorTexts(), (Texts{"c"}));
  EXPECT_EQ(Messages(), (Texts{"The database list could not be stored in the settings file " +
                               IniFile + ". The changes hold until TALLIX is closed."}));
  EXPECT_FALSE(FileExists(IniFile));
}

TEST_F(ManageDatabasesTest, CancelAndTheCloseBoxDropChangesButAdditionsStay) {
  std::string a = MakeFile("a.mdb"), b = MakeFile("b.mdb");
  AddDBToList(a, 1);
  AddDBToList(b, 1);
  // Each NEW DB press takes the next answer, so the first run makes kept.mdb and the second kept
  // too.mdb.
  inputAnswers = {"kept", "kept too"};
  for (bool closeBox : {false, true}) {
    RunDialog([&](HWND dialog) {
      SetRowChecked(RemoveListOf(dialog), 0, true);
      SetRowChecked(NamesListOf(dialog), 1, false);
      SelectRow(NamesListOf(dialog), 0);
      Press(dialog, kManageDown);
      Press(dialog, kManageNewDB);
      if (closeBox)
        SendMessageA(dialog, WM_CLOSE, 0, 0);
      else
        Press(dialog, kManageCancel);
    });
  }
  // The removal, the cleared USE mark and the move are undone both times, while each run's new
  // database stays at the end.
  EXPECT_EQ(ListedPaths(), (Texts{a, b, folder + "kept.mdb", folder + "kept too.mdb"}));
  for (const DBEntry &entry : DBList) EXPECT_EQ(entry.Checked, 1) << entry.Name;
}

TEST_F(ManageDatabasesTest, EscapeDoesNotCloseTheDialog) {
  AddDBToList(MakeFile("a.mdb"), 1);
  bool open = false;
  RunDialog([&](HWND dialog) {
    // A dialog gets Esc as WM_COMMAND with IDCANCEL; the message is sent, so the dialog has
    // handled it before IsWindow asks.
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    open = IsWindow(dialog) != FALSE;
    Press(dialog, kManageCancel);
  });
  EXPECT_TRUE(open);
}

TEST_F(ManageDatabasesTest, AddDBAddsEveryPickedFileAndNamesTheRefusedOnes) {
  CreateDirectoryA((folder + "picks").c_str(), nullptr);
  const std::string picks = folder + "picks";
  for (const char *name : {"one.mdb", "t1.mdb", "c,d.mdb", "t3.mdb", "e,f.mdb"})
    MakeFile("picks\\" + std::string(name));
  std::string a = MakeFile("a.mdb");
  AddDBToList(a, 1);
  // Each answer is a folder and the names typed into the picker; the last one is a cancelled
  // picker.
  pickerAnswers = {
      {picks, "one.mdb"},     {picks, "\"t1.mdb\" \"c,d.mdb\" \"t3.mdb\""},
      {picks, "\"e,f.mdb\""}, {picks, "\"one.mdb\" \"gone.mdb\" \"t3.mdb\""},
      {"", "", true},
  };
  std::vector<Rows> rows;
  Texts messages;
  RunDialog([&](HWND dialog) {
    SetRowChecked(RemoveListOf(dialog), 0, true);  // ADD DB rebuilds the rows: gone after
    for (int pick = 0; pick < 5; pick++) {
      Press(dialog, kManageAddDB);
      rows.push_back(DialogRows(dialog));
    }
    messages = Messages();
    Press(dialog, kManageCancel);
  });
  const std::string one = picks + "\\one.mdb", t1 = picks + "\\t1.mdb", cd = picks + "\\c,d.mdb",
                    t3 = picks + "\\t3.mdb", ef = picks + "\\e,f.mdb";
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (Rows{{false, true, a}, {false, true, one}}));
  // Each quoted name is joined to the folder with a backslash, in the order typed, and a comma
  // inside quotes stays part of the name.
  EXPECT_EQ(rows[1], (Rows{{false, true, a},
                           {false, true, one},
                           {false, true, t1},
                           {false, true, cd},
                           {false, true, t3}}));
  Rows withEF = rows[1];
  withEF.push_back({false, true, ef});
  EXPECT_EQ(rows[2], withEF) << "one file whose name holds a comma";
  EXPECT_EQ(rows[4], withEF) << "refused files and a cancelled picker add nothing";
  EXPECT_EQ(ListedPaths(), (Texts{a, one, t1, cd, t3, ef}));
  // All refusals from one pick come in a single message, one line per file in the order typed,
  // separated by CRLF.
  EXPECT_EQ(messages,
            (Texts{"These files were not added to the database list:\r\n" + one +
                   ": already listed (same folder and name)\r\n" + picks +
                   "\\gone.mdb: not found\r\n" + t3 + ": already listed (same folder and name)"}));
  // ADD DB stores the list itself, so the additions are in the settings file even though the
  // dialog ends with CANCEL.
  EXPECT_EQ(StoredPaths(), (Texts{a, one, t1, cd, t3, ef})) << "ADD DB writes the settings at once";
}

TEST_F(ManageDatabasesTest, APickOfMoreThanTwentyFilesAddsThemAll) {
  CreateDirectoryA((folder + "many").c_str(), nullptr);
  std::string typed;
  Texts expected;
  // Names run m10 to m33, all with two digits, so sorting the listed paths puts them in creation
  // order whatever order they were added in.
  for (int i = 0; i < 24; i++) {
    std::string name = "m" + std::to_string(10 + i) + ".mdb";
    expected.push_back(MakeFile("many\\" + name));
    typed += "\"" + name + "\" ";
  }
  pickerAnswers = {{folder + "many", typed}};
  RunDialog([&](HWND dialog) {
    Press(dialog, kManageAddDB);
    Press(dialog, kManageCancel);
  });
  Texts listed = ListedPaths();
  // Sorted, so the check does not depend on the order in which the picked files are listed.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, expected);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ManageDatabasesTest, APickTooLongForThePickerAddsNoneAndSaysWhyACancelSaysNothing) {
  std::string a = MakeFile("a.mdb");
  AddDBToList(a, 1);
  PutSettingsToIni(IniFile, ShownSettingsFromMemory());
  // Files that exist, whose names together run past what the picker hands
  // over: a picker that cut the list short would add the first of them.
  CreateDirectoryA((folder + "many").c_str(), nullptr);
  std::string typed;
  // Each name counts its own length plus one separator, and names are added until the running
  // total passes kMultiSelectCapacity, so the whole pick is at least one name too long.
  for (size_t i = 0, length = 0; length <= kMultiSelectCapacity; i++) {
    std::string name = std::to_string(i) + "-" + std::string(170, 'n') + ".mdb";
    // ASSERT stops here if a file cannot be made, before the picker is ever answered.
    ASSERT_TRUE(FileExists(MakeFile("many\\" + name))) << name;
    typed += "\"" + name + "\" ";
    length += name.size() + 1;
  }
  const struct {
    const char *what;
    PickerAnswer pick;
    Texts messages;
  } cases[] = {
      {"a cancel", {"", "", true}, {}},
      {"too many files",
       {folder + "many", typed},
       {"Too many files were selected at once: their names together are longer than the "
        "500000 characters the file picker can hand over.\r\n"
        "No file was added to the database list. Select fewer files at a time."}},
  };
  // In both cases the dialog, DBList and the settings file still hold a alone; only the too-long
  // pick shows a message.
  for (const auto &c : cases) {
    pickerAnswers = {c.pick};
    Rows rows;
    RunDialog([&](HWND dialog) {
      Press(dialog, kManageAddDB);
      rows = DialogRows(dialog);
      Press(dialog, kManageCancel);
    });
    EXPECT_EQ(Messages(), c.messages) << c.what;
    EXPECT_EQ(rows, (Rows{{false, true, a}})) << c.what;
    EXPECT_EQ(ListedPaths(), (Texts{a})) << c.what;
    EXPECT_EQ(StoredPaths(), (Texts{a})) << c.what;
  }
}

TEST_F(ManageDatabasesTest, NewDBMakesANamedFileInTheProgramFolderOnly) {
  std::string a = MakeFile("a.mdb");
  AddDBToList(a, 1);
  // loose.mdb exists but is unlisted, which the last case uses to get the ADD DB hint.
  MakeFile("loose.mdb");  // in the folder, not in the list
  const std::string refused = "cannot name a new database.";
  const struct {
    std::string answer;
    std::string made;     // the new entry's path, "" when none
    std::string message;  // part of the one message box, "" when none
  } cases[] = {
      {"test", folder + "test.mdb", ""},
      {"Other.MDB", folder + "Other.MDB", ""},
      {"  spaced  ", folder + "spaced.mdb", ""},
      {"", "", ""},
      {"   ", "", ""},
      {"..\\x", "", refused},
      {"sub/x", "", refused},
      {"C:x", "", refused},
      {"a*b", "", refused},
      {"a?b", "", refused},
      {"a\"b", "", refused},
      {"a<b", "", refused},
      {"a>b", "", refused},
      {"a|b", "", refused},
      {".", "", refused},
      {"..", "", refused},
      {".mdb", "", refused},
      {"CON", "", refused},
      {"lpt1.mdb", "", refused},
      {"TEST.MDB", "",
       "The file " + folder +
           "TEST.MDB already exists and was left as it is.\r\n"
           "It is in the database list already."},
      {"loose", "",
       "The file " + folder +
           "loose.mdb already exists and was left as it is.\r\n"
           "To search it, add it with ADD DB."},
  };
  // All answers are queued up front, and each NEW DB press consumes the next one in order.
  for (const auto &c : cases) inputAnswers.push_back(c.answer);
  std::vector<Rows> rows;
  std::vector<Texts> messages;
  RunDialog([&](HWND dialog) {
    for (size_t i = 0; i < std::size(cases); i++) {
      // The message count is taken before each press, so only that press's messages are kept for
      // its case.
      size_t before = Messages().size();
      Press(dialog, kManageNewDB);
      Texts all = Messages();
      messages.push_back(Texts(all.begin() + before, all.end()));
      rows.push_back(DialogRows(dialog));
    }
    Press(dialog, kManageOkay);
  });
  Texts listed{a};
  for (size_t i = 0; i < std::size(cases); i++) {
    const auto &c = cases[i];
    // The expected list grows by one for each case that makes a file, so rows[i] is the list after
    // i + 1 presses.
    if (!c.made.empty()) listed.push_back(c.made);
    Rows expected;
    for (const std::string &path : listed) expected.push_back({false, true, path});
    EXPECT_EQ(rows[i], expected) << "'" << c.answer << "'";
    // Empty and blank answers make nothing and show nothing; refused names and existing files each
    // show exactly one message.
    if (c.message.empty()) {
      EXPECT_TRUE(messages[i].empty()) << "'" << c.answer << "'";
    } else {
      ASSERT_EQ(messages[i].size(), 1u) << "'" << c.answer << "'";
      EXPECT_NE(messages[i][0].find(c.message), std::string::npos) << messages[i][0];
    }
  }
  // Refused names leave no file behind, not even one outside the program folder.
  EXPECT_FALSE(FileExists(folder + ".mdb"));
  EXPECT_FALSE(FileExists(folder + "..\\x.mdb"));
  EXPECT_EQ(ListedPaths(), listed) << "after OKAY, with their extensions";
  for (const DBEntry &entry : DBList) EXPECT_EQ(entry.Checked, 1) << entry.Name;
  // "TEST.MDB" was refused because test.mdb was already made, so the selector holds four names,
  // "spaced" with its spaces trimmed.
  EXPECT_EQ(SelectorTexts(), (Texts{"a", "test", "Other", "spaced"}));
}

TEST_F(ManageDatabasesTest, NewDBTellsWhyNothingWasMade) {
  std::string listed = MakeFile("dup.bak");
  AddDBToList(listed, 1);
  const std::string templatePath = folder + "template.tdb";
  const struct {
    const char *what;
    std::string answer;
    std::function<HANDLE()> before;  // returns a handle to close afterwards, or null
    std::string message;
    bool systemReasonFollows;
  } cases[] = {
      {"a name listed with another extension", "dup", nullptr,
       "The database " + folder + "dup.mdb was not made: already listed (same folder and name).",
       false},
      {"a copy that fails", "locked",
       [&] {
         // Share mode 0 opens the template exclusively, so copying it to make the new database
         // fails while the handle is held.
         return CreateFileA(templatePath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                            nullptr);
       },
       "The database " + folder + "locked.mdb could not be made:\r\n", true},
  };
  for (const auto &c : cases) {
    inputAnswers = {c.answer};
    HANDLE held = c.before ? c.before() : nullptr;
    Texts messages;
    RunDialog([&](HWND dialog) {
      Press(dialog, kManageNewDB);
      messages = Messages();
      Press(dialog, kManageCancel);
    });
    // CreateFileA signals failure with INVALID_HANDLE_VALUE rather than null, so both are checked
    // before closing.
    if (held && held != INVALID_HANDLE_VALUE) CloseHandle(held);
    ASSERT_EQ(messages.size(), 1u) << c.what;
    // Only the start is compared, because the system's reason for the failed copy follows it.
    EXPECT_EQ(messages[0].substr(0, c.message.size()), c.message) << c.what;
    if (c.systemReasonFollows)
      EXPECT_GT(messages[0].size(), c.message.size()) << c.what << ": and why";
    else
      EXPECT_EQ(messages[0], c.message) << c.what;
    EXPECT_EQ(ListedPaths(), Texts{listed}) << c.what;
    EXPECT_FALSE(FileExists(folder + c.answer + ".mdb")) << c.what << ": no file is left";
  }
}

TEST_F(ManageDatabasesTest, NewDBWithoutTheTemplateSaysSoAndAsksNothing) {
  DeleteFileA((folder + "template.tdb").c_str());
  Texts messages, captions;
  RunDialog([&](HWND dialog) {
    Press(dialog, kManageNewDB);
    messages = Messages();
    captions = Captions();
    Press(dialog, kManageCancel);
  });
  EXPECT_EQ(messages, (Texts{"The file 'Template.tdb' has been deleted TALLIX cannot continue\r\n"
                             "please copy it back to application folder\r\n"
                             "You can get a new copy from the TALLIX website at:\r\n" +
                             MakeDownloadNotice()}));
  // The name prompt never opened, so a missing template stops NEW DB before it asks for a name.
  EXPECT_EQ(std::count(captions.begin(), captions.end(), "Enter New file Name"), 0);
  EXPECT_EQ(DBCount(), 0);
}

TEST_F(ManageDatabasesTest, PathsLongerThanAListCellReadBackWhole) {
  // The longest path the ANSI file functions reach (MAX_PATH less the NUL):
  // past the 254 characters a cell used to give back.
  const std::string name = "long.mdb";
  // The length is chosen so folder, subfolder, backslash and name add up to exactly 259
  // characters.
  std::string sub(259 - folder.size() - 1 - name.size(), 'd');
  ASSERT_TRUE(CreateDirectoryA((folder + sub).c_str(), nullptr));
  std::string deep = MakeFile(sub + "\\" + name);
  ASSERT_EQ(deep.size(), 259u);
  std::string a = MakeFile("a.mdb");
  AddDBToList(a, 1);
  // AddDBToList returns 1 when the entry is added.
  ASSERT_EQ(AddDBToList(deep, 1), 1);
  // A listed path of 300 characters, which no ANSI file call reaches here,
  // still moves whole.
  std::string farPath = folder + std::string(300 - folder.size() - 4, 'f') + ".mdb";
  // Pushed straight into DBList because the file does not exist, so AddDBToList is not used.
  DBList.push_back(DBEntryFromPath(farPath));
  DBList.back().Checked = 1;
  Rows moved;
  RunDialog([&](HWND dialog) {
    // Row 2 is the 300-character path; Up moves it above deep, and Down puts it back before OKAY.
    SelectRow(NamesListOf(dialog), 2);
    Press(dialog, kManageUp);
    moved = DialogRows(dialog);
    Press(dialog, kManageDown);
    Press(dialog, kManageOkay);
  });
  EXPECT_EQ(moved, (Rows{{false, true, a}, {false, true, farPath}, {false, true, deep}}));
  // After OKAY the 300-character path is gone from the list and the settings file, while deep
  // stays.
  EXPECT_EQ(ListedPaths(), (Texts{a, deep})) << "the deep file survives OKAY";
  EXPECT_EQ(StoredPaths(), (Texts{a, deep}));
}

TEST_F(ManageDatabasesTest, FirstRunAddsTheProgramFoldersDatabases) {
  for (const char *name : {"a.mdb", "B.MDB", ".hidden.mdb", "notes.txt", "a.mdb.txt"})
    MakeFile(name);
  CreateDirectoryA((folder + "dir.mdb").c_str(), nullptr);
  // Any message box is answered with OK, and the check below expects that none opened.
  WatchDialogs(PressButton(IDOK));
  ScanProgramFolder();
  StopWatchingDialogs();
  Texts listed = ListedPaths();
  std::sort(listed.begin(), listed.end());
  // B.MDB is counted despite its capital extension, while the hidden file, the two .txt files and
  // the folder named dir.mdb are left out.
  EXPECT_EQ(listed, (Texts{folder + "B.MDB", folder + "a.mdb"}));
  EXPECT_TRUE(SeenDialogs().empty());
  for (const DBEntry &entry : DBList) EXPECT_EQ(entry.Checked, 1);
}

TEST_F(ManageDatabasesTest, FirstRunWithoutDatabasesSaysWhereToGetThem) {
  for (bool listedElsewhere : {false, true}) {
    DBList.clear();
    // A database listed from anywhere, even under another extension, is enough to suppress the
    // notice.
    if (listedElsewhere) AddDBToList(MakeFile("sub.bak"), 1);
    WatchDialogs(PressButton(IDOK));
    ScanProgramFolder();
    StopWatchingDialogs();
    if (listedElsewhere) {
      EXPECT_TRUE(SeenDialogs().empty());
      continue;
    }
    ASSERT_EQ(SeenDialogs().size(), 1u);
    EXPECT_EQ(SeenDialogs()[0].caption, "TALLIX Database Explorer located no database files!");
    EXPECT_EQ(SeenDialogs()[0].text,
              "You must download the Message Database files located at \r\n" +
                  MakeDownloadNotice() +
                  "\r\nin order to use this database viewer or provide your own files.");
  }
}

TEST_F(ManageDatabasesTest, AMissingListedFileBlocksNoAddition) {
  std::string gone = MakeFile("gone.mdb"), picked = MakeFile("picked.mdb");
  AddDBToList(gone, 1);
  DeleteFileA(gone.c_str());
  pickerAnswers = {{folder.substr(0, folder.size() - 1), "picked.mdb"}};
  RunDialog([&](HWND dialog) {
    Press(dialog, kManageAddDB);
    Press(dialog, kManageCancel);
  });
  EXPECT_EQ(ListedPaths(), (Texts{gone, picked}));
  EXPECT_TRUE(Messages().empty());
}

}  // namespace

namespace {

// LVM_GETTOPINDEX gives the index of the first visible row.
int TopRow(HWND list) { return (int)SendMessageA(list, LVM_GETTOPINDEX, 0, 0); }

}  // namespace

// With more databases than the lists show, scrolling one list used to leave
// the other where it was: REMOVE marks stood beside other names.
TEST_F(ManageDatabasesTest, AMarkStaysBesideItsNameWhicheverListScrolls) {
  // Sixty rows, more than either list shows at once, so both lists can scroll.
  for (int n = 0; n < 60; n++) AddDBToList(MakeFile("db" + std::to_string(n) + ".mdb"), 1);
  struct Step {
    const char *what;
    bool onNames;  // the message goes to the names list, else to the REMOVE list
    UINT message;
    WPARAM wParam;
  } steps[] = {
      {"a page down on the names list's bar", true, WM_VSCROLL, SB_PAGEDOWN},
      {"a line down on the REMOVE list's bar", false, WM_VSCROLL, SB_LINEDOWN},
      {"End in the names list", true, WM_KEYDOWN, VK_END},
      {"the wheel over the REMOVE list", false, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA)},
      {"Home in the names list", true, WM_KEYDOWN, VK_HOME},
  };
  std::vector<std::pair<int, int>> tops;
  bool noSideways = false;
  int column = 0, room = 0;
  RunDialog([&](HWND dialog) {
    HWND names = NamesListOf(dialog), remove = RemoveListOf(dialog);
    for (const Step &step : steps) {
      // Sent rather than posted, so both lists have settled before their top rows are read.
      SendMessageA(step.onNames ? names : remove, step.message, step.wParam, 0);
      tops.push_back({TopRow(names), TopRow(remove)});
    }
    noSideways = (GetWindowLongA(remove, GWL_STYLE) & WS_HSCROLL) == 0;
    RECT client;
    GetClientRect(remove, &client);
    column = (int)SendMessageA(remove, LVM_GETCOLUMNWIDTH, 0, 0);
    room = client.right;
    Press(dialog, kManageCancel);
  });
  ASSERT_EQ(tops.size(), std::size(steps));
  for (size_t k = 0; k < tops.size(); k++) {
    SCOPED_TRACE(steps[k].what);
    // After every step both lists show the same first row, whichever one was scrolled.
    EXPECT_EQ(tops[k].first, tops[k].second);
  }
  EXPECT_GT(tops[0].first, 0) << "sixty rows do not fit";
  // End scrolls further down than the line step, and a positive wheel delta scrolls back up.
  EXPECT_GT(tops[2].first, tops[1].first);
  EXPECT_LT(tops[3].first, tops[2].first);
  EXPECT_EQ(tops[4].first, 0);
  EXPECT_TRUE(noSideways) << "the REMOVE list scrolls sideways";
  // The REMOVE column must fit the list's client width, as no sideways scroll bar is allowed.
  EXPECT_LE(column, room);
}
