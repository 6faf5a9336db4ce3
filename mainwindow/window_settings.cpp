#include "mainwindow/window_settings.h"

#include <commctrl.h>

#include "codeview/scintilla_interface.h"
#include "mainwindow/program_windows.h"
#include "settings/db_list.h"
#include "store/listing.h"
#include "toolkit/forms.h"
#include "toolkit/splitter.h"

static int ClientHeight(HWND window) {
  RECT r;
  if (!window || !GetClientRect(window, &r)) return 0;
  return r.bottom - r.top;
}

ShownSettingsRecord ReadShownSettings() {
  ShownSettingsRecord shown = ShownSettingsFromMemory();
  RECT r;
  if (IniSettings.maximized == 0 && hMainForm && GetWindowRect(hMainForm, &r)) {
    shown.left = r.left;
    shown.top = r.top;
    shown.width = r.right - r.left;
    shown.height = r.bottom - r.top;
  }
  if (hCodeView) shown.zoom = (int)SendMessageA(hCodeView, SCI_GETZOOM, 0, 0);
  // The share the splitter keeps is what start-up gives it back, so the
  // panes stay put over any number of restarts. The panes' client heights
  // would not do: the borders and the code view's scroll bar count against
  // the code view, and the share crept up at every close.
  if (const SplitterState *state = GetSplitterState(hSplitter)) {
    shown.splitterShare = state->Percent;
  } else if (hResultsList && hCodeView) {
    int list = ClientHeight(hResultsList), code = ClientHeight(hCodeView);
    shown.splitterShare = list + code == 0 ? 0 : 100 * list / (list + code);
  }
  if (hMatchModeCombo) shown.searchType = (int)SendMessageA(hMatchModeCombo, CB_GETCURSEL, 0, 0);
  if (hSearchFieldCombo) shown.searchIn = (int)SendMessageA(hSearchFieldCombo, CB_GETCURSEL, 0, 0);
  if (hSearchBox) shown.searchText = GetText(hSearchBox);
  if (hResultsList)
    for (int k = 0; k < ResultColumnCount; k++)
      shown.columnWidths.push_back((int)SendMessageA(hResultsList, LVM_GETCOLUMNWIDTH, k, 0));
  return shown;
}

void FillDatabaseSelector() {
  if (!hDatabaseCombo) return;
  const int selected = (int)SendMessageA(hDatabaseCombo, CB_GETCURSEL, 0, 0);
  SendMessageA(hDatabaseCombo, CB_RESETCONTENT, 0, 0);
  for (const std::string &name : DBSelectorNames())
    SendMessageA(hDatabaseCombo, CB_ADDSTRING, 0, (LPARAM)name.c_str());
  if (selected >= 0 && selected < (int)SendMessageA(hDatabaseCombo, CB_GETCOUNT, 0, 0))
    SendMessageA(hDatabaseCombo, CB_SETCURSEL, selected, 0);
}

void ShowColumnWidths(const std::vector<int> &widths) {
  if (!hResultsList) return;
  for (size_t k = 0; k < widths.size(); k++)
    SendMessageA(hResultsList, LVM_SETCOLUMNWIDTH, k, MAKELPARAM(widths[k], 0));
}
