// Help, the About box and the check for updates, and ShellRun, through which
// files, addresses and the updater are started.
#ifndef TALLIX_MAINWINDOW_HELP_ABOUT_H
#define TALLIX_MAINWINDOW_HELP_ABOUT_H

#include <windows.h>

#include <string>

#include "mainwindow/shell_run.h"

// The program folder + "TALLIX.chm".
std::string HelpFilePath();

// Shows the help file: at its default topic when topic is non-zero, else its
// table of contents. A missing file says "Help file not found!" and returns
// 0. Under Wine, whose HTML Help draws no pages, the same pages, shipped as
// HTML in the folder help\ beside the file (index.html the first page,
// contents.html the table of contents), open in the Linux desktop's browser
// (OpenInDesktopBrowser, with the page's full path); where no browser takes
// the page, one message names the folder that holds the pages. The result
// is then 0 too, and a missing page is a missing help file.
HWND ShowHelp(const std::string &file, int topic, HWND caller);

// Forwards to HtmlHelpA, loading the module on first use; 0 when it cannot.
HWND CallHtmlHelp(HWND caller, const char *file, UINT command, DWORD_PTR data);

// The HTML Help module from its registry entry, else "hhctrl.ocx"; null
// when both fail.
HMODULE FindHtmlHelpModule();

// The About box, owned by the active window.
void ShowAboutBox();

// Starts Updater.exe from the program folder with "TALLIX" and the
// update-list address. Without it there, says so, with the download page
// where new versions are found, and starts nothing.
void CheckForUpdates(HWND owner);

// Test seams for the HTML Help module: load stands for LoadLibraryA, find
// for GetProcAddress; a null pointer puts the system's routine back.
// ForgetHtmlHelp drops the loaded module, entry and recorded failure (the
// module stays loaded), so that the next request starts afresh.
using HelpModuleLoader = HMODULE(WINAPI *)(LPCSTR path);
using HelpEntryFinder = FARPROC(WINAPI *)(HMODULE module, LPCSTR name);
void SetHtmlHelpLoader(HelpModuleLoader load, HelpEntryFinder find);
void ForgetHtmlHelp();

#endif
