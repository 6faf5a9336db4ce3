// ShellRun: starts a file, folder or address through the shell, as a user's
// double-click would. The results list's context menu and the updater go
// through it; the help pages under Wine go to the desktop's browser instead
// (mainwindow/desktop_browser.h).
#ifndef TALLIX_MAINWINDOW_SHELL_RUN_H
#define TALLIX_MAINWINDOW_SHELL_RUN_H

#include <windows.h>
#include <shellapi.h>

#include <string>

// Starts file (a file, folder or address) with the shell's default verb and
// the given parameters ("" for none), with the user's temporary folder as
// the working folder. A file without an associated program offers Open With
// (rundll32's OpenAs_RunDLLA with the file in double quotes; a file whose
// name holds a double quote or a control character cannot be quoted safely
// and is not offered). Other failures pass silently; the program never
// waits for what it started.
void ShellRun(HWND owner, const std::string &file, const std::string &parameters);

// Test seams: where ShellRun hands over. execute stands for ShellExecuteExA
// and must set the last error when it fails; runCommand stands for WinExec.
// A null pointer puts the system's routine back.
using ShellExecutor = BOOL(WINAPI *)(SHELLEXECUTEINFOA *info);
using CommandRunner = UINT(WINAPI *)(LPCSTR commandLine, UINT show);
void SetShellRunHandOver(ShellExecutor execute, CommandRunner runCommand);

#endif
