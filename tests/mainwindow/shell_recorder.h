// Stands in for the shell behind ShellRun and for HtmlHelpA, so that tests
// see what would be started or shown without starting anything.
#ifndef TALLIX_TESTS_HELP_ABOUT_SHELL_RECORDER_H
#define TALLIX_TESTS_HELP_ABOUT_SHELL_RECORDER_H

#include <windows.h>

#include <string>
#include <vector>

// One hand-over to ShellExecuteExA, its fields copied.
struct ShellCall {
  DWORD size;
  ULONG mask;
  HWND owner;
  bool hasVerb;
  std::string file;
  bool hasParameters;
  std::string parameters;
  std::string directory;
  int show;
};

// One hand-over to WinExec.
struct CommandCall {
  std::string commandLine;
  UINT show;
};

// Until StopRecordingShell, ShellRun's hand-overs are recorded instead of
// run; ShellExecuteExA answers succeeds, or fails with lastError.
void RecordShell(bool succeeds = true, DWORD lastError = 0);
void StopRecordingShell();
const std::vector<ShellCall> &ShellCalls();
const std::vector<CommandCall> &CommandCalls();

// One call of the HtmlHelpA stand-in, which answers with kHelpWindow.
struct HelpCall {
  HWND caller;
  std::string file;
  UINT command;
  DWORD_PTR data;
};
const HWND kHelpWindow = (HWND)(INT_PTR)0x4242;
extern std::vector<HelpCall> HtmlHelpCalls;
HWND WINAPI RecordHtmlHelp(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);

#endif
