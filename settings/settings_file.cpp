#include "settings/settings_file.h"

#include "data/result_grid.h"
#include "toolkit/forms.h"
#include "toolkit/helpers.h"
#include "toolkit/program_windows.h"
#include "toolkit/splitter.h"

#include <commctrl.h>
// The component's own header, for the live zoom: the code view's folder
// builds on the settings, not the other way round.
#include <Scintilla.h>

#include <algorithm>
#include <cstdio>

IniSettingsRecord IniSettings = {0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, "", 0, 0, ""};

constexpr int ListColumnCount = 8;

static std::string DBKey(int n, const char *what) { return "DB#" + std::to_string(n) + what; }

// A stored number held within floor..ceiling; def when the key is missing
// or empty.
static int GetIniNumberWithin(const std::string &file, const char *section, const char *key,
                              int def, int floor, int ceiling) {
  // Read as text: the profile service's own reading wraps a number beyond
  // 32 bits round (under Wine 4294967796 comes back as 500).
  std::string text = GetIniString(file, section, key);
  if (text.empty()) return def;
  long number = NumberFromText(text);
  if (number < floor) return floor;
  if (number > ceiling) return ceiling;
  return (int)number;
}

int GetRowLimitFromIni(const std::string &file, int def) {
  return GetIniNumberWithin(file, "DATABASE", "MaxRowCount", def, RecordCountFloor,
                            RecordCountCeiling);
}

void GetSettingsFromIni(const std::string &file) {
  if (hDatabaseCombo) SendMessageA(hDatabaseCombo, CB_RESETCONTENT, 0, 0);
  DBList.clear();

  IniSettingsRecord &s = IniSettings;
  s.maximized = GetIniInt(file, "SCREEN", "maximized", 0);
  s.top = GetIniInt(file, "SCREEN", "top", 0);
  s.left = GetIniInt(file, "SCREEN", "left", 0);
  s.height = GetIniInt(file, "SCREEN", "bottom", 491);
  s.width = GetIniInt(file, "SCREEN", "right", 646);
  s.syntax = GetIniInt(file, "SCREEN", "syntax", 1);
  s.wrap = GetIniInt(file, "SCREEN", "wrap", 0);
  s.zoom = GetIniNumberWithin(file, "SCREEN", "zoom", 0, ZoomFloor, ZoomCeiling);
  s.hilite = GetIniInt(file, "SCREEN", "hilite", 1);
  s.SplitterH =
      GetIniNumberWithin(file, "SCREEN", "SplitterH", 50, SplitterShareFloor, SplitterShareCeiling);
  // 0 is "no size chosen", and a negative size is taken as none either.
  int points = GetIniNumberWithin(file, "SCREEN", "LV_FontSize", 0, 0, ListFontSizeCeiling);
  s.LV_FontSize = points == 0 ? 0 : std::max(points, ListFontSizeFloor);
  s.LV_Font = GetIniString(file, "SCREEN", "LV_Font");

  bool missing = false;
  for (int n = 0;; n++) {
    std::string path = GetIniString(file, "DATABASE", DBKey(n, "name"));
    if (path.empty()) break;
    int checked = GetIniInt(file, "DATABASE", DBKey(n, "checked"), 0);
    if (FileExists(path))
      AddDBToList(path, checked);
    else
      missing = true;
  }

  MaxRowCount = GetRowLimitFromIni(file, 10000);

  // A file that could not be rewritten keeps its entries as they were; the
  // missing file is left out of DBList all the same.
  if (missing && PurgeDBEntriesFromIni(file) == 0) {
    int k = 0;
    for (const DBEntry &entry : DBList) {
      std::string path = DBEntryPath(entry);
      if (!FileExists(path)) continue;
      PutIniString(file, "DATABASE", DBKey(k, "name"), path);
      PutIniNumber(file, "DATABASE", DBKey(k, "checked"), entry.Checked);
      k++;
    }
  }
}

static int ClientHeight(HWND window) {
  RECT r;
  if (!window || !GetClientRect(window, &r)) return 0;
  return r.bottom - r.top;
}

bool PutSettingsToIni(const std::string &file) {
  IniSettingsRecord &s = IniSettings;
  RECT r;
  if (s.maximized == 0 && hMainForm && GetWindowRect(hMainForm, &r)) {
    s.left = r.left;
    s.top = r.top;
    s.width = r.right - r.left;
    s.height = r.bottom - r.top;
  }
  int zoom = hCodeView ? (int)SendMessageA(hCodeView, SCI_GETZOOM, 0, 0) : s.zoom;
  // The share the splitter keeps is what start-up gives it back, so the
  // panes stay put over any number of restarts. The panes' client heights
  // would not do: the borders and the code view's scroll bar count against
  // the code view, and the share crept up at every close.
  int splitter = s.SplitterH;
  if (const SplitterState *state = GetSplitterState(hSplitter)) {
    splitter = state->Percent;
  } else if (hResultsList && hCodeView) {
    int list = ClientHeight(hResultsList), code = ClientHeight(hCodeView);
    splitter = list + code == 0 ? 0 : 100 * list / (list + code);
  }

  int failed = 0;
  failed += !PutIniNumber(file, "SCREEN", "maximized", s.maximized);
  failed += !PutIniPlain(file, "SCREEN", "top", s.top);
  failed += !PutIniPlain(file, "SCREEN", "left", s.left);
  failed += !PutIniPlain(file, "SCREEN", "bottom", s.height);
  failed += !PutIniPlain(file, "SCREEN", "right", s.width);
  failed += !PutIniPlain(file, "SCREEN", "syntax", s.syntax);
  failed += !PutIniPlain(file, "SCREEN", "wrap", s.wrap);
  failed += !PutIniPlain(file, "SCREEN", "zoom", zoom);
  failed += !PutIniPlain(file, "SCREEN", "hilite", s.hilite);
  failed += !PutIniPlain(file, "SCREEN", "SplitterH", splitter);
  if (s.LV_FontSize != 0) failed += !PutIniPlain(file, "SCREEN", "LV_FontSize", s.LV_FontSize);
  std::string font = TrimText(s.LV_Font);
  if (!font.empty()) failed += !PutIniString(file, "SCREEN", "LV_Font", font);

  // A missing file's empty name is overwritten by the next existing entry;
  // when none follows, it ends the list for the reader.
  int n = 0;
  for (const DBEntry &entry : DBList) {
    std::string path = DBEntryPath(entry);
    if (FileExists(path)) {
      failed += !PutIniString(file, "DATABASE", DBKey(n, "name"), path);
      failed += !PutIniNumber(file, "DATABASE", DBKey(n, "checked"), entry.Checked);
      n++;
    } else {
      failed += !PutIniString(file, "DATABASE", DBKey(n, "name"), "");
    }
  }
  failed += !PutIniNumber(file, "DATABASE", "MaxRowCount", MaxRowCount);

  if (hMatchModeCombo) s.Search_Type = (int)SendMessageA(hMatchModeCombo, CB_GETCURSEL, 0, 0);
  if (hSearchFieldCombo) s.Search_In = (int)SendMessageA(hSearchFieldCombo, CB_GETCURSEL, 0, 0);
  failed += !PutIniNumber(file, "SEARCH", "Search_In", s.Search_In);
  failed += !PutIniNumber(file, "SEARCH", "Search_Type", s.Search_Type);
  std::string search = hSearchBox ? GetText(hSearchBox) : s.Last_Search;
  failed += !PutIniString(file, "SEARCH", "Last_Search", TrimText(search));

  if (hResultsList) {
    for (int k = 0; k < ListColumnCount; k++) {
      int width = (int)SendMessageA(hResultsList, LVM_GETCOLUMNWIDTH, k, 0);
      failed += !PutIniPlain(file, "COLUMNS", "Column" + std::to_string(k), width);
    }
  }
  return failed == 0;
}

void GetColumnsFromIni(const std::string &file) {
  for (int k = 0; k < ListColumnCount; k++) {
    int width = GetIniInt(file, "COLUMNS", "Column" + std::to_string(k), 40);
    if (hResultsList) SendMessageA(hResultsList, LVM_SETCOLUMNWIDTH, k, MAKELPARAM(width, 0));
  }
}

void GetSearchFromIni(const std::string &file) {
  IniSettings.Search_In = GetIniInt(file, "SEARCH", "Search_In", 0);
  IniSettings.Search_Type = GetIniInt(file, "SEARCH", "Search_Type", 0);
  IniSettings.Last_Search = GetIniString(file, "SEARCH", "Last_Search");
  if (hSearchBox) SetWindowTextA(hSearchBox, IniSettings.Last_Search.c_str());
}

void GetWindowFromIni(const std::string &file, const std::string &section, HWND window,
                      const std::string &prefix, int left, int top, int right, int bottom) {
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  placement.flags = 0;
  placement.showCmd = GetIniInt(file, section, prefix + ".state", 1);
  placement.rcNormalPosition.left = GetIniInt(file, section, prefix + ".left", left);
  placement.rcNormalPosition.top = GetIniInt(file, section, prefix + ".top", top);
  placement.rcNormalPosition.right = GetIniInt(file, section, prefix + ".right", right);
  placement.rcNormalPosition.bottom = GetIniInt(file, section, prefix + ".bottom", bottom);
  SetWindowPlacement(window, &placement);
}

void PutWindowToIni(const std::string &file, const std::string &section, HWND window,
                    const std::string &prefix) {
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  GetWindowPlacement(window, &placement);
  PutIniNumber(file, section, prefix + ".state", placement.showCmd);
  PutIniNumber(file, section, prefix + ".left", placement.rcNormalPosition.left);
  PutIniNumber(file, section, prefix + ".top", placement.rcNormalPosition.top);
  PutIniNumber(file, section, prefix + ".right", placement.rcNormalPosition.right);
  PutIniNumber(file, section, prefix + ".bottom", placement.rcNormalPosition.bottom);
  TraceLine("In PutWindowToIni");
}
