// Dialog templates written into memory, running them with the dialog scale,
// and centring.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "dialogs/centering.h"
#include "dialogs/input_box.h"
#include "dialogs/memory_dialog.h"
#include "support/test_support.h"
#include "toolkit/forms.h"
#include "toolkit/message_box.h"

namespace {

// One value expected in a template: its offset, width in bytes and value.
struct Field {
  size_t offset;
  int width;
  unsigned value;
  const char *what;
};

// Little-endian read assembled from the highest byte down; for example, bytes 0x50 0x08 at width 2
// give 0x0850.
unsigned Read(const BYTE *bytes, size_t offset, int width) {
  unsigned value = 0;
  for (int i = width - 1; i >= 0; i--) value = (value << 8) | bytes[offset + i];
  return value;
}

void ExpectFields(const DialogTemplate &block, const Field *fields, size_t count) {
  for (size_t i = 0; i < count; i++) {
    const Field &f = fields[i];
    // ASSERT only returns from this helper. It stops on a field that lies past the written part
    // before Read can touch bytes beyond Used.
    ASSERT_LE(f.offset + f.width, block.Used) << f.what;
    EXPECT_EQ(Read(block.Bytes, f.offset, f.width), f.value) << f.what << " at " << f.offset;
  }
}

// The UTF-16 text at offset, up to its NUL.
std::string WideText(const DialogTemplate &block, size_t offset) {
  std::string text;
  // Each UTF-16 unit is cut to its low byte, which is enough for the ASCII texts these tests use;
  // reading stops at the first zero unit.
  for (unsigned c; (c = Read(block.Bytes, offset, 2)) != 0; offset += 2) text += (char)c;
  return text;
}

// Offsets follow from 2-byte text units and 4-byte item alignment. The title "T" plus its end
// fills 22 to 26, and "MS Sans Serif" (13 units plus end) runs 28 to 56. CANCEL's text and
// creation data end at 94, so OK starts at 96. OK ends at 126 and the prompt starts at 128. The
// field ends at 184, which is Used.
TEST(InputBoxTemplate, BytesAsTabled) {
  DialogTemplate block;
  ASSERT_TRUE(MakeInputBoxTemplate(&block, "T", "P", "D"));
  const unsigned child = WS_CHILD | WS_VISIBLE, button = child | WS_TABSTOP;
  // Offsets missing from the table, such as OK's extended style at 100 and each 0xFFFF class mark
  // after CANCEL's, are not checked.
  const Field fields[] = {
      {0, 4, 0x10800850, "style WS_VISIBLE|WS_BORDER|DS_CENTER|DS_SETFONT|DS_NOFAILCREATE"},
      {4, 4, 0, "extended style"},
      {8, 2, 4, "cdit"},
      {10, 2, 0, "x"},
      {12, 2, 0, "y"},
      {14, 2, 150, "cx"},
      {16, 2, 60, "cy"},
      {18, 2, 0, "menu"},
      {20, 2, 0, "class"},
      {22, 2, 'T', "title"},
      {24, 2, 0, "title end"},
      {26, 2, 0, "point size"},
      {28, 2, 'M', "typeface"},
      {54, 2, 0, "typeface end"},
      // CANCEL
      {56, 4, button | BS_PUSHBUTTON, "CANCEL style"},
      {60, 4, 0, "CANCEL ex style"},
      {64, 2, 95, "CANCEL x"},
      {66, 2, 31, "CANCEL y"},
      {68, 2, 35, "CANCEL cx"},
      {70, 2, 12, "CANCEL cy"},
      {72, 2, 101, "CANCEL id"},
      {74, 2, 0xFFFF, "CANCEL class mark"},
      {76, 2, 0x80, "CANCEL class"},
      {78, 2, 'C', "CANCEL text"},
      {90, 2, 0, "CANCEL text end"},
      {92, 2, 0, "CANCEL creation data"},
      // OK, on the next 4-byte boundary
      {96, 4, button | BS_DEFPUSHBUTTON, "OK style"},
      {104, 2, 20, "OK x"},
      {106, 2, 31, "OK y"},
      {108, 2, 35, "OK cx"},
      {110, 2, 12, "OK cy"},
      {112, 2, 104, "OK id"},
      {116, 2, 0x80, "OK class"},
      {118, 2, 'O', "OK text"},
      {122, 2, 0, "OK text end"},
      {124, 2, 0, "OK creation data"},
      // prompt
      {128, 4, child | SS_LEFT, "prompt style"},
      {136, 2, 10, "prompt x"},
      {138, 2, 5, "prompt y"},
      {140, 2, 140, "prompt cx"},
      {142, 2, 10, "prompt cy"},
      {144, 2, 102, "prompt id"},
      {148, 2, 0x82, "prompt class"},
      {150, 2, 'P', "prompt text"},
      {154, 2, 0, "prompt creation data"},
      // answer field
      {156, 4, button | WS_BORDER | ES_AUTOHSCROLL, "field style"},
      {164, 2, 10, "field x"},
      {166, 2, 15, "field y"},
      {168, 2, 130, "field cx"},
      {170, 2, 12, "field cy"},
      {172, 2, 103, "field id"},
      {176, 2, 0x81, "field class"},
      {178, 2, 'D', "field text"},
      {182, 2, 0, "field creation data"},
  };
  ExpectFields(block, fields, sizeof fields / sizeof *fields);
  EXPECT_EQ(WideText(block, 28), "MS Sans Serif");
  EXPECT_EQ(WideText(block, 78), "CANCEL");
  EXPECT_EQ(block.Used, 184u);
  EXPECT_EQ(block.Capacity, 32767u);
  // The whole block up to Capacity must be zero, not only the written part.
  for (size_t i = block.Used; i < block.Capacity; i++) ASSERT_EQ(block.Bytes[i], 0) << i;
  FreeDialogTemplate(&block);
}

TEST(InputBoxTemplate, TextsThatDoNotFitAreRefused) {
  DialogTemplate block;
  std::string big(8000, 'x');
  // 8000 characters become 16 000 bytes in UTF-16, so title and prompt together take 32 000 of the
  // 32767-byte block. A 17000-character default text alone needs 34 000 bytes and is refused,
  // leaving Memory null.
  EXPECT_TRUE(MakeInputBoxTemplate(&block, big.c_str(), big.c_str(), "")) << "2 x 16 000 bytes fit";
  FreeDialogTemplate(&block);
  std::string huge(17000, 'x');
  EXPECT_FALSE(MakeInputBoxTemplate(&block, "T", "P", huge.c_str()));
  EXPECT_EQ(block.Memory, nullptr);

  // The watcher would press OK on any box, yet none may appear: InputBox must fail before showing
  // anything and count one toolkit failure.
  WatchDialogs(PressButton(kInputBoxOk));
  int before = ToolkitFailure.Count;
  EXPECT_EQ(InputBox("T", huge.c_str(), "x"), "");
  StopWatchingDialogs();
  EXPECT_TRUE(SeenDialogs().empty()) << "no box is shown";
  EXPECT_EQ(ToolkitFailure.Count, before + 1);
}

// Header sizes: 18 bytes of style, counts and geometry, 4 for menu and class, and "Manage" with
// its end (14) make 36. A font adds 2 for the point size plus "MS Shell Dlg" and its end, 26,
// giving 64. A style of 0 becomes the default popup style, and DS_SETFONT is added only then. A
// caller's own style is written unchanged even when font bytes follow.
TEST(MemoryDialogTemplate, HeaderOnly) {
  const DWORD defaultStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  struct Case {
    DWORD style;
    int pointSize;
    DWORD writtenStyle;
    size_t used;
  } cases[] = {
      {0, 0, defaultStyle, 36},
      {0, 8, defaultStyle | DS_SETFONT, 36 + 2 + 2 * 13},
      {WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, 0, WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, 36},
      {WS_POPUP | WS_CAPTION, 9, WS_POPUP | WS_CAPTION, 36 + 2 + 2 * 13},
  };
  for (const Case &c : cases) {
    DialogTemplate block;
    ASSERT_TRUE(MakeMemoryDialogTemplate(&block, "Manage", 50, 50, 260, 230, c.style,
                                         WS_EX_WINDOWEDGE, "MS Shell Dlg", c.pointSize));
    const Field fields[] = {
        {0, 4, c.writtenStyle, "style"},
        {4, 4, WS_EX_WINDOWEDGE, "extended style"},
        {8, 2, 0, "cdit"},
        {10, 2, 50, "x"},
        {12, 2, 50, "y"},
        {14, 2, 260, "cx"},
        {16, 2, 230, "cy"},
        {18, 4, 0, "menu and class"},
    };
    ExpectFields(block, fields, sizeof fields / sizeof *fields);
    EXPECT_EQ(WideText(block, 22), "Manage");
    EXPECT_EQ(block.Used, c.used) << c.pointSize;
    if (c.pointSize) {
      EXPECT_EQ(Read(block.Bytes, 36, 2), (unsigned)c.pointSize);
      EXPECT_EQ(WideText(block, 38), "MS Shell Dlg");
    }
    // Capacity is the same in every case, unlike Used.
    EXPECT_EQ(block.Capacity, 2 * 6 + 256u);
    FreeDialogTemplate(&block);
  }
}

// Records the scale the dialog procedure saw and a control made in dialog units.
struct DialogProbe {
  float scaleX, scaleY;
  RECT units;
  RECT button;
};
// Global because ProbeProc is a plain callback with no other way to hand back what it saw; each
// round resets it.
DialogProbe probe;

// At WM_INITDIALOG it sets the dialog scale, records ScaleX and ScaleY, and maps a 4 by 8
// dialog-unit rectangle to pixels. It also makes a button through CreateButton at dialog-unit
// coordinates. The dialog ends on a later posted message, and 42 shows that the result reaches
// RunMemoryDialog's caller.
INT_PTR CALLBACK ProbeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetDialogScale(dialog, false);
    probe.scaleX = ScaleX;
    probe.scaleY = ScaleY;
    probe.units = {0, 0, 4, 8};
    MapDialogRect(dialog, &probe.units);
    HWND button = CreateButton("OK", dialog, 1, 10, 20, 50, 14, WS_CHILD | WS_VISIBLE, 0);
    GetWindowRect(button, &probe.button);
    // Converts screen coordinates to dialog client coordinates; the RECT is read as two POINTs.
    MapWindowPoints(nullptr, dialog, (POINT *)&probe.button, 2);
    PostMessageA(dialog, WM_USER, 0, 0);
  } else if (message == WM_USER) {
    EndDialog(dialog, 42);
  }
  return 0;
}

// Inside the dialog the scale must be pixels per dialog unit. For example, if 4 units map to 6
// pixels, ScaleX is 1.5 and the button's x of 10 becomes pixel 15. Once RunMemoryDialog returns,
// the scale must be back to 1 in every round.
TEST(RunMemoryDialog, ScaleIsTheDialogsUnitsWhileItRunsAndRestoredAfter) {
  SetScaleMode("pixels");
  for (int pointSize : {0, 8, 12}) {
    probe = {};
    EXPECT_EQ(
        RunMemoryDialog(ProbeProc, "Probe", nullptr, 30, 30, 260, 190, 0, 0, "Tahoma", pointSize),
        42);
    EXPECT_EQ(probe.scaleX, (float)probe.units.right / 4.0f) << pointSize;
    EXPECT_EQ(probe.scaleY, (float)probe.units.bottom / 8.0f) << pointSize;
    // The expected pixels truncate through the int cast; for example, 1.75 * 10 = 17.5 gives 17.
    EXPECT_EQ(probe.button.left, (int)(probe.scaleX * 10));
    EXPECT_EQ(probe.button.top, (int)(probe.scaleY * 20));
    EXPECT_EQ(probe.button.right - probe.button.left, (int)(probe.scaleX * 50));
    EXPECT_EQ(probe.button.bottom - probe.button.top, (int)(probe.scaleY * 14));
    EXPECT_EQ(ScaleX, 1.0f);
    EXPECT_EQ(ScaleY, 1.0f);
  }
}

TEST(RunMemoryDialog, ATemplateThatCannotBeWrittenGivesMinusOne) {
  std::string longFace(300, 'f');
  int before = ToolkitFailure.Count;
  // A 300-character face name cannot be written into the template, so no dialog runs. The call
  // returns -1, counts one failure and leaves the scale at 1.
  EXPECT_EQ(RunMemoryDialog(ProbeProc, "T", nullptr, 0, 0, 10, 10, 0, 0, longFace.c_str(), 8), -1);
  EXPECT_EQ(ToolkitFailure.Count, before + 1);
  EXPECT_EQ(ScaleX, 1.0f);
}

TEST(SetDialogScale, RestoreWithoutSaveChangesNothing) {
  SetScaleMode("pixels");
  ScaleX = 2.5f;
  // Restoring with nothing saved must leave the 2.5 set above; the next line puts ScaleX back to 1
  // for later tests.
  SetDialogScale(nullptr, true);
  EXPECT_EQ(ScaleX, 2.5f);
  ScaleX = 1.0f;
}

// Expected positions: centred on the work area when no window is given, or horizontally on "over"
// and vertically on "vertical". The result is then moved to 0 if negative and pulled back so its
// right and bottom edges stay on the screen. Over at 100,100 sized 400 by 300 gives x = 100 +
// 199/2 = 199. Over "below", the vertical offset (100 - 101) / 2 truncates to 0, so y is 600. The
// corner case computes -350 and is raised to 0.
TEST(CenterWindow, OnTheWorkAreaOrOverOtherWindows) {
  RECT area;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  auto popup = [](int x, int y, int w, int h) {
    return CreateWindowExA(WS_EX_TOOLWINDOW, "static", "", WS_POPUP, x, y, w, h, nullptr, nullptr,
                           nullptr, nullptr);
  };
  // Odd sizes make the halving truncate, so rounding is part of what is checked.
  HWND window = popup(0, 0, 201, 101);
  HWND over = popup(100, 100, 400, 300);
  HWND below = popup(0, 600, 100, 100);
  HWND corner = popup(-300, -300, 100, 100);
  HWND farRight = popup(screenWidth - 50, screenHeight - 50, 100, 100);
  struct Case {
    HWND over, vertical;
    int x, y;
    const char *what;
  } cases[] = {
      {nullptr, nullptr, area.left + (area.right - area.left - 201) / 2,
       area.top + (area.bottom - area.top - 101) / 2, "work area"},
      {over, nullptr, 100 + (400 - 201) / 2, 100 + (300 - 101) / 2, "over a window"},
      {over, below, 100 + (400 - 201) / 2, 600 + (100 - 101) / 2, "vertically over another"},
      {corner, nullptr, 0, 0, "kept off negative coordinates"},
      {farRight, nullptr, screenWidth - 201, screenHeight - 101, "kept on the screen"},
  };
  for (const Case &c : cases) {
    CenterWindow(window, c.over, c.vertical);
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, c.x) << c.what;
    EXPECT_EQ(r.top, c.y) << c.what;
    EXPECT_EQ(r.right - r.left, 201) << c.what;
  }
  for (HWND w : {window, over, below, corner, farRight}) DestroyWindow(w);
}

TEST(ShowMessageBox, OwnedByTheActiveWindowAndReturnsTheButton) {
  HWND owner = CreateWindowExA(0, "static", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300,
                               200, nullptr, nullptr, nullptr, nullptr);
  SetActiveWindow(owner);
  HWND seenOwner = nullptr;
  // Captured by reference so the owner seen inside the watcher can be checked after ShowMessageBox
  // returns IDNO.
  WatchDialogs([&seenOwner](HWND box) {
    seenOwner = GetWindow(box, GW_OWNER);
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
  });
  EXPECT_EQ(ShowMessageBox("Are You Sure? ", "DELETE THIS RECORD", MB_YESNO), IDNO);
  StopWatchingDialogs();
  ASSERT_EQ(SeenDialogs().size(), 1u);
  EXPECT_EQ(SeenDialogs()[0].caption, "DELETE THIS RECORD");
  EXPECT_EQ(SeenDialogs()[0].text, "Are You Sure? ");
  EXPECT_EQ(seenOwner, owner);
  DestroyWindow(owner);
}

}  // namespace
