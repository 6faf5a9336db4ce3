// The fixture of the Manage Databases tests: a scratch program folder with
// the template, its settings file, an owner window, and the dialog driven
// in-process. Every modal window the
// dialog opens is answered by the hook: the input box with the next of
// the queued names, the file picker with the next queued pick, message
// boxes with OK (their texts are kept).
#ifndef TALLIX_TESTS_MANAGE_FIXTURE_H
#define TALLIX_TESTS_MANAGE_FIXTURE_H

#include <gtest/gtest.h>
#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

// A pick in the file picker: the folder it browses to, then the text typed
// into its file name box (one name, or several in double quotes).
struct PickerAnswer {
  std::string folder;
  std::string typed;
  bool cancel = false;
};

class ManageDatabasesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes an empty file (or one with text) in the program folder, or at a
  // path below it; returns its path.
  std::string MakeFile(const std::string &name, const std::string &text = "");

  // Opens the dialog; once it is up runs script on it, which must end it
  // (Press OKAY or CANCEL).
  void RunDialog(const std::function<void(HWND dialog)> &script);

  // The texts of the message boxes seen since the last RunDialog (or
  // ForgetMessages), and the captions of every dialog window seen.
  std::vector<std::string> Messages() const;
  std::vector<std::string> Captions() const;

  // What the database selector is to offer afterwards, and DBList as paths.
  std::vector<std::string> SelectorTexts() const;
  std::vector<std::string> ListedPaths() const;

  std::string folder;  // the program folder, with a trailing backslash
  HWND owner = nullptr;

 public:                                   // read by the hook that answers the dialog's windows
  std::deque<std::string> inputAnswers;    // for the input box, in order
  std::deque<PickerAnswer> pickerAnswers;  // for the file picker, in order
};

// The dialog's controls: the names list, the remove list, a button.
HWND NamesListOf(HWND dialog);
HWND RemoveListOf(HWND dialog);
HWND ButtonOf(HWND dialog, int id);

// Clicks a button of the dialog (BM_CLICK, as a mouse click does).
void Press(HWND dialog, int id);

// One row of the dialog as the user sees it.
struct DialogRow {
  bool remove;
  bool use;
  std::string path;
  bool operator==(const DialogRow &other) const {
    return remove == other.remove && use == other.use && path == other.path;
  }
};
std::vector<DialogRow> DialogRows(HWND dialog);
void PrintTo(const DialogRow &row, std::ostream *out);

#endif
