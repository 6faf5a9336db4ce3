// The fixture of the main-window tests: the program's real main window built
// by FormLoad over a scratch program folder, with the settings file the test
// writes, its databases made from the template, and modal windows answered.
#ifndef TALLIX_TESTS_MAIN_WINDOW_FIXTURE_H
#define TALLIX_TESTS_MAIN_WINDOW_FIXTURE_H

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A database folder + name + ".mdb" made from the template, holding count
  // snippets with subjects name + " 1" to name + " count" (IDs 1 to count).
  std::string NewDatabase(const std::string &name, int count);

  // Writes the settings file (IniFile) with exactly these lines.
  void WriteSettings(const std::string &text);

  // A settings file listing the given databases, all checked, and nothing
  // else but the placement 100, 50, 700 x 500.
  void WriteSettingsFor(const std::vector<std::string> &paths);

  // Runs FormLoad with every modal window answered by answer (default:
  // cancelled), then lets the windows paint.
  void Start(std::function<void(HWND)> answer = nullptr);

  // Closes the main window as the close box does (the settings are written).
  void CloseMainWindow();

  std::string folder;
};

// Reads the outer rectangle of a window in its parent's client coordinates
// (screen coordinates for a top-level window).
RECT PlacedRect(HWND window);

// The status bar's text, a window's class name.
std::string StatusText();
std::string ClassOf(HWND window);

// Answers every modal window with Cancel; message boxes then close too.
std::function<void(HWND)> CancelEverything();

// Answers an input box with text and OK; other windows with Cancel.
std::function<void(HWND)> AnswerInputBox(const std::string &text);

// Every dialog seen since WatchDialogs, caption and text, for failure output.
std::string DescribeSeen();

// Types text into window as keystrokes would arrive (WM_CHAR; "\r" is Enter).
void TypeText(HWND window, const std::string &text);

// A click of the mouse just inside a cell's left edge, halfway down, as the
// results list receives it; a right-click opens the context menu, which the
// caller must have arranged to close.
void ClickCell(int row, int column, bool right);

// The subjects the results list shows, top to bottom.
std::vector<std::string> Subjects();

// A click of the mouse on the toolbar button with command id, as the
// toolbar receives it.
void ClickToolbarButton(int id);

// Right-clicks the cell and chooses item of the context menu that opens
// with the keyboard, as a user would (Down until item is highlighted,
// then Enter). False when no menu opened or the item could not be chosen
// (the menu is then closed unchosen).
bool ChooseFromContextMenu(int row, int column, int item);

// The same with the menu opened by the context-menu key (WM_CONTEXTMENU
// from the list, no click): the list's selection stays as it is.
bool ChooseFromContextMenu(int item);

// Until the test ends, a result grid of more than rowLimit rows cannot be
// allocated, as when the memory is not there; a negative limit refuses
// every grid.
void RefuseGridsAbove(int rowLimit);

#endif
