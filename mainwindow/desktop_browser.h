// Under Wine: pages handed to the Linux desktop's browser through Wine's own
// bridge, winebrowser, which asks the desktop (xdg-open, then the browsers
// Wine knows by name) to open them. Wine's shell opens an .html file only
// where the prefix has a program for it, and a new prefix has none.
#ifndef TALLIX_MAINWINDOW_DESKTOP_BROWSER_H
#define TALLIX_MAINWINDOW_DESKTOP_BROWSER_H

#include <string>

// The command line that hands page (a full Windows path) over: the system
// folder's winebrowser.exe, then the page in double quotes.
std::string DesktopBrowserCommand(const std::string &page);

// Hands page over and waits (at most a few seconds) for winebrowser's
// answer. True when a desktop program took the page; false when
// winebrowser could not start or found no program to open it with (it ends
// with a non-zero code), so the caller can say where the pages are.
bool OpenInDesktopBrowser(const std::string &page);

// Test seam: run stands for starting the command line and waiting for its
// end; it returns the exit code, or -1 when the program could not start.
// A null pointer puts the real start back.
using BrowserRunner = long (*)(const std::string &commandLine);
void SetDesktopBrowserRunner(BrowserRunner run);

#endif
