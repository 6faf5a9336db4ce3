/*
 * Records what ShellRun hands over instead of starting anything. RecordShell clears both logs,
 * sets the answer RecordExecute will give, and installs RecordExecute and RecordCommand through
 * SetShellRunHandOver. StopRecordingShell removes them again. RecordHtmlHelp logs each call into
 * HtmlHelpCalls, which nothing in this file clears.
 */
#include "shell_recorder.h"

#include "mainwindow/shell_run.h"

static std::vector<ShellCall> shellCalls;
static std::vector<CommandCall> commandCalls;
static bool executeSucceeds;
static DWORD executeError;

static BOOL WINAPI RecordExecute(SHELLEXECUTEINFOA *info) {
  // Null strings are stored as "", so hasVerb and hasParameters are what keep a null pointer apart
  // from an empty string.
  shellCalls.push_back({info->cbSize, info->fMask, info->hwnd, info->lpVerb != nullptr,
                        info->lpFile ? info->lpFile : "", info->lpParameters != nullptr,
                        info->lpParameters ? info->lpParameters : "",
                        info->lpDirectory ? info->lpDirectory : "", info->nShow});
  if (executeSucceeds) return TRUE;
  // The error is set before FALSE is returned, so a caller that reads GetLastError after the
  // failure sees the error the test chose.
  SetLastError(executeError);
  return FALSE;
}

static UINT WINAPI RecordCommand(LPCSTR commandLine, UINT show) {
  commandCalls.push_back({commandLine, show});
  return 33;
}

void RecordShell(bool succeeds, DWORD lastError) {
  shellCalls.clear();
  commandCalls.clear();
  executeSucceeds = succeeds;
  executeError = lastError;
  SetShellRunHandOver(RecordExecute, RecordCommand);
}

void StopRecordingShell() { SetShellRunHandOver(nullptr, nullptr); }

const std::vector<ShellCall> &ShellCalls() { return shellCalls; }
const std::vector<CommandCall> &CommandCalls() { return commandCalls; }

std::vector<HelpCall> HtmlHelpCalls;

HWND WINAPI RecordHtmlHelp(HWND caller, LPCSTR file, UINT command, DWORD_PTR data) {
  HtmlHelpCalls.push_back({caller, file ? file : "", command, data});
  return kHelpWindow;
}
