/*
 * Builds the main-window test fixture and the helpers its tests share. SetUp points the program at
 * a scratch folder that holds a copy of the template database, deletes the settings file and
 * resets the program's globals; the form class is registered only once per process. A test writes
 * a settings file, calls Start to run FormLoad with every modal window answered, and then drives
 * the window with posted mouse and keyboard messages that PumpMessages delivers. TearDown destroys
 * the window, nulls its handles, frees the result grid and puts back the program's grid allocator
 * and EndProgram, so the next test starts from the program's own functions.
 */
#include "main_window_fixture.h"

#include <commctrl.h>

#include <fstream>

#include "data/result_grid.h"
#include "dialogs/input_box.h"
#include "mainwindow/commands.h"
#include "mainwindow/main_window.h"
#include "mainwindow/menus.h"
#include "mainwindow/program_windows.h"
#include "mainwindow/startup.h"
#include "settings/db_list.h"
#include "settings/ini_file.h"
#include "settings/settings_file.h"
#include "store/listing.h"
#include "store/store_fixture.h"
#include "support/test_support.h"
#include "toolkit/anchors.h"
#include "toolkit/forms.h"
#include "toolkit/list_view.h"
#include "toolkit/program_info.h"

// The program's allocator of grid cells, put back after every test.
static void *(*const programGridAllocator)(size_t, size_t) = AllocateGridCells;
// The limit RefuseGridsAbove sets is kept here because the allocator it installs is a lambda
// without captures, so that it can be stored as a plain function pointer.
static int gridRowsAllowed;

// How the program ends at once, put back after every test that stood in
// for it.
static void (*const programEndProgram)(UINT) = EndProgram;

void RefuseGridsAbove(int rowLimit) {
  gridRowsAllowed = rowLimit;
  AllocateGridCells = [](size_t count, size_t size) -> void * {
    // The size argument is not checked, only the cell count against rowLimit + 1 rows of
    // MaxFieldCount cells. With rowLimit 10, a request for 11 rows' worth of cells passes and 12
    // rows' worth is refused. Any negative limit refuses every request.
    if (gridRowsAllowed < 0 || count > (size_t)(gridRowsAllowed + 1) * MaxFieldCount)
      return nullptr;
    return programGridAllocator(count, size);
  };
}

// Nulls every global handle, so that TearDown's hMainForm check and the helpers never reach a
// window that is already destroyed.
static void ForgetMainWindow() {
  HWND *handles[] = {
      &hMainForm,      &hSplitter,       &hResultsList,    &hCodeView,         &hRebar,
      &hDatabaseCombo, &hSearchBox,      &hMatchModeCombo, &hSearchFieldCombo, &hInLabel,
      &hFindButton,    &hPreviousButton, &hNextButton,     &hToolbar,          &hStatusBar};
  for (HWND *handle : handles) *handle = nullptr;
}

void MainWindowTest::SetUp() {
  folder = MakeScratchFolder();
  ASSERT_FALSE(folder.empty());
  SetProgramFolder(folder);
  // The template and help the program folder would hold.
  ASSERT_TRUE(CopyTemplateDatabase(folder + "template.tdb"));
  BuildIniFile();
  // The settings file is deleted, so a test that writes none starts without settings.
  DeleteFileA(IniFile.c_str());
  IniSettings = IniSettingsRecord{0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, "", 0, 0, ""};
  DBList.clear();
  SearchResultsShown = 0;
  ListReady = 1;
  CurrentCell = {0, 0};
  HiliteWords.clear();
  // The class is registered on the first SetUp only. If that registration failed, the ASSERT below
  // fails in every later test too.
  static bool registered;
  if (!registered) {
    SetScaleMode("pixels");
    registered = RegisterFormClass("TALLIX", MainWndProc) != 0;
  }
  // The class name is copied on every test because other code writes to ORVO_ClassName.
  lstrcpyA(ORVO_ClassName, "TALLIX");
  ASSERT_TRUE(registered);
}

void MainWindowTest::TearDown() {
  StopWatchingDialogs();
  // The window is detached from the anchor code before it is destroyed.
  if (hMainForm) {
    RemoveAnchorParent(hMainForm);
    DestroyWindow(hMainForm);
  }
  ForgetMainWindow();
  // Delivers the messages that destruction posted before the grid is freed and the folder removed.
  PumpMessages();
  FreeResultGrid();
  AllocateGridCells = programGridAllocator;
  EndProgram = programEndProgram;
  DeleteFileA(IniFile.c_str());
  DBList.clear();
  SetProgramFolder("");
  RemoveScratchFolder(folder);
}

std::string MainWindowTest::NewDatabase(const std::string &name, int count) {
  std::string path = folder + name + ".mdb";
  // EXPECT rather than ASSERT: the helper returns a value, and a failed copy still returns the
  // path.
  EXPECT_TRUE(CopyTemplateDatabase(path));
  // Snippet k gets subject name + " k" and body "Print k", so NewDatabase("alpha", 2) holds "alpha
  // 1" / "Print 1" and "alpha 2" / "Print 2".
  for (int k = 1; k <= count; k++)
    InsertStoredSnippet(path, name + " " + std::to_string(k), "Print " + std::to_string(k));
  return path;
}

void MainWindowTest::WriteSettings(const std::string &text) {
  HANDLE file = CreateFileA(IniFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // The ASSERT returns only from this helper, so the caller goes on. A short write is not checked.
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr);
  CloseHandle(file);
}

void MainWindowTest::WriteSettingsFor(const std::vector<std::string> &paths) {
  std::string text =
      "[SCREEN]\r\nmaximized=0\r\nleft=100\r\ntop=50\r\nright=700\r\nbottom=500\r\n"
      "[DATABASE]\r\n";
  // Each path k adds DB#<k>name and DB#<k>checked=1. For two paths the keys are DB#0name,
  // DB#0checked, DB#1name and DB#1checked.
  for (size_t k = 0; k < paths.size(); k++)
    text += "DB#" + std::to_string(k) + "name=" + paths[k] + "\r\nDB#" + std::to_string(k) +
            "checked=1\r\n";
  WriteSettings(text);
}

void MainWindowTest::Start(std::function<void(HWND)> answer) {
  // The watcher is set before FormLoad, because FormLoad itself may show modal windows.
  WatchDialogs(answer ? answer : CancelEverything());
  FormLoad();
  PumpMessages();
}

void MainWindowTest::CloseMainWindow() {
  SendMessageA(hMainForm, WM_CLOSE, 0, 0);
  // WM_CLOSE is sent, so the window is gone when SendMessage returns. The handles are then
  // forgotten so that TearDown does not destroy it a second time.
  ForgetMainWindow();
  PumpMessages();
  // WM_DESTROY posted WM_QUIT; the tests' own pumping must not stop on it.
  MSG quit;
  PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

RECT PlacedRect(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  HWND parent = GetParent(window);
  if (parent && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD))
    MapWindowPoints(nullptr, parent, (POINT *)&rect, 2);
  return rect;
}

std::string StatusText() {
  char text[4096] = "";
  // Reads part 0 of the status bar into a 4096-byte buffer.
  SendMessageA(hStatusBar, SB_GETTEXTA, 0, (LPARAM)text);
  return text;
}

std::string ClassOf(HWND window) {
  char name[128] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::function<void(HWND)> CancelEverything() {
  return [](HWND dialog) {
    // The input box takes no Esc: its own CANCEL button is pressed.
    bool inputBox = GetDlgItem(dialog, kInputBoxEdit) && GetDlgItem(dialog, kInputBoxCancel);
    int id = inputBox ? kInputBoxCancel : IDCANCEL;
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  };
}

std::function<void(HWND)> AnswerInputBox(const std::string &text) {
  return [text](HWND dialog) {
    HWND edit = GetDlgItem(dialog, kInputBoxEdit);
    // Only a window with both the edit control and the OK button gets the text. Message boxes and
    // every other window get IDCANCEL.
    if (edit && GetDlgItem(dialog, kInputBoxOk)) {
      SetWindowTextA(edit, text.c_str());
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kInputBoxOk, BN_CLICKED), 0);
    } else {
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
  };
}

void TypeText(HWND window, const std::string &text) {
  // An lParam of 1 is a repeat count of one. The char is cast to unsigned char so that bytes above
  // 127 are not sign-extended.
  for (char c : text) SendMessageA(window, WM_CHAR, (unsigned char)c, 1);
  PumpMessages();
}

void ClickCell(int row, int column, bool right) {
  RECT cell = {};
  // For LVM_GETSUBITEMRECT the sub-item index goes in top and the LVIR flag in left. The list
  // overwrites both with the result.
  cell.top = column;
  cell.left = LVIR_BOUNDS;
  SendMessageA(hResultsList, LVM_GETSUBITEMRECT, row, (LPARAM)&cell);
  LPARAM at = MAKELPARAM(cell.left + 5, (cell.top + cell.bottom) / 2);
  // For column 0, LVIR_BOUNDS gives the whole row, so x is fixed at 10 instead. For other columns,
  // a cell whose left edge is at 120 gets its click at x = 125.
  if (column == 0) at = MAKELPARAM(10, (cell.top + cell.bottom) / 2);
  // The button messages are posted, not sent, so PumpMessages delivers down and up in order
  // through the list's normal message path.
  PostMessageA(hResultsList, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN,
               right ? MK_RBUTTON : MK_LBUTTON, at);
  PostMessageA(hResultsList, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
  PumpMessages();
}

void ClickToolbarButton(int id) {
  RECT button = {};
  SendMessageA(hToolbar, TB_GETRECT, id, (LPARAM)&button);
  LPARAM at = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  // The click lands at the centre of the button's rectangle, looked up by command id.
  PostMessageA(hToolbar, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(hToolbar, WM_LBUTTONUP, 0, at);
  PumpMessages();
}

// The context menu's choice, stepped by a timer that the menu's own loop
// runs: one key per tick, each handled before the next tick comes.
static struct {
  // The command id of the item to choose.
  int item;
  // Set once a popup has been seen, so a menu that never opened can be told apart from one that
  // closed.
  bool menuSeen;
  // Keys sent so far. Once it passes 30 the menu is ended unchosen.
  int keys;
} menuChoice;

// The popup menu window of this thread that is showing, if any.
static HWND ShownPopupMenu() {
  // "#32768" is the window class of popup menus. The search goes on from the previous match until
  // it finds a visible one that belongs to this thread.
  for (HWND menu = nullptr; (menu = FindWindowExA(nullptr, menu, "#32768", nullptr));)
    if (IsWindowVisible(menu) && GetWindowThreadProcessId(menu, nullptr) == GetCurrentThreadId())
      return menu;
  return nullptr;
}

static void CALLBACK StepThroughMenu(HWND, UINT, UINT_PTR, DWORD) {
  HWND menu = ShownPopupMenu();
  // Ticks before the menu appears do nothing and are not counted.
  if (!menu) return;
  menuChoice.menuSeen = true;
  // Far more keys than the menu has items: the item cannot be chosen.
  if (++menuChoice.keys > 30) {
    EndMenu();
    return;
  }
  // MF_HILITE shows whether the wanted item is highlighted. If it is, Enter chooses it; if not,
  // Down moves on.
  bool on = (GetMenuState(ListContextMenu, menuChoice.item, MF_BYCOMMAND) & MF_HILITE) != 0;
  PostMessageA(menu, WM_KEYDOWN, on ? VK_RETURN : VK_DOWN, 0);
}

// Chooses item of the menu that open() shows.
static bool ChooseFromMenu(int item, const std::function<void()> &open) {
  menuChoice = {item, false, 0};
  // A thread timer with no window fires in any message loop on this thread, including the menu's
  // own modal loop that runs inside open().
  UINT_PTR timer = SetTimer(nullptr, 0, 10, StepThroughMenu);
  open();
  KillTimer(nullptr, timer);
  // Success requires a menu to have been seen, no more than 30 keys, and no popup still showing. A
  // menu ended by the 30-key guard gives false.
  return menuChoice.menuSeen && menuChoice.keys <= 30 && !ShownPopupMenu();
}

bool ChooseFromContextMenu(int row, int column, int item) {
  return ChooseFromMenu(item, [row, column] { ClickCell(row, column, true); });
}

bool ChooseFromContextMenu(int item) {
  return ChooseFromMenu(item, [] {
    // A position of (-1, -1) in WM_CONTEXTMENU is the convention for a menu opened from the
    // keyboard.
    SendMessageA(hMainForm, WM_CONTEXTMENU, (WPARAM)hResultsList, MAKELPARAM(-1, -1));
    PumpMessages();
  });
}

std::string DescribeSeen() {
  std::string all;
  for (const SeenDialog &dialog : SeenDialogs())
    all += "[" + dialog.caption + "] " + dialog.text + "\n";
  return all;
}

std::vector<std::string> Subjects() {
  std::vector<std::string> subjects;
  for (int r = 0; r < GetRowCount(hResultsList); r++)
    subjects.push_back(GetCellText(hResultsList, r, SubjectColumn));
  return subjects;
}
