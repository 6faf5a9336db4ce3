// Entry point. The main window is still to come: until then the program
// opens a plain window with the editing component, so that a build can be
// started and looked at.
#include <windows.h>

static LRESULT CALLBACK PlaceholderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      HWND view = GetWindow(window, GW_CHILD);
      if (view) MoveWindow(view, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = PlaceholderProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = CreateSolidBrush(RGB(241, 237, 188));
  windowClass.lpszClassName = "TALLIX";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(WS_EX_WINDOWEDGE, "TALLIX", "ORVO TALLIX Database Explorer 1.07",
                                WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, 57, 75, 646, 491, nullptr,
                                nullptr, instance, nullptr);
  if (LoadLibraryA("Scilexer.DLL")) {
    HWND view = CreateWindowExA(0, "Scintilla", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window,
                                nullptr, instance, nullptr);
    const char *note = "' TALLIX Database Explorer\r\n' The main window is still being built.\r\n";
    SendMessageA(view, 2181 /* SCI_SETTEXT */, 0, (LPARAM)note);
  }
  ShowWindow(window, show);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
