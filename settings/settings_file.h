// The in-memory settings and the operations that read and write them as
// sections of the settings file: SCREEN, DATABASE, SEARCH, COLUMNS and a
// dialog's placement. Every operation takes the settings path (IniFile).
#ifndef TALLIX_SETTINGS_SETTINGS_FILE_H
#define TALLIX_SETTINGS_SETTINGS_FILE_H

#include <windows.h>

#include <string>
#include <vector>

#include "settings/db_list.h"
#include "settings/ini_file.h"

// Names are the keys', except the window's size (keys "right", "bottom").
// MaxRowCount lives with the result grid (data/result_grid.h).
struct IniSettingsRecord {
  int maximized;  // 0 normal, 1 maximized, 2 minimized
  int left, top, width, height;
  int syntax, wrap, zoom, hilite;
  int SplitterH;  // percent of the list in list + code view height
  int LV_FontSize;
  std::string LV_Font;
  int Search_In, Search_Type;
  std::string Last_Search;
};
// Starts with syntax 1, SplitterH 50, everything else 0 or "".
extern IniSettingsRecord IniSettings;

// What the program itself allows, and what a value read from the file is
// held within (one beyond is taken as the nearer end, as MaxRowCount is):
// the splitter's share is a percentage (the splitter keeps its bar clear of
// both ends by itself); Zoom In and Zoom Out stop at the component's zoom
// limits; a list font of 6 to 72 points stays readable, and an
// LV_FontSize of 0 stays 0 (no size chosen).
constexpr int SplitterShareFloor = 0, SplitterShareCeiling = 100;
constexpr int ZoomFloor = -10, ZoomCeiling = 20;
constexpr int ListFontSizeFloor = 6, ListFontSizeCeiling = 72;

// DATABASE's MaxRowCount, held within RecordCountFloor and
// RecordCountCeiling as the Change Record Count command holds it (a number
// beyond any integer reads as beyond the ceiling); def when the key is
// missing or empty.
int GetRowLimitFromIni(const std::string &file, int def);

// What the main window shows of the settings, as it reads it from its
// controls for PutSettingsToIni; ShownSettingsFromMemory gives the values a
// control that does not exist leaves standing.
struct ShownSettingsRecord {
  int left, top, width, height;   // the window's normal placement, outer size
  int zoom;                       // the code view's
  int splitterShare;              // percent of the list in list + code view height
  int searchType, searchIn;       // the match mode and search field selectors' entries
  std::string searchText;         // the search box's, as typed
  std::vector<int> columnWidths;  // the results list's, from column 0; empty: no list
};

// The record of IniSettings: placement, zoom, SplitterH, Search_Type,
// Search_In and Last_Search; no column widths.
ShownSettingsRecord ShownSettingsFromMemory();

// Reads SCREEN and DATABASE into IniSettings (zoom, SplitterH and
// LV_FontSize held within their ranges above), MaxRowCount (through
// GetRowLimitFromIni) and DBList (rebuilt). The caller applies what was
// read: the code view's switches, a result grid of the new row limit and
// the database selector's names (DBSelectorNames).
// Database entries naming no existing file are left out and the file's
// entries are rewritten without them, numbered from 0 after MaxRowCount.
void GetSettingsFromIni(const std::string &file);

// Writes SCREEN, DATABASE, SEARCH and COLUMNS from IniSettings, DBList,
// MaxRowCount and shown, what the main window shows: its placement and
// search choices are kept in IniSettings as well, its zoom, splitter share
// and search text are written only. COLUMNS is written only with column
// widths. Returns false when the file did not take every value (a
// read-only file or folder, a full disk).
bool PutSettingsToIni(const std::string &file, const ShownSettingsRecord &shown);

// The widths of the results list's eight columns from COLUMNS
// ("Column0".."Column7", 40 when missing).
std::vector<int> GetColumnsFromIni(const std::string &file);

// Reads SEARCH into IniSettings; the caller shows Last_Search.
void GetSearchFromIni(const std::string &file);

// Places window from prefix + ".state", ".left", ".top", ".right",
// ".bottom" of section (real edges), defaulting to the given rectangle and
// show state 1.
void GetWindowFromIni(const std::string &file, const std::string &section, HWND window,
                      const std::string &prefix, int left, int top, int right, int bottom);

// Stores window's placement under the same keys, all blank-prefixed.
void PutWindowToIni(const std::string &file, const std::string &section, HWND window,
                    const std::string &prefix);

#endif
