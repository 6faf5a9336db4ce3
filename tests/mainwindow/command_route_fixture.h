// The fixture of the command-route tests: the main window over a program
// folder that also holds the help file, its plain pages and the updater;
// nothing reaches the shell, the desktop's browser or HTML Help, all
// record. AnswerWindow closes every window a command opens as its user
// would.
#ifndef TALLIX_TESTS_COMMAND_ROUTE_FIXTURE_H
#define TALLIX_TESTS_COMMAND_ROUTE_FIXTURE_H

#include <windows.h>

#include <string>
#include <vector>

#include "main_window_fixture.h"

// How the windows that open are answered: every one is closed the way its
// user would close it, after noting what the Add/Edit dialog was opened on.
struct Answers {
  int messageBox = IDOK;       // the button pressed in a message box that has it
  std::string pickedFile;      // typed into the file picker; "" cancels it
  std::string savedSubject;    // the Add/Edit dialog saves with it; "" cancels
  int snippetRow = -2;         // SnippetRow and SnippetRecordID while the
  int snippetRecordID = -2;    // Add/Edit dialog was open (-2: never open)
  std::string snippetSubject;  // the subject it showed
};
extern Answers answers;  // reset for every test

// Answers window by answers: for WatchDialogs and Start.
void AnswerWindow(HWND window);

// What would have gone to the desktop's browser under Wine.
extern std::vector<std::string> browserCommands;

class CommandRouteTest : public MainWindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

#endif
