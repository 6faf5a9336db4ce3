// The main window listing and searching a database, and every kind of
// message box it shows, each over the window as Wine places it.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

#include "dialogs/input_box.h"
#include "mainwindow/command_route_fixture.h"
#include "mainwindow/commands.h"
#include "mainwindow/desktop_browser.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_fixture.h"
#include "pictures.h"
#include "store/store_fixture.h"
#include "support/test_support.h"
#include "toolkit/forms.h"
#include "toolkit/list_view.h"
#include "toolkit/program_info.h"
#include "mainwindow/program_windows.h"

namespace {

// The fixture's scene and cleanup are used unchanged; only the pictures are added.
class MainWindowPicture : public MainWindowTest {};

TEST_F(MainWindowPicture, ListingAndSearchingTheSample) {
  std::string db = NewDatabase("snippets", 12);
  InsertStoredSnippet(db, "Running total of a list",
                      "' Adds up the numbers\nDim total\nFor i = 1 To 10\n  total = total + i\n"
                      "Next\nPrint total");
  // The settings name both databases and are written before Start, so the started window has both.
  WriteSettingsFor({db, NewDatabase("more", 3)});
  Start();
  TakePicture("main-window-listing");
  SendMessageA(hMatchModeCombo, CB_SETCURSEL, 1, 0);  // Find any words
  SetText(hSearchBox, "total,list");
  // The click is sent as the button itself would send it, with BN_CLICKED and the button's handle,
  // so the second picture shows the search result.
  SendMessageA(hMainForm, WM_COMMAND, MAKEWPARAM(IDC_FIND_BUTTON, BN_CLICKED), (LPARAM)hFindButton);
  TakePicture("main-window-search");
}

// Each box is pictured from its own modal loop, then closed with whichever
// of its buttons says no.
std::string shotName;
int shotsTaken;
// Runs once per box from the box's own modal loop: the timer is killed first so it does not fire
// again. Names run name, name-2, name-3: on the first call shotsTaken++ yields 0 and no suffix; on
// the second it yields 1, shotsTaken is then 2, giving "-2".
void CALLBACK PictureThenClose(HWND dialog, UINT, UINT_PTR timer, DWORD) {
  KillTimer(dialog, timer);
  TakePicture(shotName + (shotsTaken++ ? "-" + std::to_string(shotsTaken) : ""));
  // Each id is posted rather than sent, so it reaches the box after this callback returns and its
  // modal loop picks it up.
  for (int id : {IDNO, IDOK, IDCANCEL, kInputBoxCancel})
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

class MessageBoxPicture : public CommandRouteTest {};

TEST_F(MessageBoxPicture, EveryKindTheMainWindowShows) {
  std::string a = NewDatabase("alpha", 3);
  InsertStoredSnippet(a, "print twice", "Print \"number\"\n' prints twice\nScore = Score + 1");
  std::string gone = NewDatabase("gone", 0);
  WriteSettingsFor({a, gone});
  Start(AnswerWindow);
  // Both files are deleted only after Start, so the start itself saw them present.
  ASSERT_TRUE(DeleteFileA(gone.c_str()));
  ASSERT_TRUE(DeleteFileA((folder + "Updater.exe").c_str()));
  SetRunningUnderWine(1);
  // The browser runner is replaced by one that returns 1 for any address, and is reset to nullptr
  // at the end of the test.
  SetDesktopBrowserRunner([](const std::string &) { return 1L; });
  StopWatchingDialogs();
  // Each watched dialog gets a 300 ms timer, so it has time to open and paint before
  // PictureThenClose takes its picture.
  WatchDialogs([](HWND dialog) { SetTimer(dialog, 1, 300, PictureThenClose); });
  const struct {
    const char *name;
    std::function<void()> act;
  } boxes[] = {
      {"message-delete-confirm",
       [] {
         SelectRow(hResultsList, 0);
         // Messages are pumped so the selection is processed before the delete command reads it.
         PumpMessages();
         SendMessageA(hMainForm, WM_COMMAND, IDM_DELETE_RECORD, 0);
       }},
      {"message-delete-nothing-selected",
       [] {
         LVITEMA clear = {};
         // State 0 under this mask, applied to index -1 (every item), leaves no row selected or
         // focused.
         clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
         SendMessageA(hResultsList, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&clear);
         SendMessageA(hMainForm, WM_COMMAND, IDM_DELETE_RECORD, 0);
       }},
      {"message-copied", [] { SendMessageA(hMainForm, WM_COMMAND, IDM_COPY, 0); }},
      {"message-about", [] { SendMessageA(hMainForm, WM_COMMAND, IDM_ABOUT, 0); }},
      {"message-updates", [] { SendMessageA(hMainForm, WM_COMMAND, IDM_UPDATES, 0); }},
      {"message-help-no-browser", [] { SendMessageA(hMainForm, WM_COMMAND, IDM_HELP, 0); }},
      {"message-search-not-found",
       [] {
         SetText(hSearchBox, "twice");
         SendMessageA(hMainForm, WM_COMMAND, MAKEWPARAM(IDC_FIND_BUTTON, BN_CLICKED), 0);
       }},
      {"message-search-refused",
       [] {
         // Twenty-two comma-separated words, more than the search takes.
         SetText(hSearchBox, "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v");
         SendMessageA(hMainForm, WM_COMMAND, MAKEWPARAM(IDC_FIND_BUTTON, BN_CLICKED), 0);
       }},
      {"message-record-count", [] { SendMessageA(hMainForm, WM_COMMAND, IDM_RECORD_COUNT, 0); }},
  };
  // shotsTaken is reset for each box; a command that never opens a box leaves it 0 and fails the
  // expectation, naming that box.
  for (const auto &box : boxes) {
    shotName = box.name;
    shotsTaken = 0;
    box.act();
    PumpMessages();
    EXPECT_GT(shotsTaken, 0) << "no message box for " << box.name;
  }
  SetDesktopBrowserRunner(nullptr);
}

}  // namespace
