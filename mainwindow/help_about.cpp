#include "mainwindow/help_about.h"

#include <htmlhelp.h>

#include "mainwindow/desktop_browser.h"
#include "mainwindow/program_windows.h"
#include "toolkit/forms.h"
#include "toolkit/helpers.h"
#include "toolkit/message_box.h"
#include "toolkit/program_info.h"

// HtmlHelpA's signature: caller window, file, command, data.
using HtmlHelpEntry = HWND(WINAPI *)(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);

// The HTML Help module, loaded on the first help request and kept until
// the process ends; after one failed search for it no load is tried again.
static HMODULE HtmlHelpModule;
static int HtmlHelpLoadFailures;
static HtmlHelpEntry HtmlHelpFunction;

static HelpModuleLoader LoadHelpModule = LoadLibraryA;
static HelpEntryFinder FindHelpEntry = GetProcAddress;

void SetHtmlHelpLoader(HelpModuleLoader load, HelpEntryFinder find) {
  LoadHelpModule = load ? load : LoadLibraryA;
  FindHelpEntry = find ? find : GetProcAddress;
}

void ForgetHtmlHelp() {
  HtmlHelpModule = nullptr;
  HtmlHelpLoadFailures = 0;
  HtmlHelpFunction = nullptr;
}

std::string HelpFilePath() { return ProgramFolder() + "TALLIX.chm"; }

// The folder of plain HTML pages that stands for the help file under Wine:
// help\ beside the help file, as a full path.
static std::string HelpPageFolder(const std::string &file) {
  const size_t slash = file.find_last_of("\\/");
  const std::string folder =
      (slash == std::string::npos ? "" : file.substr(0, slash + 1)) + "help\\";
  char full[MAX_PATH + 1] = "";
  const DWORD length = GetFullPathNameA(folder.c_str(), sizeof full, full, nullptr);
  return length > 0 && length < sizeof full ? full : folder;
}

// Where the pages are, for a desktop on which no browser took them.
static std::string NoBrowserText(const std::string &folder) {
  return "No web browser could be started to show the help. Its pages are in the folder\r\n" +
         folder +
         "\r\nOpen index.html there with a web browser. The program hands the pages to the "
         "Linux desktop through Wine's winebrowser, which needs xdg-open (package xdg-utils) "
         "and a web browser.";
}

HWND ShowHelp(const std::string &file, int topic, HWND caller) {
  const bool underWine = RunningUnderWine();
  const std::string folder = HelpPageFolder(file);
  const std::string page = folder + (topic ? "index.html" : "contents.html");
  if (!FileExists(file) || (underWine && !FileExists(page))) {
    ShowPlainMessage("Help file not found!");
    return nullptr;
  }
  if (underWine) {
    if (!OpenInDesktopBrowser(page)) ShowPlainMessage(NoBrowserText(folder));
    return nullptr;
  }
  return CallHtmlHelp(caller, file.c_str(), topic ? HH_DISPLAY_TOPIC : HH_DISPLAY_TOC, 0);
}

HWND CallHtmlHelp(HWND caller, const char *file, UINT command, DWORD_PTR data) {
  if (!HtmlHelpModule && !HtmlHelpLoadFailures) {
    HtmlHelpModule = FindHtmlHelpModule();
    if (!HtmlHelpModule) HtmlHelpLoadFailures = 1;
  }
  if (!HtmlHelpFunction) {
    if (!HtmlHelpLoadFailures)
      HtmlHelpFunction = (HtmlHelpEntry)(void *)FindHelpEntry(HtmlHelpModule, "HtmlHelpA");
    if (!HtmlHelpFunction) return nullptr;
  }
  return HtmlHelpFunction(caller, file, command, data);
}

HMODULE FindHtmlHelpModule() {
  HMODULE module = nullptr;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT,
                    "CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32", 0, KEY_READ,
                    &key) == ERROR_SUCCESS) {
    // One byte more than the value may hold, so the path always ends in NUL.
    char path[261] = "";
    DWORD size = sizeof path - 1;
    DWORD type = 0;
    if (RegQueryValueExA(key, "", nullptr, &type, (BYTE *)path, &size) == ERROR_SUCCESS &&
        path[0]) {
      char expanded[261] = "";
      if (type == REG_SZ)
        module = LoadHelpModule(path);
      else if (type == REG_EXPAND_SZ &&
               ExpandEnvironmentStringsA(path, expanded, sizeof expanded) - 1 < sizeof expanded)
        module = LoadHelpModule(expanded);
    }
    RegCloseKey(key);
  }
  if (!module) module = LoadHelpModule("hhctrl.ocx");
  return module;
}

void ShowAboutBox() {
  const std::string notice = MakeDownloadNotice();
  const std::string text = std::string("  ORVO TALLIX Database Explorer Version$ ") +
                           ProgramVersion + "\r\n" + "  by the TALLIX developers" + "\r\n\r\n" +
                           "Built with:" + "\r\n" +
                           "  Scintilla and Lexilla, by Neil Hodgson, in Scilexer.DLL" + "\r\n" +
                           "  On Linux: TALLIX's driver, SQLite" + "\r\n" + "\r\n" + notice;
  ShowMessageBox(text.c_str(), "ORVO TALLIX Database Explorer", MB_ICONINFORMATION);
}

void CheckForUpdates(HWND owner) {
  if (FileExists("Updater1.exe")) TraceLine(" Going to Updater  1");
  const std::string updater = ProgramFolder() + "Updater.exe";
  // The zips carry no updater; the shell's "File not found" would not say
  // where new versions are.
  if (!FileExists(updater)) {
    const std::string text =
        "The updater (Updater.exe) is not in the program folder, so TALLIX cannot check for "
        "updates itself.\r\nProgram folder: " +
        ProgramFolder() + "\r\n\r\nNew versions of TALLIX are found on the download page:\r\n" +
        DownloadPageAddress;
    ShowPlainMessage(text);
    return;
  }
  ShellRun(owner, updater, std::string(ORVO_ClassName) + " " + UpdateListAddress);
}
