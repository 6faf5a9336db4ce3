// The input box, answered in-process through the dialog hook. With
// TALLIX_SCREENSHOT_DIR set, the open box is saved as input-box.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

#include "dialogs/input_box.h"
#include "support/test_support.h"
#include "toolkit/forms.h"

namespace {

// PostMessage only queues the message, so a run of posts is handled later by the box's own message
// loop, in the order queued; lParam is always zero here.
void Post(HWND window, UINT message, WPARAM wParam) { PostMessageA(window, message, wParam, 0); }
// The key goes to the edit control rather than to the dialog, so it is the field that sees Esc or
// Enter.
void PressKey(HWND dialog, WPARAM key) { Post(GetDlgItem(dialog, kInputBoxEdit), WM_KEYDOWN, key); }
// SetDlgItemText sends WM_SETTEXT at once, so the field holds the text before any message posted
// after it is handled.
void Type(HWND dialog, const std::string &text) {
  SetDlgItemTextA(dialog, kInputBoxEdit, text.c_str());
}

TEST(InputBox, AnswersByHowTheBoxIsClosed) {
  // 2047 characters is the longest answer the box hands back whole, as the last two cases show.
  const std::string full(2047, 'k');
  // 2047 'p' then 953 'q' make 3000 characters, so an answer of only 'p's shows the field stopped
  // at 2047 and no 'q' got through.
  std::string typedPastLimit = std::string(2047, 'p') + std::string(953, 'q');
  struct Case {
    const char *what;
    const char *defaultAnswer;
    std::function<void(HWND)> act;
    std::string answer;
  } cases[] = {
      {"OK", "",
       [](HWND d) {
         Type(d, "C:\\data\\new.mdb");
         Post(d, WM_COMMAND, kInputBoxOk);
       },
       "C:\\data\\new.mdb"},
      {"OK keeps the default", " 5500", [](HWND d) { Post(d, WM_COMMAND, kInputBoxOk); }, " 5500"},
      // The default is selected: typed keys replace it (they went before it).
      {"typing replaces the default", " 5500",
       [](HWND d) {
         // Each character is posted to the edit as WM_CHAR, as typed keys would be, so it lands on
         // the selected default instead of setting the text outright as Type does.
         for (char c : std::string("800")) Post(GetDlgItem(d, kInputBoxEdit), WM_CHAR, c);
         Post(d, WM_COMMAND, kInputBoxOk);
       },
       "800"},
      {"OK with an empty field", "x",
       [](HWND d) {
         Type(d, "");
         Post(d, WM_COMMAND, kInputBoxOk);
       },
       ""},
      {"CANCEL", "abc",
       [](HWND d) {
         Type(d, "typed");
         // CANCEL answers "" even though the field holds typed text.
         Post(d, WM_COMMAND, kInputBoxCancel);
       },
       ""},
      {"closed", "abc", [](HWND d) { Post(d, WM_CLOSE, 0); }, ""},
      {"Esc and IDCANCEL are ignored", "",
       [](HWND d) {
         Type(d, "still here");
         // Esc and IDCANCEL are queued before OK; if either ended the box, the answer would be ""
         // and not "still here".
         PressKey(d, VK_ESCAPE);
         Post(d, WM_COMMAND, IDCANCEL);
         Post(d, WM_COMMAND, kInputBoxOk);
       },
       "still here"},
      {"Enter presses OK", "",
       [](HWND d) {
         Type(d, "entered");
         PressKey(d, VK_RETURN);
         // WM_CLOSE answers "", so a box that Enter failed to end still closes and the case fails
         // on its answer instead of hanging.
         Post(d, WM_CLOSE, 0);  // only reached when Enter did not end the box
       },
       "entered"},
      {"2047 characters", "",
       [full](HWND d) {
         Type(d, full);
         Post(d, WM_COMMAND, kInputBoxOk);
       },
       full},
      {"the field takes no more than comes back", "",
       [typedPastLimit](HWND d) {
         // EM_REPLACESEL puts all 3000 characters in as one paste; the field's own limit keeps
         // only the first 2047.
         SendDlgItemMessageA(d, kInputBoxEdit, EM_REPLACESEL, TRUE, (LPARAM)typedPastLimit.c_str());
         Post(d, WM_COMMAND, kInputBoxOk);
       },
       typedPastLimit.substr(0, 2047)},
  };
  // Each case arms the hook, opens one box and disarms it, so every case sees exactly one dialog.
  for (const Case &c : cases) {
    WatchDialogs(c.act);
    std::string answer =
        InputBox("Change Records allowed, Minimum 500", "New Records allowed: ", c.defaultAnswer);
    StopWatchingDialogs();
    // Sizes are compared first, so a mismatch in the long cases reports two numbers rather than
    // two 2000-character strings.
    EXPECT_EQ(answer.size(), c.answer.size()) << c.what;
    EXPECT_EQ(answer, c.answer) << c.what;
    // ASSERT ends the test here, so SeenDialogs()[0] is never read when no dialog was seen.
    ASSERT_EQ(SeenDialogs().size(), 1u) << c.what;
    EXPECT_EQ(SeenDialogs()[0].caption, "Change Records allowed, Minimum 500");
  }
}

// What the open box looked like, read by a timer once it is shown.
struct BoxView {
  HWND owner;
  RECT rect;
  DWORD style;
  int focusId;
  DWORD selectionStart, selectionEnd;
  // Filled in the order of the ids in LookAtBox: CANCEL, OK, prompt, field.
  std::string texts[4];
  bool visible;
  // Left empty when no screenshot was saved, in which case nothing is printed.
  std::string screenshot;
};
// The timer callback takes no user data, so its results live in globals that the test resets
// before each run.
BoxView view;
HWND openBox;

// KillTimer comes first so the callback runs once; everything is read before the field is
// overwritten, so texts[3] still holds the default answer.
void CALLBACK LookAtBox(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  HWND box = openBox;
  view.owner = GetWindow(box, GW_OWNER);
  GetWindowRect(box, &view.rect);
  view.style = (DWORD)GetWindowLongA(box, GWL_STYLE);
  view.focusId = GetDlgCtrlID(GetFocus());
  SendDlgItemMessageA(box, kInputBoxEdit, EM_GETSEL, (WPARAM)&view.selectionStart,
                      (LPARAM)&view.selectionEnd);
  view.visible = IsWindowVisible(box);
  const int ids[] = {kInputBoxCancel, kInputBoxOk, kInputBoxPrompt, kInputBoxEdit};
  for (int i = 0; i < 4; i++) view.texts[i] = GetText(GetDlgItem(box, ids[i]));
  view.screenshot = SaveScreenshot("input-box");
  // The box is then answered with "10000" and OK, which ends it so InputBox can return.
  Type(box, "10000");
  Post(box, WM_COMMAND, kInputBoxOk);
}

TEST(InputBox, IsCentredOwnedByTheActiveWindowWithFocusInTheField) {
  HWND owner = CreateWindowExA(0, "static", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 700,
                               500, nullptr, nullptr, nullptr, nullptr);
  // The owner is made active because the box is expected to take the active window as its owner.
  SetActiveWindow(owner);
  view = {};
  WatchDialogs([](HWND box) {
    openBox = box;
    // SetTimer with no window picks a new id, which LookAtBox receives and kills; the box's own
    // loop dispatches WM_TIMER once it is running.
    SetTimer(nullptr, 0, 10, LookAtBox);
  });
  std::string answer =
      InputBox("Change Records allowed, Minimum 500", "New Records allowed: ", " 5500");
  StopWatchingDialogs();
  EXPECT_EQ(answer, "10000");
  EXPECT_EQ(view.owner, owner);
  EXPECT_TRUE(view.visible);
  EXPECT_FALSE(view.style & WS_SYSMENU);
  EXPECT_FALSE(view.style & WS_POPUP);
  EXPECT_EQ(view.focusId, kInputBoxEdit);
  EXPECT_EQ(view.texts[0], "CANCEL");
  EXPECT_EQ(view.texts[1], "OK");
  EXPECT_EQ(view.texts[2], "New Records allowed: ");
  EXPECT_EQ(view.texts[3], " 5500");
  // " 5500" has five characters, so a selection from 0 to 5 covers the whole default.
  EXPECT_EQ(view.selectionStart, 0u) << "the default answer is selected";
  EXPECT_EQ(view.selectionEnd, 5u);
  RECT area;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  int middle = (area.left + area.right) / 2;
  // Only the horizontal middle is checked, against the work area, with 2 pixels allowed for
  // rounding.
  EXPECT_NEAR((view.rect.left + view.rect.right) / 2, middle, 2) << "DS_CENTER";
  if (!view.screenshot.empty()) std::printf("Screenshot: %s\n", view.screenshot.c_str());
  DestroyWindow(owner);
}

}  // namespace
