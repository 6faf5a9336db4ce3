#include "dialogs/manage_databases.h"

#include "dialogs/centering.h"
#include "dialogs/input_box.h"
#include "dialogs/memory_dialog.h"
#include "dialogs/new_database.h"
#include "dialogs/pickers.h"
#include "settings/db_list.h"
#include "settings/ini_file.h"
#include "settings/settings_file.h"
#include "store/search_statement.h"
#include "toolkit/forms.h"
#include "toolkit/helpers.h"
#include "toolkit/list_view.h"
#include "toolkit/message_box.h"
#include "toolkit/program_info.h"

#include <cderr.h>
#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

// The open dialog's two lists and its context menu, and what the main window
// shows; null while it is closed.
static HWND NamesList, RemoveList;
static HMENU RowMenu;
static const ShownSettingsRecord *Shown;

static std::string LowerText(std::string text) {
  for (char &c : text) c = (char)std::tolower((unsigned char)c);
  return text;
}

static const char *RefusalText(DBRefusal why) {
  return why == DBAlreadyListed ? "already listed (same folder and name)" : "not found";
}

// One path of a picker result: the folder (which ends in "\" only for a
// drive's root) and a name.
static std::string JoinFolderAndName(const std::string &folder, const std::string &name) {
  if (!folder.empty() && folder.back() == '\\') return folder + name;
  return folder + "\\" + name;
}

// Why a picker that was not cancelled handed back no file; FileDialogError
// holds its code.
static std::string PickerFailureText() {
  if (FileDialogError == FNERR_BUFFERTOOSMALL)
    return "Too many files were selected at once: their names together are longer than the" +
           FormatNumber((double)kMultiSelectCapacity) +
           " characters the file picker can hand over.\r\n"
           "No file was added to the database list. Select fewer files at a time.";
  return "The file picker failed (common dialog error" + FormatNumber(FileDialogError) +
         ").\r\nNo file was added to the database list.";
}

void SelectDataFiles(const ShownSettingsRecord &shown) {
  std::string result =
      FileDialog("Select data files to search", "Database Files (.mdb)|*.mdb|All Files(*.*)|*.*|",
                 0, GetActiveWindow(), OFN_ALLOWMULTISELECT, nullptr, nullptr, nullptr);
  if (result.empty()) {
    if (FileDialogError) ShowPlainMessage(PickerFailureText());
    return;
  }
  // One file is its full path; several are the folder, then each name.
  std::vector<std::string> parts = SplitText(result, ",");
  std::vector<std::string> paths;
  if (parts.size() < 2) {
    paths = parts;
  } else {
    std::string folder = TrimText(parts[0]);
    for (size_t i = 1; i < parts.size(); i++) {
      std::string name = TrimText(parts[i]);
      if (!name.empty()) paths.push_back(JoinFolderAndName(folder, name));
    }
  }
  std::string refused;
  for (const std::string &path : paths) {
    DBRefusal why;
    if (AddDBToList(path, 1, &why) < 0) refused += "\r\n" + path + ": " + RefusalText(why);
  }
  PutSettingsToIni(IniFile, shown);
  if (!refused.empty())
    ShowPlainMessage("These files were not added to the database list:" + refused);
}

void ScanProgramFolder() {
  std::string folder = ProgramFolder();
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*.mdb").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    if (DBCount() == 0) {
      std::string text = "You must download the Message Database files located at \r\n" +
                         MakeDownloadNotice() + "\r\n" +
                         "in order to use this database viewer or provide your own files.";
      ShowMessageBox(text.c_str(), "TALLIX Database Explorer located no database files!",
                     MB_ICONINFORMATION);
    }
    return;
  }
  do {
    std::string name = TrimText(found.cFileName);
    // "*.mdb" also matches longer extensions through their short names.
    bool mdb = name.size() >= 4 && LowerText(name.substr(name.size() - 4)) == ".mdb";
    if (name[0] != '.' && mdb && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      AddDBToList(folder + name, 1);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// Row i of both lists for DBList entry i: an empty REMOVE box; the USE box
// from Checked and the path.
static void AddDBRows(int i) {
  SetListCell(RemoveList, "", i, 0);
  SetRowChecked(RemoveList, i, false);
  SetListCell(NamesList, "", i, 0);
  SetListCell(NamesList, DBEntryPath(DBList[i]).c_str(), i, 1);
  SetRowChecked(NamesList, i, DBList[i].Checked != 0);
}

static void FillDBLists() {
  for (HWND list : {RemoveList, NamesList}) {
    ClearRows(list);
    SendMessageA(list, LVM_SETITEMCOUNT, DBCount() + 1, 0);
  }
  for (int i = 0; i < DBCount(); i++) AddDBRows(i);
}

// Swaps the marks and paths of row and its neighbour and moves the
// selection with them. Nothing happens without a selected row or at an end.
static void MoveDBRow(int row, bool down) {
  if (row < 0) return;
  int target = down ? row + 1 : row - 1;
  if (target < 0 || target >= GetRowCount(NamesList)) return;
  bool removeRow = GetRowChecked(RemoveList, row), removeTarget = GetRowChecked(RemoveList, target);
  bool useRow = GetRowChecked(NamesList, row), useTarget = GetRowChecked(NamesList, target);
  std::string pathRow = GetCellText(NamesList, row, 1);
  std::string pathTarget = GetCellText(NamesList, target, 1);
  SetRowChecked(RemoveList, target, removeRow);
  SetRowChecked(NamesList, target, useRow);
  SetListCell(NamesList, pathRow.c_str(), target, 1);
  SetRowChecked(RemoveList, row, removeTarget);
  SetRowChecked(NamesList, row, useTarget);
  SetListCell(NamesList, pathTarget.c_str(), row, 1);
  SelectRow(NamesList, target);
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(NamesList, LVM_SETITEMSTATE, row, (LPARAM)&item);
}

// The lists back into DBList, row i into entry i. A removed entry keeps its
// place with nothing in it: its path names no file, so the settings writer
// leaves it out (an empty Folder as well, since a Folder alone would name
// an existing folder).
static void ApplyDBLists() {
  int rows = std::min(GetRowCount(NamesList), DBCount());
  for (int i = 0; i < rows; i++) {
    if (GetRowChecked(RemoveList, i)) {
      DBList[i] = DBEntry{"", "", "", 0};
      continue;
    }
    DBEntry entry = DBEntryFromPath(GetCellText(NamesList, i, 1));
    entry.Checked = GetRowChecked(NamesList, i) ? 1 : 0;
    DBList[i] = entry;
  }
}

// DBList rebuilt as reading the settings file back would rebuild it, from
// the entries in memory: removed entries (and any whose file is gone) leave.
static void KeepDBListInMemory() {
  std::vector<DBEntry> entries;
  entries.swap(DBList);
  for (const DBEntry &entry : entries) {
    std::string path = DBEntryPath(entry);
    if (FileExists(path)) AddDBToList(path, entry.Checked);
  }
}

// OKAY: DBList from the lists, then through the settings file and back.
// The writer overwrites database keys only as far as the shortened list
// reaches, so keys of removed entries beyond it would come back on reading;
// they are purged first. A file that does not take the list is not read
// back, which would undo every change (or, without a file, empty the list):
// the changes hold for the session and the user is told.
static void ConfirmDBLists() {
  ApplyDBLists();
  if (FileExists(IniFile)) PurgeDBEntriesFromIni(IniFile);
  if (PutSettingsToIni(IniFile, *Shown)) {
    GetSettingsFromIni(IniFile);
    return;
  }
  KeepDBListInMemory();
  std::string text = "The database list could not be stored in the settings file " + IniFile +
                     ". The changes hold until TALLIX is closed.";
  ShowMessageBox(text.c_str(), "", MB_OK | MB_ICONWARNING);
}

// A NEW DB answer names a file in the program folder: a name only, which
// the file system takes as it stands.
static bool IsNewDatabaseName(const std::string &answer) {
  if (answer.find_first_of("\\/:*?\"<>|") != std::string::npos) return false;
  for (char c : answer)
    if ((unsigned char)c < 32) return false;
  std::string base = answer;
  if (base.size() >= 4 && LowerText(base.substr(base.size() - 4)) == ".mdb")
    base.resize(base.size() - 4);
  if (base.find_first_not_of('.') == std::string::npos) return false;
  // Device names stay devices whatever extension follows.
  std::string device = LowerText(TrimText(base.substr(0, base.find('.'))));
  static const char *const devices[] = {"con", "prn", "aux", "nul"};
  for (const char *name : devices)
    if (device == name) return false;
  bool numbered = device.size() == 4 && device[3] >= '1' && device[3] <= '9' &&
                  (device.compare(0, 3, "com") == 0 || device.compare(0, 3, "lpt") == 0);
  return !numbered;
}

static void NewDatabase() {
  std::string templatePath = ProgramFolder() + "template.tdb";
  if (!FileExists(templatePath)) {
    std::string text =
        "The file 'Template.tdb' has been deleted TALLIX cannot continue\r\n"
        "please copy it back to application folder\r\n"
        "You can get a new copy from the TALLIX website at:\r\n" +
        MakeDownloadNotice();
    ShowPlainMessage(text);
    return;
  }
  std::string answer = TrimText(InputBox("Enter New file Name", "In program Folder only", ""));
  if (answer.empty()) return;
  if (!IsNewDatabaseName(answer)) {
    std::string text = "'" + answer + "' cannot name a new database.\r\n" +
                       "Type a file name only (the file is made in the program folder), "
                       "without \\ / : * ? \" < > |, not dots alone and not a device name "
                       "such as CON or NUL.";
    ShowPlainMessage(text);
    return;
  }
  if (LowerText(answer.substr(answer.size() < 4 ? 0 : answer.size() - 4)) != ".mdb")
    answer += ".mdb";
  std::string path = ProgramFolder() + answer;
  if (FileExists(path)) {
    std::string text = "The file " + path + " already exists and was left as it is.\r\n" +
                       (FindDBEntry(path) >= 0 ? "It is in the database list already."
                                               : "To search it, add it with ADD DB.");
    ShowPlainMessage(text);
    return;
  }
  std::string message;
  if (!MakeNewDatabase(templatePath, path, &message)) {
    std::string text = "The database " + path + " could not be made:\r\n" + message;
    ShowPlainMessage(text);
    return;
  }
  DBRefusal why;
  if (AddDBToList(path, 1, &why) < 0) {
    DeleteFileA(path.c_str());
    std::string text = "The database " + path + " was not made: " + RefusalText(why) + ".";
    ShowPlainMessage(text);
    return;
  }
  AddDBRows(DBCount() - 1);
}

static void ShowRowMenu(HWND dialog) {
  POINT at;
  GetCursorPos(&at);
  int command = (int)TrackPopupMenu(RowMenu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x,
                                    at.y, 0, dialog, nullptr);
  if (command != kManageMenuUp && command != kManageMenuDown) return;
  int row = GetSelectedRow(NamesList);
  bool down = command == kManageMenuDown;
  TraceLine((down ? "Move Down" : "Move Up") + FormatNumber(row));
  MoveDBRow(row, down);
}

// The REMOVE list as wide as its column and a vertical scroll bar, so that
// it never scrolls sideways (the names list gives up the width), and as many
// rows high as the names list above its horizontal scroll bar, so that both
// lists can show the same rows to the last. Where the column already fits
// (Windows' wider system font) the width stays.
static void FitRemoveList() {
  RECT outer, client, names, namesClient;
  GetWindowRect(RemoveList, &outer);
  GetClientRect(RemoveList, &client);
  GetWindowRect(NamesList, &names);
  GetClientRect(NamesList, &namesClient);
  HWND dialog = GetParent(RemoveList);
  MapWindowPoints(nullptr, dialog, (POINT *)&outer, 2);
  MapWindowPoints(nullptr, dialog, (POINT *)&names, 2);
  // The edges alone, without whatever scroll bars the list shows now.
  const LONG style = GetWindowLongA(RemoveList, GWL_STYLE);
  const int frameWidth = (outer.right - outer.left) - client.right -
                         (style & WS_VSCROLL ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  const int frameHeight = (outer.bottom - outer.top) - client.bottom -
                          (style & WS_HSCROLL ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  const int width = std::max((int)(outer.right - outer.left),
                             (int)SendMessageA(RemoveList, LVM_GETCOLUMNWIDTH, 0, 0) +
                                 GetSystemMetrics(SM_CXVSCROLL) + frameWidth);
  const int wider = width - (outer.right - outer.left);
  // The names list's scroll bars come with its first paint: its columns
  // (the whole path) wider than it mean a horizontal one.
  int columns = 0;
  HWND header = (HWND)SendMessageA(NamesList, LVM_GETHEADER, 0, 0);
  for (int k = (int)SendMessageA(header, HDM_GETITEMCOUNT, 0, 0) - 1; k >= 0; k--)
    columns += (int)SendMessageA(NamesList, LVM_GETCOLUMNWIDTH, k, 0);
  int rowsHeight = namesClient.bottom;
  if (columns > namesClient.right && !(GetWindowLongA(NamesList, GWL_STYLE) & WS_HSCROLL))
    rowsHeight -= GetSystemMetrics(SM_CYHSCROLL);
  MoveWindow(RemoveList, outer.left, outer.top, width, rowsHeight + frameHeight, TRUE);
  if (wider > 0)
    MoveWindow(NamesList, names.left + wider, names.top, names.right - names.left - wider,
               names.bottom - names.top, TRUE);
}

static void InitManageDatabases(HWND dialog) {
  SetDialogScale(dialog, false);
  const DWORD listStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
  const DWORD listExStyle = WS_EX_CLIENTEDGE | WS_EX_TRANSPARENT;
  NamesList = CreateControl(WC_LISTVIEWA, dialog, "", kManageNamesList, 30, 0, 200, 200, listStyle,
                            listExStyle);
  RemoveList = CreateControl(WC_LISTVIEWA, dialog, "", kManageRemoveList, 0, 0, 31, 200, listStyle,
                             listExStyle);
  const DWORD buttonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_NOTIFY | BS_CENTER;
  const struct {
    const char *caption;
    int id, x, y, width;
  } buttons[] = {
      {"OKAY", kManageOkay, 30, 208, 32},     {"ADD DB", kManageAddDB, 70, 208, 32},
      {"NEW DB", kManageNewDB, 110, 208, 32}, {"CANCEL", kManageCancel, 150, 208, 32},
      {"Up", kManageUp, 232, 78, 26},         {"Down", kManageDown, 232, 108, 26},
  };
  for (const auto &b : buttons)
    CreateButton(b.caption, dialog, b.id, b.x, b.y, b.width, 14, buttonStyle, 0);
  for (HWND list : {RemoveList, NamesList})
    AddListExStyle(list, LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  InsertListColumn(RemoveList, 0, "REMOVE");
  InsertListColumn(NamesList, 1, "USE");
  InsertListColumn(NamesList, 2, "DB NAME");
  LinkListScrolling(RemoveList, NamesList);  // a mark stays beside its name
  FillDBLists();
  FitRemoveList();
  RowMenu = CreatePopupMenu();
  AppendMenuA(RowMenu, MF_STRING, kManageMenuUp, "Move Up");
  AppendMenuA(RowMenu, MF_STRING, kManageMenuDown, "Move Down");
  CenterWindow(dialog, nullptr, nullptr);
  ShowWindow(dialog, SW_SHOW);
}

static INT_PTR CALLBACK ManageDatabasesProc(HWND dialog, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitManageDatabases(dialog);
      break;
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) break;
      switch (LOWORD(wParam)) {
        case kManageUp:
        case kManageDown:
          MoveDBRow(GetSelectedRow(NamesList), LOWORD(wParam) == kManageDown);
          break;
        case kManageOkay:
          ConfirmDBLists();
          EndDialog(dialog, 0);
          break;
        case kManageAddDB:
          SelectDataFiles(*Shown);
          FillDBLists();
          break;
        case kManageNewDB:
          NewDatabase();
          break;
        case kManageCancel:
          EndDialog(dialog, 0);
          break;
      }
      break;
    case WM_CONTEXTMENU:
      ShowRowMenu(dialog);
      break;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      break;
    case WM_DESTROY:
      DestroyMenu(RowMenu);
      RowMenu = nullptr;
      NamesList = RemoveList = nullptr;
      break;
  }
  return 0;
}

void ManageDatabases(HWND owner, const ShownSettingsRecord &shown) {
  Shown = &shown;
  RunMemoryDialog(ManageDatabasesProc, "Manage Databases", owner, 50, 50, 260, 230, 0, 0, nullptr,
                  0);
  Shown = nullptr;
}
