#include "toolkit_test_windows.h"

#include <commctrl.h>

#include "toolkit/forms.h"
#include "toolkit/rebar_toolbar.h"

HostLog LastHostMessage;

static LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
      LastHostMessage = {message, wParam, lParam};
      return kHostAnswer;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void UseTestFormClass() {
  SetScaleMode("pixels");
  static bool registered;
  if (!registered) registered = RegisterFormClass("TALLIX_TEST", HostProc) != 0;
  lstrcpyA(ORVO_ClassName, "TALLIX_TEST");
}

HWND MakeHostForm(int width, int height, DWORD style) {
  UseTestFormClass();
  return CreateForm("toolkit test", 50, 50, width - 4, height - 12, style, 0);
}

RECT ChildRect(HWND child) {
  RECT rect = {};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, GetParent(child), (POINT *)&rect, 2);
  return rect;
}

void InsertProgramBand(HWND rebar, int index, UINT style, char *text, int width, int header) {
  BandInfo = REBARBANDINFOA{};
  BandInfo.cbSize = kBandInfoSize;
  BandInfo.fMask = RBBIM_STYLE | RBBIM_COLORS | RBBIM_TEXT | RBBIM_CHILDSIZE | RBBIM_SIZE |
                   RBBIM_IDEALSIZE | RBBIM_HEADERSIZE;
  BandInfo.fStyle = style;
  BandInfo.clrFore = RGB(0, 0, 0);
  BandInfo.clrBack = RGB(241, 237, 188);
  BandInfo.lpText = text;
  BandInfo.cch = 128;
  BandInfo.cx = width;
  BandInfo.cxMinChild = width;
  BandInfo.cyMinChild = 23;
  BandInfo.cyMaxChild = 46;
  BandInfo.cxIdeal = 250;
  BandInfo.cxHeader = header;
  SendMessageA(rebar, RB_INSERTBANDA, index, (LPARAM)&BandInfo);
}
