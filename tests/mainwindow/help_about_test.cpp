// Help requests (HTML Help on Windows, the plain pages handed to the
// desktop's browser under Wine), the search for the HTML Help module, the
// About box and the updater. Nothing is started: ShellRun, the browser
// hand-over and the module loader hand over to recorders.
#include <gtest/gtest.h>
#include <windows.h>
#include <htmlhelp.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "mainwindow/desktop_browser.h"
#include "mainwindow/help_about.h"
#include "shell_recorder.h"
#include "support/test_support.h"
#include "toolkit/forms.h"
#include "toolkit/program_info.h"

namespace {

const HMODULE kFakeModule = (HMODULE)(INT_PTR)0x7000;
const char kRegistrationKey[] = "CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32";
const char kRegisteredPath[] = "C:\\registered\\hhctrl.ocx";

// What the stand-ins for LoadLibraryA and GetProcAddress saw (HtmlHelpA's
// calls: HtmlHelpCalls).
std::vector<std::string> loads;
std::map<std::string, HMODULE> loadAnswers;
std::vector<std::string> entrySearches;
bool entryFound = true;

HMODULE WINAPI FakeLoad(LPCSTR path) {
  loads.push_back(path);
  auto answer = loadAnswers.find(path);
  return answer == loadAnswers.end() ? nullptr : answer->second;
}

FARPROC WINAPI FakeFind(HMODULE module, LPCSTR name) {
  entrySearches.push_back(name);
  return module == kFakeModule && entryFound ? (FARPROC)(void *)RecordHtmlHelp : nullptr;
}

// The HTML Help registration: path, or none at all when path is null.
void SetRegistration(const char *path, DWORD type = REG_SZ) {
  RegDeleteKeyA(HKEY_CLASSES_ROOT, kRegistrationKey);
  if (!path) return;
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CLASSES_ROOT, kRegistrationKey, 0, nullptr, 0,
                                           KEY_WRITE, nullptr, &key, nullptr));
  RegSetValueExA(key, "", 0, type, (const BYTE *)path, (DWORD)std::strlen(path) + 1);
  RegCloseKey(key);
}

std::string Expanded(const char *text) {
  char expanded[MAX_PATH] = "";
  ExpandEnvironmentStringsA(text, expanded, sizeof expanded);
  return expanded;
}

bool WriteTextFile(const std::string &path, const std::string &text) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  ::WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr);
  CloseHandle(file);
  return written == text.size();
}

// The command lines handed to the desktop's browser, and its answer.
std::vector<std::string> browserCommands;
long browserAnswer = 0;

long RecordBrowser(const std::string &commandLine) {
  browserCommands.push_back(commandLine);
  return browserAnswer;
}

std::string SystemFolder() {
  char system[MAX_PATH] = "";
  GetSystemDirectoryA(system, sizeof system);
  return system;
}

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

// A program folder with the help file and its plain pages, the registration
// pointing at kRegisteredPath, and the module loader answering nothing.
class HelpAboutTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = MakeScratchFolder();
    ASSERT_FALSE(folder.empty());
    helpFile = folder + "TALLIX.chm";
    ASSERT_TRUE(WriteTextFile(helpFile, "ITSF"));
    ASSERT_TRUE(CreateDirectoryA((folder + "help").c_str(), nullptr));
    ASSERT_TRUE(WriteTextFile(folder + "help\\index.html", "<html></html>"));
    ASSERT_TRUE(WriteTextFile(folder + "help\\contents.html", "<html></html>"));
    SetProgramFolder(folder);
    SetRegistration(kRegisteredPath);
    loads.clear();
    loadAnswers.clear();
    entrySearches.clear();
    entryFound = true;
    HtmlHelpCalls.clear();
    ForgetHtmlHelp();
    SetHtmlHelpLoader(FakeLoad, FakeFind);
    RecordShell();
    browserCommands.clear();
    browserAnswer = 0;
    SetDesktopBrowserRunner(RecordBrowser);
  }

  void TearDown() override {
    StopWatchingDialogs();
    StopRecordingShell();
    SetDesktopBrowserRunner(nullptr);
    SetHtmlHelpLoader(nullptr, nullptr);
    ForgetHtmlHelp();
    SetRunningUnderWine(-1);
    SetProgramFolder("");
    RemoveScratchFolder(folder);
  }

  std::string folder;
  std::string helpFile;
};

// F1 asks for the table of contents (flag 0), the Help menu for the first
// page (flag 1).
struct HelpRequest {
  const char *name;
  int topic;
  UINT htmlHelpCommand;
  const char *page;
} const kRequests[] = {
    {"F1", 0, HH_DISPLAY_TOC, "help\\contents.html"},
    {"Help menu", 1, HH_DISPLAY_TOPIC, "help\\index.html"},
};

TEST_F(HelpAboutTest, HelpFileIsBesideTheProgram) {
  EXPECT_EQ(folder + "TALLIX.chm", HelpFilePath());
}

// Under Wine the page goes to Wine's bridge to the desktop's browser with
// its full path; the shell, which knows no program for .html in a new
// prefix, is not asked.
TEST_F(HelpAboutTest, UnderWineThePageGoesToTheDesktopsBrowser) {
  SetRunningUnderWine(1);
  for (const HelpRequest &request : kRequests) {
    SCOPED_TRACE(request.name);
    browserCommands.clear();
    WatchDialogs(PressButton(IDOK));
    EXPECT_EQ(nullptr, ShowHelp(HelpFilePath(), request.topic, nullptr));
    StopWatchingDialogs();
    EXPECT_TRUE(SeenDialogs().empty());
    const std::vector<std::string> expected = {"\"" + SystemFolder() + "\\winebrowser.exe\" \"" +
                                               folder + request.page + "\""};
    EXPECT_EQ(expected, browserCommands);
  }
  EXPECT_TRUE(ShellCalls().empty());
  EXPECT_TRUE(loads.empty()) << "HTML Help is not loaded under Wine";
}

// No browser took the page (winebrowser found none, or did not start): one
// message names the folder that holds the pages.
TEST_F(HelpAboutTest, UnderWineWithoutABrowserTheMessageNamesThePagesFolder) {
  SetRunningUnderWine(1);
  for (long answer : {1L, -1L}) {
    SCOPED_TRACE(answer);
    browserAnswer = answer;
    WatchDialogs(PressButton(IDOK));
    EXPECT_EQ(nullptr, ShowHelp(HelpFilePath(), 1, nullptr));
    StopWatchingDialogs();
    ASSERT_EQ(1u, SeenDialogs().size());
    const std::vector<std::string> lines = Lines(SeenDialogs()[0].text);
    ASSERT_EQ(3u, lines.size()) << SeenDialogs()[0].text;
    EXPECT_EQ("No web browser could be started to show the help. Its pages are in the folder",
              lines[0]);
    EXPECT_EQ(folder + "help\\", lines[1]);
    EXPECT_NE(std::string::npos, lines[2].find("xdg-open")) << lines[2];
  }
  EXPECT_TRUE(ShellCalls().empty());
}

TEST_F(HelpAboutTest, OnWindowsHtmlHelpShowsTheFile) {
  SetRunningUnderWine(0);
  loadAnswers[kRegisteredPath] = kFakeModule;
  HWND caller = (HWND)(INT_PTR)0x99;
  for (const HelpRequest &request : kRequests) {
    SCOPED_TRACE(request.name);
    HtmlHelpCalls.clear();
    EXPECT_EQ(kHelpWindow, ShowHelp(HelpFilePath(), request.topic, caller));
    ASSERT_EQ(1u, HtmlHelpCalls.size());
    EXPECT_EQ(caller, HtmlHelpCalls[0].caller);
    EXPECT_EQ(helpFile, HtmlHelpCalls[0].file);
    EXPECT_EQ(request.htmlHelpCommand, HtmlHelpCalls[0].command);
    EXPECT_EQ(0u, HtmlHelpCalls[0].data);
  }
  EXPECT_TRUE(ShellCalls().empty());
  EXPECT_EQ(1u, loads.size()) << "the module is loaded once";
  EXPECT_EQ(1u, entrySearches.size()) << "the entry is found once";
}

// Without the help file, or under Wine without the page asked for, a
// request says so and neither loads HTML Help nor starts anything.
TEST_F(HelpAboutTest, MissingHelpSaysSoAndLoadsNothing) {
  loadAnswers[kRegisteredPath] = kFakeModule;
  loadAnswers["hhctrl.ocx"] = kFakeModule;
  struct Case {
    const char *name;
    int underWine;
    int topic;
    const char *removed;
  } cases[] = {
      {"Windows, F1, no help file", 0, 0, "TALLIX.chm"},
      {"Windows, Help menu, no help file", 0, 1, "TALLIX.chm"},
      {"Wine, F1, no help file", 1, 0, "TALLIX.chm"},
      {"Wine, Help menu, no help file", 1, 1, "TALLIX.chm"},
      {"Wine, F1, no contents page", 1, 0, "help\\contents.html"},
      {"Wine, Help menu, no first page", 1, 1, "help\\index.html"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetRunningUnderWine(c.underWine);
    ASSERT_TRUE(DeleteFileA((folder + c.removed).c_str()));
    WatchDialogs(PressButton(IDOK));
    EXPECT_EQ(nullptr, ShowHelp(HelpFilePath(), c.topic, nullptr));
    StopWatchingDialogs();
    ASSERT_EQ(1u, SeenDialogs().size());
    EXPECT_EQ("Help file not found!", SeenDialogs()[0].text);
    EXPECT_EQ("", SeenDialogs()[0].caption);
    ASSERT_TRUE(WriteTextFile(folder + c.removed, "ITSF"));
  }
  EXPECT_TRUE(loads.empty());
  EXPECT_TRUE(HtmlHelpCalls.empty());
  EXPECT_TRUE(ShellCalls().empty());
}

// The registered module first, then "hhctrl.ocx" by name; once both have
// failed, no later request tries again.
TEST_F(HelpAboutTest, HtmlHelpModuleFromRegistrationThenByName) {
  SetRunningUnderWine(0);
  const std::string systemPath = Expanded("%SystemRoot%\\system32\\hhctrl.ocx");
  ASSERT_EQ(std::string::npos, systemPath.find('%')) << systemPath;
  struct Case {
    const char *name;
    const char *registration;  // null: no registration at all
    DWORD type;
    const char *answering;  // the one path that loads, null for none
    std::vector<std::string> loadsExpected;
  } cases[] = {
      {"registered module loads", kRegisteredPath, REG_SZ, kRegisteredPath, {kRegisteredPath}},
      {"registered module fails",
       kRegisteredPath,
       REG_SZ,
       "hhctrl.ocx",
       {kRegisteredPath, "hhctrl.ocx"}},
      {"no registration", nullptr, REG_SZ, "hhctrl.ocx", {"hhctrl.ocx"}},
      {"registration with a variable",
       "%SystemRoot%\\system32\\hhctrl.ocx",
       REG_EXPAND_SZ,
       systemPath.c_str(),
       {systemPath}},
      {"nothing loads", kRegisteredPath, REG_SZ, nullptr, {kRegisteredPath, "hhctrl.ocx"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetRegistration(c.registration, c.type);
    ForgetHtmlHelp();
    loads.clear();
    loadAnswers.clear();
    HtmlHelpCalls.clear();
    if (c.answering) loadAnswers[c.answering] = kFakeModule;
    const HWND expected = c.answering ? kHelpWindow : nullptr;
    EXPECT_EQ(expected, ShowHelp(HelpFilePath(), 1, nullptr));
    EXPECT_EQ(c.loadsExpected, loads);
    EXPECT_EQ(expected, ShowHelp(HelpFilePath(), 0, nullptr));
    EXPECT_EQ(c.loadsExpected, loads) << "no second search";
    EXPECT_EQ(c.answering ? 2u : 0u, HtmlHelpCalls.size());
  }
}

// A module without the entry: the request does nothing and says nothing;
// the next request looks for the entry again, not for the module.
TEST_F(HelpAboutTest, MissingEntryIsLookedForAgainNextTime) {
  SetRunningUnderWine(0);
  loadAnswers[kRegisteredPath] = kFakeModule;
  entryFound = false;
  WatchDialogs(PressButton(IDOK));
  EXPECT_EQ(nullptr, ShowHelp(HelpFilePath(), 1, nullptr));
  EXPECT_EQ(nullptr, ShowHelp(HelpFilePath(), 1, nullptr));
  entryFound = true;
  EXPECT_EQ(kHelpWindow, ShowHelp(HelpFilePath(), 1, nullptr));
  StopWatchingDialogs();
  EXPECT_TRUE(SeenDialogs().empty());
  EXPECT_EQ(1u, loads.size());
  EXPECT_EQ(3u, entrySearches.size());
  EXPECT_EQ(1u, HtmlHelpCalls.size());
}

// Leaves a picture of the box for people (TALLIX_SCREENSHOT_DIR), then OK.
void CALLBACK PictureThenOk(HWND dialog, UINT, UINT_PTR timer, DWORD) {
  KillTimer(dialog, timer);
  SaveScreenshot("about_box");
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

TEST_F(HelpAboutTest, AboutBoxLineByLine) {
  WatchDialogs([](HWND dialog) { SetTimer(dialog, 1, 100, PictureThenOk); });
  ShowAboutBox();
  StopWatchingDialogs();
  ASSERT_EQ(1u, SeenDialogs().size());
  EXPECT_EQ("ORVO TALLIX Database Explorer", SeenDialogs()[0].caption);
  const std::vector<std::string> expected = {
      "  ORVO TALLIX Database Explorer Version$ 1.07",
      "  by the TALLIX developers",
      "",
      "Built with:",
      "  Scintilla and Lexilla, by Neil Hodgson, in Scilexer.DLL",
      "  On Linux: TALLIX's driver, SQLite",
      "",
      "http://tallix.example.org/tallix_downloads.html ",
      "Problems, suggestions, appreciation etc. support@tallix.example.org",
  };
  EXPECT_EQ(expected, Lines(SeenDialogs()[0].text));
}

TEST_F(HelpAboutTest, UpdaterGetsTheClassNameAndTheUpdateList) {
  std::strcpy(ORVO_ClassName, "TALLIX");
  ASSERT_TRUE(WriteTextFile(folder + "Updater.exe", "MZ"));
  HWND owner = (HWND)(INT_PTR)0x77;
  WatchDialogs(PressButton(IDOK));
  CheckForUpdates(owner);
  StopWatchingDialogs();
  EXPECT_TRUE(SeenDialogs().empty());
  ASSERT_EQ(1u, ShellCalls().size());
  const ShellCall &call = ShellCalls()[0];
  EXPECT_EQ(owner, call.owner);
  EXPECT_EQ(folder + "Updater.exe", call.file);
  EXPECT_EQ("TALLIX http://tallix.example.org/Downloads/Updates.dat", call.parameters);
}

// The zips carry no updater: the program says so itself, with where new
// versions are found, and hands nothing to the shell (whose answer was
// "Error - File not found.").
TEST_F(HelpAboutTest, WithoutTheUpdaterTheDownloadPageIsNamed) {
  WatchDialogs(PressButton(IDOK));
  CheckForUpdates((HWND)(INT_PTR)0x77);
  StopWatchingDialogs();
  EXPECT_TRUE(ShellCalls().empty());
  ASSERT_EQ(1u, SeenDialogs().size());
  EXPECT_EQ("", SeenDialogs()[0].caption);
  const std::vector<std::string> expected = {
      "The updater (Updater.exe) is not in the program folder, so TALLIX cannot check for updates "
      "itself.",
      "Program folder: " + folder,
      "",
      "New versions of TALLIX are found on the download page:",
      DownloadPageAddress,
  };
  EXPECT_EQ(expected, Lines(SeenDialogs()[0].text));
}

}  // namespace
