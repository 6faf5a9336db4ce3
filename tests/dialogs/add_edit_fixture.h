// The fixture of the Add/Edit Snippet tests: the store's test window and
// scratch databases, a settings file of their own, and the dialog opened
// for real over the test window with a script run inside its modal loop.
// Message boxes are answered with OK.
#ifndef TALLIX_TESTS_ADD_EDIT_FIXTURE_H
#define TALLIX_TESTS_ADD_EDIT_FIXTURE_H

#include <windows.h>

#include <functional>
#include <string>

#include "store/store_fixture.h"

using DialogScript = std::function<void(HWND dialog)>;

// What became of one opening: whether the script ran inside the dialog, and
// whether the dialog was still open when the script returned (it is then
// closed with the close box).
struct DialogRun {
  bool ran = false;
  bool stayedOpen = false;
};

// Opens the dialog over the test window for a new snippet (row -1) or for
// a row of the results list, handed over as the main window does (the
// row's cells and the code view's text), and runs script in it.
DialogRun RunDialog(int row, DialogScript script);

// From now on message boxes are answered with OK and the snippet dialog is
// left to the script; the windows seen so far are forgotten.
void ForgetMessageBoxes();

class AddEditSnippetTest : public StoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Lists DBList entry index into the results list, as the main window does.
  void List(int index);

  // The results-list row of record ID; -1 when it is not listed.
  int RowOf(int ID);

  std::string savedIniFile;
};

#endif
