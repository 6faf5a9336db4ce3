#include "mainwindow/startup.h"

#include <commctrl.h>

#include <string>

#include "codeview/code_view.h"
#include "data/result_grid.h"
#include "dialogs/manage_databases.h"
#include "mainwindow/commands.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/main_window.h"
#include "mainwindow/menus.h"
#include "mainwindow/program_windows.h"
#include "mainwindow/results_list.h"
#include "mainwindow/search_marks.h"
#include "mainwindow/window_settings.h"
#include "settings/db_list.h"
#include "settings/ini_file.h"
#include "settings/settings_file.h"
#include "store/listing.h"
#include "toolkit/anchors.h"
#include "toolkit/forms.h"
#include "toolkit/helpers.h"
#include "toolkit/list_rows.h"
#include "toolkit/message_box.h"
#include "toolkit/program_info.h"
#include "toolkit/rebar_toolbar.h"
#include "toolkit/splitter.h"

std::string MainWindowCaption() {
  return std::string("ORVO TALLIX Database Explorer ") + ProgramVersion;
}

// Set by a maximize: the next size change that is not a minimize repaints
// the whole window once before laying it out.
static bool MaximizedBefore;

// The rebar keeps pointers to its bands' texts.
static char DatabaseBandText[128] = "Database:";
static char ToolbarBandText[128] = "";

static void CreateMainControls() {
  const DWORD comboStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_HASSTRINGS;
  const DWORD buttonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_BITMAP;
  hMainForm =
      CreateForm(MainWindowCaption().c_str(), kCreatedLeft, kCreatedTop, kCreatedWidth - 4,
                 kCreatedHeight - 12, WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, WS_EX_WINDOWEDGE);
  hSplitter = CreateSplitter(hMainForm, IDC_SPLITTER, 0, 1, 0, 0, 0, 0);
  hResultsList =
      CreateControl("SysListView32", hSplitter, "", IDC_RESULTS_LIST, 0, 0, 10, 10,
                    WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP | LVS_REPORT |
                        LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | LVS_OWNERDATA,
                    WS_EX_CLIENTEDGE);
  // The rows live in the program and the list asks for what it shows: a
  // listing of any size goes in with one message.
  AttachListRows(hResultsList);
  hCodeView =
      CreateControl("Scintilla", hSplitter, "", IDC_CODE_VIEW, 0, 0, 397, 500,
                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE);
  hRebar = CreateControl("ReBarWindow32", hMainForm, "", IDC_REBAR, 0, 2, 638, 28,
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | RBS_BANDBORDERS | CCS_TOP,
                         WS_EX_CONTROLPARENT);
  hDatabaseCombo = CreateComboBox(hRebar, IDC_DATABASE_COMBO, 48, 4, 48, 205, comboStyle, 0);
  // Multi-line only so that it keeps Enter, which starts the search
  // (SearchEditChanged sees a second line). ES_AUTOHSCROLL: a text wider
  // than the box scrolls instead of wrapping, as a wrapped second line
  // would start a search at every key.
  hSearchBox = CreateMultiLineEdit("", hMainForm, IDC_SEARCH_BOX, 258, 35, 152, 20,
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE |
                                       ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN,
                                   WS_EX_CLIENTEDGE);
  hMatchModeCombo = CreateComboBox(hMainForm, IDC_MATCH_MODE_COMBO, 4, 34, 110, 155, comboStyle, 0);
  hSearchFieldCombo =
      CreateComboBox(hMainForm, IDC_SEARCH_FIELD_COMBO, 138, 34, 110, 115, comboStyle, 0);
  hInLabel = CreateLabel("in", hMainForm, IDC_IN_LABEL, 120, 38, 12, 12,
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | SS_LEFT, 0);
  hFindButton = CreateBitmapButton(hMainForm, IDC_FIND_BUTTON, 420, 34, 0, 0, 400, buttonStyle,
                                   WS_EX_STATICEDGE);
  hPreviousButton = CreateBitmapButton(hMainForm, IDC_PREVIOUS_BUTTON, 500, 34, 0, 0, 401,
                                       buttonStyle, WS_EX_STATICEDGE);
  hNextButton = CreateBitmapButton(hMainForm, IDC_NEXT_BUTTON, 550, 34, 0, 0, 402, buttonStyle,
                                   WS_EX_STATICEDGE);
  static const int autoSize[] = {BTNS_AUTOSIZE, BTNS_AUTOSIZE, BTNS_AUTOSIZE};
  hToolbar = CreateToolbar(hRebar, IDC_TOOLBAR, 3, "&About...|&Copy to Clipboard|&Exit", autoSize,
                           kToolbarNoImages, nullptr, 182, 22,
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBSTYLE_LIST | TBSTYLE_FLAT |
                               CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_TOP,
                           0);
  // The buttons carry their commands' own ids, which reach MsgCommand as the
  // menu's do (the rebar passes the toolbar's WM_COMMAND on).
  static const int toolbarCommands[] = {IDM_ABOUT, IDM_COPY, IDM_EXIT};
  for (int i = 0; i < 3; i++) SendMessageA(hToolbar, TB_SETCMDID, i, toolbarCommands[i]);
  hStatusBar = CreateControl("msctls_statusbar32", hMainForm,
                             "Select a Database from the ComboBox.", IDC_STATUS_BAR, 0, 433, 632,
                             20, WS_CHILD | WS_VISIBLE | WS_TABSTOP | SBARS_SIZEGRIP, 0);
}

void SetupMainControls() {
  const WPARAM guiFont = (WPARAM)GetStockObject(DEFAULT_GUI_FONT);
  SendMessageA(hToolbar, WM_SETFONT, guiFont, TRUE);
  for (int id : {IDM_ABOUT, IDM_COPY, IDM_EXIT}) SendMessageA(hToolbar, TB_ENABLEBUTTON, id, TRUE);
  SendMessageA(hDatabaseCombo, WM_SETFONT, guiFont, TRUE);
  for (const char *text : {"Find all words", "Find any words", "Find exact match"})
    SendMessageA(hMatchModeCombo, CB_ADDSTRING, 0, (LPARAM)text);
  SendMessageA(hMatchModeCombo, CB_SETCURSEL, IniSettings.Search_Type, 0);
  for (const char *text :
       {"Entire message", "Author only", "Subject only", "Body only", "Date only"})
    SendMessageA(hSearchFieldCombo, CB_ADDSTRING, 0, (LPARAM)text);
  SendMessageA(hSearchFieldCombo, CB_SETCURSEL, IniSettings.Search_In, 0);
  InsertProgramBand(hRebar, 0, RBBS_NOGRIPPER | RBBS_VARIABLEHEIGHT | RBBS_CHILDEDGE,
                    DatabaseBandText, 200, 60);
  InsertProgramBand(hRebar, 1, RBBS_VARIABLEHEIGHT | RBBS_CHILDEDGE, ToolbarBandText, 100, 8);
  AttachBandChild(hRebar, hDatabaseCombo, 0);
  AttachBandChild(hRebar, hToolbar, 1);
  SendMessageA(hRebar, WM_SETFONT, guiFont, TRUE);
  SendMessageA(hStatusBar, WM_SETFONT, guiFont, TRUE);
  ConfigureMainCodeView();
  CreateResultColumns();
  SetWindowLongPtrA(hSplitter, GWL_STYLE,
                    GetWindowLongPtrA(hSplitter, GWL_STYLE) | WS_CHILD | WS_VISIBLE |
                        WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  SetWindowLongPtrA(hSplitter, GWL_EXSTYLE,
                    GetWindowLongPtrA(hSplitter, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
}

// No database known: the last search comes back, the program folder is
// scanned, and when that found nothing either the user is asked for files.
static void RunFirstStart() {
  GetSearchFromIni(IniFile);
  SetWindowTextA(hSearchBox, IniSettings.Last_Search.c_str());
  ScanProgramFolder();
  if (DBCount() > 0) return;
  ShowPlainMessage(
      " Last Chance to provide your own files.TALLIX Database Explorer located no "
      "database files!");
  SelectDataFiles(ReadShownSettings());
}

// The row limit when the settings file holds none.
static const int kDefaultRowLimit = 5500;

// The grid for MaxRowCount. Without a grid every listing and search would
// fail, so when the memory for that many rows is not there the program goes
// on with the default limit and says so; without even that it cannot run.
static void MakeStartupGrid() {
  if (CreateResultGrid() == 0) return;
  const int wanted = MaxRowCount;
  MaxRowCount = kDefaultRowLimit;
  if (CreateResultGrid() == 0) {
    std::string text = "There is not enough memory for" + FormatNumber(wanted) +
                       " records. The record count is" + FormatNumber(MaxRowCount) + ".";
    ShowPlainMessage(text);
    return;
  }
  MessageBoxA(nullptr, "There is not enough memory to start TALLIX Database Explorer.",
              "Not enough memory", MB_ICONERROR);
  EndProgram(1);
}

void FormLoad() {
  INITCOMMONCONTROLSEX controls = {sizeof controls,
                                   ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_COOL_CLASSES};
  InitCommonControlsEx(&controls);
  BuildIniFile();
  // A stored limit is read with the other settings below.
  MaxRowCount = kDefaultRowLimit;
  HiliteWords.clear();
  IniSettings.SplitterH = 50;
  if (!LoadLibraryA("Scilexer.DLL"))
    MessageBoxA(nullptr, "The Scintilla.DLL could not be loaded.", "Error loading Scintilla",
                MB_ICONERROR);
  IniSettings.syntax = 1;
  ListReady = 1;

  CreateMainControls();
  SetFormColor(hMainForm, ProgramColour);
  BuildMenuBar(hMainForm);
  if (FileExists(IniFile)) {
    GetSettingsFromIni(IniFile);
    ConfigureMainCodeView();
  } else {
    IniSettings.syntax = 1;
    IniSettings.wrap = 0;
  }
  MakeStartupGrid();
  RegisterAnchorParent(hMainForm);
  SetupMainControls();
  SetupKeyboard();
  ShowColumnWidths(GetColumnsFromIni(IniFile));
  LayoutSplitter(hSplitter, IniSettings.SplitterH, 0);
  if (!TrimText(IniSettings.LV_Font).empty())
    ApplyListFont(hResultsList, IniSettings.LV_Font, IniSettings.LV_FontSize);
  if (DBCount() == 0) RunFirstStart();

  FillDatabaseSelector();
  SendMessageA(hDatabaseCombo, CB_SETCURSEL, 0, 0);
  ListSelectedDatabase();

  IniSettingsRecord &s = IniSettings;
  // The move below is a size change that resets the stored state.
  const bool openMaximized = s.maximized == 1;
  if (s.width <= 0 || s.height <= 0) {
    // Nothing was ever stored: the window opens where it was created.
    s.left = kCreatedLeft;
    s.top = kCreatedTop;
    s.width = kCreatedWidth;
    s.height = kCreatedHeight;
  }
  // A stored size below the minimum (from before there was one) opens at
  // the minimum, placed on the screen as that size.
  int minimumWidth, minimumHeight;
  GetMinimumWindowSize(hMainForm, &minimumWidth, &minimumHeight);
  if (s.width < minimumWidth) s.width = minimumWidth;
  if (s.height < minimumHeight) s.height = minimumHeight;
  FitRectOnScreen(s.left, s.top, s.width, s.height);
  MoveWindow(hMainForm, s.left, s.top, s.width, s.height, TRUE);
  SetClassLongPtrA(hMainForm, GCL_STYLE, CS_OWNDC);
  ShowWindow(hMainForm, openMaximized ? SW_MAXIMIZE : SW_SHOWNORMAL);
}

void RecordWindowPlacement(HWND window) {
  // A minimize moves the window off the screen before its WM_SIZE says so.
  if (IniSettings.maximized != 0 || IsIconic(window) || IsZoomed(window)) return;
  RECT r;
  if (!GetWindowRect(window, &r)) return;
  IniSettings.left = r.left;
  IniSettings.top = r.top;
  IniSettings.width = r.right - r.left;
  IniSettings.height = r.bottom - r.top;
}

void AnchorTopControls() {
  AnchorControl(hSearchBox, ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_TOP);
  for (HWND button : {hFindButton, hPreviousButton, hNextButton})
    AnchorControl(button, ANCHOR_RIGHT | ANCHOR_TOP);
  AnchorControl(hRebar, ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_TOP);
  AnchorControl(hToolbar, ANCHOR_RIGHT | ANCHOR_TOP);
}

// The subject column takes what the other seven leave of the list's width.
static void FitSubjectColumn() {
  int others = 0;
  for (int k = 0; k < ResultColumnCount; k++)
    if (k != SubjectColumn) others += (int)SendMessageA(hResultsList, LVM_GETCOLUMNWIDTH, k, 0);
  RECT r;
  GetWindowRect(hResultsList, &r);
  int width = (r.right - r.left) - others - 25;
  if (width < 40) width = 40;
  SendMessageA(hResultsList, LVM_SETCOLUMNWIDTH, SubjectColumn, MAKELPARAM(width, 0));
}

void MsgSize(HWND window, WPARAM sizeType, LPARAM size) {
  // Size messages during the window's creation change nothing.
  if (!hMainForm || window != hMainForm) return;
  const UINT redrawAll = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW;
  if (sizeType != SIZE_MINIMIZED) {
    AnchorTopControls();
    UpdateAnchorParent(window);
  }
  SendMessageA(hRebar, WM_SIZE, SIZE_RESTORED, 0);
  SendMessageA(hToolbar, TB_AUTOSIZE, 0, 0);
  RedrawWindow(hToolbar, nullptr, nullptr, redrawAll);
  SendMessageA(hStatusBar, WM_SIZE, SIZE_RESTORED, 0);
  if (sizeType == SIZE_MINIMIZED) {
    IniSettings.maximized = 2;
  } else {
    RECT client;
    GetClientRect(window, &client);
    MoveWindow(hSplitter, 0, 60, client.right, client.bottom - 80, FALSE);
    if (MaximizedBefore) {
      RedrawWindow(window, nullptr, nullptr, redrawAll);
      MaximizedBefore = false;
    }
    if (sizeType != SIZE_MAXIMIZED) {
      RecordWindowPlacement(window);
      IniSettings.maximized = 0;
    }
    FitSubjectColumn();
  }
  if (sizeType == SIZE_MAXIMIZED) {
    MaximizedBefore = true;
    IniSettings.maximized = 1;
  }
  RedrawWindow(window, nullptr, nullptr, redrawAll);
}

void GetMinimumWindowSize(HWND window, int *width, int *height) {
  RECT outer = {}, client = {};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  *width = kCreatedWidth;
  *height = kMinimumClientHeight + (outer.bottom - outer.top) - client.bottom;
}

void MsgGetMinMaxInfo(HWND window, MINMAXINFO *limits) {
  int width, height;
  GetMinimumWindowSize(window, &width, &height);
  limits->ptMinTrackSize.x = width;
  limits->ptMinTrackSize.y = height;
}

void MsgMove(HWND window) {
  if (hMainForm && window == hMainForm) RecordWindowPlacement(window);
}
