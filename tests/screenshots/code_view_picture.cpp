// The configured code view: syntax colours, highlighted search words and the
// caret line, in a stand-in main window of 820 x 420 at the screen's corner.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "codeview/code_view.h"
#include "codeview/code_view_windows.h"
#include "codeview/scintilla_interface.h"
#include "pictures.h"
#include "settings/settings_file.h"

namespace {

const char kShownSnippet[] =
    "' Opens a window and greets the user\xB4s name (\xB4 shows as itself)\r\n"
    "#include \"orvo.inc\"\r\n"
    "$Optimizer Off\r\n"
    "\r\n"
    "Declare Function GetTickCount Lib \"kernel32\" () As Long\r\n"
    "\r\n"
    "Sub Main()\r\n"
    "  Dim Window$, Count As Integer\r\n"
    "  Window$ = \"Hello from the main WINDOW\"\r\n"
    "  For Count = 1 To 10 Step 2\r\n"
    "    If Count > 5 Then Print Window$; &H1F\r\n"
    "  Next\r\n"
    "  Orvo_Form(0, 0, 300, 200, \"Window\")   ' window of the form\r\n"
    "  Print \"unfinished string\r\n"
    "End Sub\r\n";

// The settings the view reads are put back afterwards, for the pictures
// that follow.
class CodeViewPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadEditingComponent()) << "Scilexer.DLL cannot be loaded";
    keptSettings = IniSettings;
  }
  void TearDown() override {
    if (window) DestroyWindow(window);
    IniSettings = keptSettings;
  }

  HWND window = nullptr;
  IniSettingsRecord keptSettings = {};
};

TEST_F(CodeViewPicture, SyntaxColoursAndSearchWords) {
  window = CreateStandInMainWindow(820, 420);
  ASSERT_NE(window, nullptr);
  RECT client;
  GetClientRect(window, &client);
  HWND view = CreateView(window, client.right, client.bottom);
  IniSettings.syntax = 1;
  IniSettings.wrap = 0;
  IniSettings.hilite = 1;
  IniSettings.zoom = 0;
  ConfigureCodeView(view, "window count ");
  SetWindowTextA(view, kShownSnippet);
  SendMessageA(view, SCI_GOTOLINE, 8, 0);  // the caret line shows its colour
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(view);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const RECT area = {0, 0, 820, 420};
  TakePicture("code-view", &area);
}

}  // namespace
