/*
 * Drives the Manage Databases dialog inside the test process. SetUp points the program at a
 * scratch folder that holds the template and a settings file, and makes an owner window. RunDialog
 * stores the test's script, installs Answer as the dialog watcher and calls ManageDatabases, then
 * checks that the dialog appeared and is gone. Answer tells windows apart by caption: the main
 * dialog gets the script from a zero-delay timer, the input box and file picker each take the next
 * queued answer, and any other window with a 0xFFFF child is closed with OK. The file-scope
 * globals carry the fixture, the script and the picker's state between these callbacks, so only
 * one fixture can be live at a time.
 */
#include "manage_fixture.h"

#include <commctrl.h>
#include <dlgs.h>

#include <fstream>
#include <ostream>

#include "data/result_grid.h"
#include "dialogs/input_box.h"
#include "dialogs/manage_databases.h"
#include "settings/db_list.h"
#include "settings/ini_file.h"
#include "support/test_support.h"
#include "toolkit/list_view.h"
#include "toolkit/program_info.h"

namespace {

// Set in SetUp and nulled in TearDown; Answer and AnswerPicker reach the queued answers through
// it.
ManageDatabasesTest *current;
std::function<void(HWND)> pendingScript;
HWND manageDialog;
HWND openPicker;
std::string pendingPick;

std::string WindowText(HWND window) {
  char text[4096] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// Runs from the timer Answer sets, so the script starts from the dialog's message loop rather than
// inside the watcher callback. The script is moved out and the global cleared before the call, so
// a later firing finds nothing to run.
void CALLBACK RunScript(HWND, UINT, UINT_PTR timer, DWORD) {
  // A timer with no window repeats until killed, so it is killed first to make each callback run
  // once.
  KillTimer(nullptr, timer);
  auto script = std::move(pendingScript);
  pendingScript = nullptr;
  if (script) script(manageDialog);
}

// The picker has browsed to the folder: the names go in next.
void CALLBACK TypePick(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  // Tries the combo name box first; SetDlgItemTextA fails when the picker has no control of that
  // id, and the plain edit box is used instead.
  if (!SetDlgItemTextA(openPicker, cmb13, pendingPick.c_str()))
    SetDlgItemTextA(openPicker, edt1, pendingPick.c_str());
  // This second OK confirms the names inside the browsed folder and closes the picker.
  PostMessageA(openPicker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Answers each picker with the next queued answer, in order. An unexpected picker is recorded as a
// test failure and cancelled so that the dialog can go on.
void AnswerPicker(HWND picker) {
  if (current->pickerAnswers.empty()) {
    ADD_FAILURE() << "a file picker nobody expected";
    PostMessageA(picker, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return;
  }
  PickerAnswer pick = current->pickerAnswers.front();
  current->pickerAnswers.pop_front();
  if (pick.cancel) {
    PostMessageA(picker, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return;
  }
  // A folder typed into the name box and confirmed is browsed into; the
  // timer's message comes after the posted OK.
  openPicker = picker;
  // Kept for TypePick, which runs later from the timer.
  pendingPick = pick.typed;
  if (!SetDlgItemTextA(picker, cmb13, pick.folder.c_str()))
    SetDlgItemTextA(picker, edt1, pick.folder.c_str());
  PostMessageA(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  SetTimer(nullptr, 0, 0, TypePick);
}

void Answer(HWND window) {
  std::string caption = WindowText(window);
  if (caption == "Manage Databases") {
    // Kept so that RunScript can hand the dialog to the script and RunDialog can check it both
    // opened and closed.
    manageDialog = window;
    SetTimer(nullptr, 0, 0, RunScript);
  } else if (caption == "Enter New file Name") {
    std::string name;
    if (current->inputAnswers.empty())
      ADD_FAILURE() << "an input box nobody expected";
    else
      name = current->inputAnswers.front(), current->inputAnswers.pop_front();
    // With an empty queue the box is still confirmed, with an empty name, after the failure is
    // recorded.
    SetDlgItemTextA(window, kInputBoxEdit, name.c_str());
    PostMessageA(window, WM_COMMAND, kInputBoxOk, 0);
  } else if (caption == "Select data files to search") {
    AnswerPicker(window);
  } else if (GetDlgItem(window, 0xFFFF)) {  // a message box
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }
}

}  // namespace

// A failed ASSERT here skips the test body, but TearDown still runs and cleans up what was made.
void ManageDatabasesTest::SetUp() {
  current = this;
  folder = MakeScratchFolder();
  ASSERT_FALSE(folder.empty());
  SetProgramFolder(folder);
  ASSERT_TRUE(CopyTemplateDatabase(folder + "template.tdb"))
      << "no template.tdb in " << BuiltProgramFolder();
  IniFile = folder + "Tallix.ini";
  DBList.clear();
  // A visible owner is made active so that the dialog and the boxes it opens have a window to
  // belong to.
  owner = CreateWindowExA(0, "static", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 600, 400,
                          nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  SetActiveWindow(owner);
}

void ManageDatabasesTest::TearDown() {
  // The watcher goes first so nothing is answered during cleanup. Leftover answers mean the dialog
  // opened fewer input boxes or pickers than the test queued.
  StopWatchingDialogs();
  EXPECT_TRUE(inputAnswers.empty()) << "input box answers left over";
  EXPECT_TRUE(pickerAnswers.empty()) << "picker answers left over";
  DestroyWindow(owner);
  DBList.clear();
  IniFile.clear();
  FreeResultGrid();
  SetProgramFolder("");
  RemoveScratchFolder(folder);
  current = nullptr;
}

std::string ManageDatabasesTest::MakeFile(const std::string &name, const std::string &text) {
  std::string path = folder + name;
  // Binary mode writes the text byte for byte, with no newline translation.
  std::ofstream out(path, std::ios::binary);
  out << text;
  return path;
}

void ManageDatabasesTest::RunDialog(const std::function<void(HWND dialog)> &script) {
  // Stored before watching starts, because Answer can fire as soon as the dialog window appears.
  pendingScript = script;
  // Cleared so that the check after the call reflects only this run.
  manageDialog = nullptr;
  StopWatchingDialogs();
  WatchDialogs(Answer);
  ManageDatabases(owner, ShownSettingsFromMemory());
  EXPECT_NE(manageDialog, nullptr) << "the dialog never showed";
  EXPECT_FALSE(IsWindow(manageDialog)) << "the dialog is still open";
}

std::vector<std::string> ManageDatabasesTest::Messages() const {
  std::vector<std::string> texts;
  // Keeps every seen window except the three kinds the hook answers itself, which leaves the
  // message boxes.
  for (const SeenDialog &seen : SeenDialogs())
    if (seen.caption != "Manage Databases" && seen.caption != "Enter New file Name" &&
        seen.caption != "Select data files to search")
      texts.push_back(seen.text);
  return texts;
}

std::vector<std::string> ManageDatabasesTest::Captions() const {
  std::vector<std::string> captions;
  for (const SeenDialog &seen : SeenDialogs()) captions.push_back(seen.caption);
  return captions;
}

std::vector<std::string> ManageDatabasesTest::SelectorTexts() const { return DBSelectorNames(); }

std::vector<std::string> ManageDatabasesTest::ListedPaths() const {
  std::vector<std::string> paths;
  for (const DBEntry &entry : DBList) paths.push_back(DBEntryPath(entry));
  return paths;
}

HWND NamesListOf(HWND dialog) { return GetDlgItem(dialog, kManageNamesList); }

static HWND ChildOf(HWND dialog, const char *className, int id) {
  // Walks the dialog's direct children of one class and returns the first one with the id, or null
  // when none matches.
  for (HWND child = FindWindowExA(dialog, nullptr, className, nullptr); child;
       child = FindWindowExA(dialog, child, className, nullptr))
    if (GetDlgCtrlID(child) == id) return child;
  return nullptr;
}

HWND RemoveListOf(HWND dialog) { return ChildOf(dialog, WC_LISTVIEWA, kManageRemoveList); }

HWND ButtonOf(HWND dialog, int id) { return ChildOf(dialog, "Button", id); }

void Press(HWND dialog, int id) {
  HWND button = ButtonOf(dialog, id);
  ASSERT_NE(button, nullptr) << id;
  SendMessageA(button, BM_CLICK, 0, 0);
}

std::vector<DialogRow> DialogRows(HWND dialog) {
  // Pairs the two lists row by row: the remove check, the use check, and the path from column 1 of
  // the names list. If the row counts differ, this is reported and the names list's count is used.
  HWND names = NamesListOf(dialog), remove = RemoveListOf(dialog);
  std::vector<DialogRow> rows;
  EXPECT_EQ(GetRowCount(names), GetRowCount(remove)) << "the two lists run side by side";
  for (int i = 0; i < GetRowCount(names); i++)
    rows.push_back({GetRowChecked(remove, i), GetRowChecked(names, i), GetCellText(names, i, 1)});
  return rows;
}

void PrintTo(const DialogRow &row, std::ostream *out) {
  *out << "{remove " << row.remove << ", use " << row.use << ", " << row.path << "}";
}
