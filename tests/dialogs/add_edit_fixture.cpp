#include "add_edit_fixture.h"

#include <vector>

#include "dialogs/add_edit_snippet.h"
#include "settings/db_list.h"
#include "settings/ini_file.h"
#include "store/listing.h"
#include "store/store_window.h"
#include "support/test_support.h"
#include "toolkit/forms.h"
#include "toolkit/helpers.h"
#include "toolkit/list_rows.h"
#include "toolkit/list_view.h"

namespace {

DialogScript pendingScript;
DialogRun currentRun;

// A thread timer fires only from a message loop, and the first one to run
// is the dialog's own, after WM_INITDIALOG: the script sees the dialog as
// the user does.
void CALLBACK RunPendingScript(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);  // message boxes inside the script pump timers too
  HWND dialog = SnippetDialog;
  if (!dialog || !pendingScript) return;
  DialogScript script = std::move(pendingScript);
  pendingScript = nullptr;
  currentRun.ran = true;
  script(dialog);
  currentRun.stayedOpen = IsWindowVisible(dialog) != 0;  // EndDialog hides it
  if (currentRun.stayedOpen) SendMessageA(dialog, WM_CLOSE, 0, 0);
}

// Message boxes are answered with OK; the snippet dialog itself is left to
// the script.
void AnswerMessageBoxes(HWND window) {
  if (GetText(window) == SnippetDialogTitle) return;
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

}  // namespace

DialogRun RunDialog(int row, DialogScript script) {
  auto cell = [row](int column) { return GetCellText(StoreList, row, column); };
  SnippetRowRecord snippet;
  if (row >= 0)
    snippet = {row,
               cell(IdColumn),
               cell(AuthorColumn),
               cell(EmailColumn),
               cell(SubjectColumn),
               cell(TypeColumn),
               cell(DatabaseColumn),
               GetText(StoreCodeView)};
  pendingScript = std::move(script);
  currentRun = DialogRun();
  UINT_PTR timer = SetTimer(nullptr, 0, 1, RunPendingScript);
  AddEditSnippet(StoreWindow, snippet, "");
  KillTimer(nullptr, timer);
  pendingScript = nullptr;
  return currentRun;
}

void ForgetMessageBoxes() {
  StopWatchingDialogs();
  WatchDialogs(AnswerMessageBoxes);
}

void AddEditSnippetTest::SetUp() {
  StoreTest::SetUp();
  if (HasFatalFailure()) return;
  ForgetMessageBoxes();
  savedIniFile = IniFile;
  IniFile = folder + "tallix.ini";
}

void AddEditSnippetTest::TearDown() {
  IniFile = savedIniFile;
  StoreTest::TearDown();
}

void AddEditSnippetTest::List(int index) {
  CurrentDBIndex = index;
  std::vector<ListRow> rows;
  ASSERT_EQ(ListDB(GetDBPathNameFromID(index), &rows), 1);
  ClearRows(StoreList);
  InsertListRows(StoreList, 0, rows);
}

int AddEditSnippetTest::RowOf(int ID) {
  for (int row = 0; row < ListRowCount(); row++)
    if (NumberFromText(ListCellText(row, 0)) == ID) return row;
  return -1;
}
