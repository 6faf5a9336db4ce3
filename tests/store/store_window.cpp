#include "store_window.h"

#include <commctrl.h>

#include "store/listing.h"
#include "toolkit/list_rows.h"
#include "toolkit/list_view.h"
#include "toolkit/program_windows.h"

namespace {

const char kWindowClass[] = "TallixStoreTestWindow";

// The results list is virtual, as in the program: its texts come from here.
LRESULT CALLBACK StoreWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT served;
  if (message == WM_NOTIFY && ServeListRows((const NMHDR *)lParam, &served)) return served;
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

static const char kFirstStatusText[] = "Select a Database from the ComboBox.";

bool PrepareStoreWindow() {
  if (hMainForm) {
    ClearRows(hResultsList);
    SetWindowTextA(hCodeView, "");
    SetWindowTextA(hStatusBar, kFirstStatusText);
    SetActiveWindow(hMainForm);
    return true;
  }
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  LoadLibraryA("Scilexer.DLL");
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = StoreWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassA(&windowClass);

  hMainForm = CreateWindowExA(0, kWindowClass, "Store test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                              900, 600, nullptr, nullptr, instance, nullptr);
  hResultsList = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                                 WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL |
                                     LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | LVS_OWNERDATA,
                                 0, 0, 880, 300, hMainForm, (HMENU)2, instance, nullptr);
  hCodeView = CreateWindowExA(0, "Scintilla", "", WS_CHILD | WS_VISIBLE, 0, 305, 880, 220,
                              hMainForm, (HMENU)3, instance, nullptr);
  hStatusBar =
      CreateWindowExA(0, STATUSCLASSNAMEA, kFirstStatusText, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP,
                      0, 0, 0, 0, hMainForm, (HMENU)5, instance, nullptr);
  if (!hMainForm || !hResultsList || !hCodeView || !hStatusBar) return false;
  if (!AttachListRows(hResultsList)) return false;
  for (int k = 0; k < ResultColumnCount; k++) {
    LVCOLUMNA column = {};
    column.mask = LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = 100;
    column.iSubItem = k;
    SendMessageA(hResultsList, LVM_INSERTCOLUMNA, k, (LPARAM)&column);
  }
  SetForegroundWindow(hMainForm);
  SetActiveWindow(hMainForm);
  return true;
}

int ListRowCount() { return (int)SendMessageA(hResultsList, LVM_GETITEMCOUNT, 0, 0); }

std::string ListCellText(int row, int column) {
  char text[4096] = "";
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(hResultsList, LVM_GETITEMTEXTA, row, (LPARAM)&item);
  return text;
}

std::string StatusBarText() {
  char text[4096] = "";
  SendMessageA(hStatusBar, SB_GETTEXTA, 0, (LPARAM)text);
  return text;
}

std::string CodeViewText() {
  int length = GetWindowTextLengthA(hCodeView);
  std::string text(length + 1, '\0');
  GetWindowTextA(hCodeView, &text[0], length + 1);
  text.resize(length);
  return text;
}

void SelectListRow(int row) {
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(hResultsList, LVM_SETITEMSTATE, row, (LPARAM)&item);
}
