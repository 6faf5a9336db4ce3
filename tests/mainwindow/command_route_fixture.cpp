/*
 * Sets up the command-route tests: a main window over a folder that holds a help file, plain help
 * pages and an updater, with the shell, the desktop's browser and HTML Help redirected to
 * recorders. SetUp writes those files, resets answers and browserCommands, and installs the
 * recorders. TearDown undoes each hookup before the base teardown runs. AnswerWindow closes each
 * opened window by its caption, reading answers. For the Add/Edit dialog it defers through a
 * zero-delay timer to AnswerSnippetDialog, which records what the dialog was opened on and then
 * saves or cancels.
 */
#include "command_route_fixture.h"

#include "dialogs/add_edit_snippet.h"
#include "dialogs/manage_databases.h"
#include "mainwindow/desktop_browser.h"
#include "mainwindow/help_about.h"
#include "shell_recorder.h"
#include "toolkit/forms.h"
#include "toolkit/program_info.h"

namespace {

// Stand-ins for LoadLibraryA and GetProcAddress that lead to the recorder.
const HMODULE kHelpModule = (HMODULE)(INT_PTR)0x7000;
HMODULE WINAPI LoadAnyModule(LPCSTR) { return kHelpModule; }
// Only a lookup of "HtmlHelpA" on the module LoadAnyModule hands out resolves, to RecordHtmlHelp;
// any other lookup gets null.
FARPROC WINAPI FindHtmlHelpEntry(HMODULE module, LPCSTR name) {
  return module == kHelpModule && std::string(name) == "HtmlHelpA" ? (FARPROC)(void *)RecordHtmlHelp
                                                                   : nullptr;
}

// Runs inside the dialog's own message loop, and the timer is killed first so the dialog is
// answered once. An empty savedSubject cancels; otherwise the subject is typed in, an empty body
// is filled so there is code to save, and the save-and-exit button is pressed.
void CALLBACK AnswerSnippetDialog(HWND dialog, UINT, UINT_PTR timer, DWORD) {
  KillTimer(dialog, timer);
  answers.snippetRow = SnippetRow;
  answers.snippetRecordID = SnippetRecordID;
  answers.snippetSubject = GetText(GetDlgItem(dialog, kSnippetSubject));
  int button = kSnippetCancel;
  if (!answers.savedSubject.empty()) {
    SetText(GetDlgItem(dialog, kSnippetSubject), answers.savedSubject.c_str());
    if (GetText(GetDlgItem(dialog, kSnippetBody)).empty())
      SetText(GetDlgItem(dialog, kSnippetBody), "Print 0");
    button = kSnippetSaveExit;
  }
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               (LPARAM)GetDlgItem(dialog, button));
}

bool WriteTextFile(const std::string &path, const std::string &text) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr);
  CloseHandle(file);
  // A short write, for example 3 of 13 bytes, counts as failure.
  return written == text.size();
}

long RecordBrowser(const std::string &commandLine) {
  browserCommands.push_back(commandLine);
  return 0;
}

}  // namespace

Answers answers;
std::vector<std::string> browserCommands;

void AnswerWindow(HWND window) {
  const std::string caption = GetText(window);
  if (caption == "Manage Databases") {
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(kManageCancel, BN_CLICKED),
                 (LPARAM)GetDlgItem(window, kManageCancel));
  } else if (caption == SnippetDialogTitle) {
    // Activated while it is being placed, before it knows its row: read
    // from its own loop.
    SetTimer(window, 1, 0, AnswerSnippetDialog);
  } else if (caption == "Select data files to search" && !answers.pickedFile.empty()) {
    // The explorer-style picker names its file box cmb13, the older one edt1.
    if (!SetDlgItemTextA(window, 0x047c /* cmb13 */, answers.pickedFile.c_str()))
      SetDlgItemTextA(window, 0x0480 /* edt1 */, answers.pickedFile.c_str());
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  } else if (caption == "Select data files to search" || caption == "Font") {
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  } else {  // a message box: OK when it has no such button
    // If the box has no button with that id, GetDlgItem returns null and OK is pressed instead;
    // for example, IDNO asked of an OK-only box.
    const int button = GetDlgItem(window, answers.messageBox) ? answers.messageBox : IDOK;
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  }
}

void CommandRouteTest::SetUp() {
  MainWindowTest::SetUp();
  // Stops here so no files are written once the base setup has already failed.
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WriteTextFile(folder + "TALLIX.chm", "ITSF"));
  ASSERT_TRUE(CreateDirectoryA((folder + "help").c_str(), nullptr));
  ASSERT_TRUE(WriteTextFile(folder + "help\\index.html", "<html></html>"));
  ASSERT_TRUE(WriteTextFile(folder + "help\\contents.html", "<html></html>"));
  ASSERT_TRUE(WriteTextFile(folder + "Updater.exe", "MZ"));
  answers = Answers();
  browserCommands.clear();
  SetDesktopBrowserRunner(RecordBrowser);
  HtmlHelpCalls.clear();
  RecordShell();
  ForgetHtmlHelp();
  SetHtmlHelpLoader(LoadAnyModule, FindHtmlHelpEntry);
}

// Each redirect is removed before MainWindowTest::TearDown, so no later test inherits the
// recorders.
void CommandRouteTest::TearDown() {
  StopRecordingShell();
  SetDesktopBrowserRunner(nullptr);
  SetHtmlHelpLoader(nullptr, nullptr);
  ForgetHtmlHelp();
  SetRunningUnderWine(-1);
  MainWindowTest::TearDown();
}
