// ShellRun: what it hands the shell, and when it offers Open With.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "mainwindow/shell_run.h"
#include "shell_recorder.h"
#include "support/test_support.h"

namespace {

// Reads the temp path that ShellRun is expected to hand over as the working directory. If the call
// fails, the empty initializer leaves the result as "".
std::string TempFolder() {
  char temp[MAX_PATH + 1] = "";
  GetTempPathA(sizeof temp, temp);
  return temp;
}

class ShellRunTest : public testing::Test {
 protected:
  // Runs even when an ASSERT ends a test early, so the recording hand-overs never stay installed
  // for later tests.
  void TearDown() override { StopRecordingShell(); }
};

TEST_F(ShellRunTest, HandsFileParametersOwnerAndTempFolderToTheShell) {
  struct Case {
    const char *file;
    const char *parameters;
  } cases[] = {
      {"C:\\snips\\notes.txt", ""},
      {"http://www.example.org/page", ""},
      {"mailto:ann@example.org", ""},
      {"C:\\Tools\\Updater.exe", "TALLIX http://tallix.example.org/Downloads/Updates.dat"},
  };
  HWND owner = (HWND)(INT_PTR)0x1234;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    // Called again for each case; it clears both logs, so each case sees only its own single
    // ShellRun call.
    RecordShell();
    ShellRun(owner, c.file, c.parameters);
    ASSERT_EQ(1u, ShellCalls().size());
    const ShellCall &call = ShellCalls()[0];
    EXPECT_EQ(sizeof(SHELLEXECUTEINFOA), call.size);
    EXPECT_EQ(0u, call.mask);
    EXPECT_EQ(owner, call.owner);
    EXPECT_FALSE(call.hasVerb) << "the default verb";
    EXPECT_EQ(c.file, call.file);
    // Only an empty parameter string is handed over as a null pointer; the Updater case is the one
    // with hasParameters true.
    EXPECT_EQ(c.parameters[0] != '\0', call.hasParameters) << "no parameters when empty";
    EXPECT_EQ(c.parameters, call.parameters);
    EXPECT_EQ(TempFolder(), call.directory);
    EXPECT_EQ(SW_SHOW, call.show);
    EXPECT_TRUE(CommandCalls().empty());
  }
}

// Open With is offered only for a file that has no associated program, with
// the file quoted; a name that cannot be quoted safely is not offered.
TEST_F(ShellRunTest, OffersOpenWithOnlyForAnUnassociatedFileQuoted) {
  struct Case {
    const char *file;
    bool succeeds;
    DWORD error;
    const char *expectedCommand;  // nullptr: WinExec is not called
  } cases[] = {
      {"C:\\My Snips\\a.bas", false, ERROR_NO_ASSOCIATION,
       "rundll32.exe shell32.dll,OpenAs_RunDLLA \"C:\\My Snips\\a.bas\""},
      {"C:\\x.zz & calc.exe", false, ERROR_NO_ASSOCIATION,
       "rundll32.exe shell32.dll,OpenAs_RunDLLA \"C:\\x.zz & calc.exe\""},
      {"C:\\a\" calc.exe \"b", false, ERROR_NO_ASSOCIATION, nullptr},
      {"C:\\a.bas\r\ncalc.exe", false, ERROR_NO_ASSOCIATION, nullptr},
      {"C:\\missing.bas", false, ERROR_FILE_NOT_FOUND, nullptr},
      {"C:\\a.bas", false, ERROR_ACCESS_DENIED, nullptr},
      {"C:\\a.bas", true, 0, nullptr},
  };
  // Only ERROR_NO_ASSOCIATION on a name that can be quoted leads to WinExec. A "&" inside the
  // quotes passes through unchanged, while an embedded quote or CR/LF gets no command at all.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    RecordShell(c.succeeds, c.error);
    ShellRun(nullptr, c.file, "");
    // EXPECT rather than ASSERT: the shell is tried exactly once in every case, whether it then
    // succeeds, fails, or leads to Open With.
    EXPECT_EQ(1u, ShellCalls().size());
    if (!c.expectedCommand) {
      EXPECT_TRUE(CommandCalls().empty());
      continue;
    }
    ASSERT_EQ(1u, CommandCalls().size());
    EXPECT_EQ(c.expectedCommand, CommandCalls()[0].commandLine);
    EXPECT_EQ((UINT)SW_SHOWNORMAL, CommandCalls()[0].show);
  }
}

}  // namespace
