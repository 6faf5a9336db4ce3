#include "mainwindow/help_about.h"

#include <htmlhelp.h>

#include "dialogs/message_box.h"
#include "toolkit/forms.h"
#include "toolkit/helpers.h"
#include "toolkit/program_info.h"
#include "toolkit/program_windows.h"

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

// The plain HTML page that stands for a help request under Wine: the
// folder help\ beside the help file, its first page or its contents page.
static std::string HelpPagePath(const std::string &file, int topic) {
  const size_t slash = file.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? "" : file.substr(0, slash + 1);
  return folder + "help\\" + (topic ? "index.html" : "contents.html");
}

HWND ShowHelp(const std::string &file, int topic, HWND caller) {
  const bool underWine = RunningUnderWine();
  const std::string page = HelpPagePath(file, topic);
  if (!FileExists(file) || (underWine && !FileExists(page))) {
    ShowMessageBox("Help file not found!", "", MB_OK);
    return nullptr;
  }
  if (underWine) {
    ShellRun(caller, page, "");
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
  const std::string notice = DownloadNotice.empty() ? MakeDownloadNotice() : DownloadNotice;
  const std::string text =
      std::string("  ORVO TALLIX Database Explorer Version$ ") + ProgramVersion + "\r\n" +
      "  by the TALLIX developers" + "\r\n\r\n" + "Built with:" + "\r\n" +
      "  Scintilla and Lexilla, by Neil Hodgson, in Scilexer.DLL" + "\r\n" +
      "  On Linux: TALLIX's driver, SQLite" + "\r\n" + "\r\n" + notice;
  ShowMessageBox(text.c_str(), "ORVO TALLIX Database Explorer", MB_ICONINFORMATION);
}

void CheckForUpdates(HWND owner) {
  if (FileExists("Updater1.exe")) TraceLine(" Going to Updater  1");
  ShellRun(owner, ProgramFolder() + "Updater.exe",
           std::string(ORVO_ClassName) + " " + UpdateListAddress);
}
