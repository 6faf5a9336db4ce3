#include "mainwindow/results_list.h"

#include <commctrl.h>

#include "codeview/scintilla_interface.h"
#include "data/result_grid.h"
#include "dialogs/pickers.h"
#include "mainwindow/program_windows.h"
#include "mainwindow/search_marks.h"
#include "settings/db_list.h"
#include "settings/settings_file.h"
#include "store/listing.h"
#include "store/snippet_store.h"
#include "toolkit/forms.h"
#include "toolkit/helpers.h"
#include "toolkit/list_rows.h"
#include "toolkit/list_view.h"

std::string ListCutNote;

// The font the list was last given by this file; released when replaced.
static HFONT ListFont;

void CreateResultColumns() {
  static const struct {
    const char *title;
    int width;
  } columns[ResultColumnCount] = {{"ID:", 50},     {"Date:", 110},    {"Author:", 100},
                                  {"Email:", 120}, {"Subject:", 400}, {"Rev:", 50},
                                  {"Type:", 40},   {"DB:", 40}};
  SendMessageA(hResultsList, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), TRUE);
  AddListExStyle(hResultsList, LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES | LVS_EX_GRIDLINES);
  for (int k = 0; k < ResultColumnCount; k++) {
    LVCOLUMNA column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = columns[k].width;
    column.pszText = (char *)columns[k].title;
    column.iSubItem = k;
    SendMessageA(hResultsList, LVM_INSERTCOLUMNA, k, (LPARAM)&column);
  }
}

void NoteListCut() {
  ListCutNote.clear();
  if (RowLimitReached)
    ListCutNote =
        "   (The record count cut this list short: Configure, Change Record Count"
        " raises it.)";
}

void ListSelectedDatabase() {
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_APPSTARTING));
  CurrentDBIndex = DBIndexFromCombo(hDatabaseCombo, -1, DBComboChecked);
  ClearRows(hResultsList);
  RowLimitReached = 0;
  std::vector<ListRow> rows;
  ListDB(GetDBPathNameFromID(CurrentDBIndex), &rows);
  InsertListRows(hResultsList, 0, rows);
  NoteListCut();
  SetCursor(old ? old : LoadCursor(nullptr, IDC_ARROW));
  SelectFirstRow();
  // The list holds the listing now, whoever asked for it (a delete, Manage
  // Databases): the refreshes after Add, Edit and Save Code window must list
  // again, not bring back a search the list no longer shows.
  SearchResultsShown = 0;
}

SnippetRef SelectedSnippet() {
  const int row = GetSelectedRow(hResultsList);
  return {(int)NumberFromText(GetCellText(hResultsList, row, IdColumn)),
          GetDBPathNameFromID((int)NumberFromText(GetCellText(hResultsList, row, DatabaseColumn)))};
}

SnippetRowRecord SnippetRowShown(int row) {
  SnippetRowRecord snippet;
  if (row < 0 || row >= GetRowCount(hResultsList)) return snippet;
  snippet.row = row;
  snippet.id = GetCellText(hResultsList, row, IdColumn);
  snippet.author = GetCellText(hResultsList, row, AuthorColumn);
  snippet.email = GetCellText(hResultsList, row, EmailColumn);
  snippet.subject = GetCellText(hResultsList, row, SubjectColumn);
  snippet.type = GetCellText(hResultsList, row, TypeColumn);
  snippet.database = GetCellText(hResultsList, row, DatabaseColumn);
  snippet.body = GetText(hCodeView);
  return snippet;
}

void SelectFirstRow() {
  // Emptied before it was filled, the list has no selection, so selecting
  // row 0 is a change and its notification shows the snippet: showing it
  // here as well would read the body a second time.
  if (GetRowCount(hResultsList) > 0 && GetFirstSelectedRow(hResultsList) != 0)
    SelectRow(hResultsList, 0);
  else
    ShowSelectedSnippet();
}

void ShowSelectedSnippet() {
  SetWindowTextA(hCodeView, "");
  int row = GetFirstSelectedRow(hResultsList);
  std::string subject = GetShortCellText(hResultsList, row, SubjectColumn);
  int ID = (int)NumberFromText(GetCellText(hResultsList, row, IdColumn));
  int database = (int)NumberFromText(GetCellText(hResultsList, row, DatabaseColumn));
  std::string path = GetDBPathNameFromID(database);
  std::string code;
  if (ID != 0 && FileExists(path) && GetSnippetCode(path, "Table1", ID, &code) == 0)
    SetWindowTextA(hCodeView, code.c_str());
  MarkSearchInCodeView();
  // The loaded code is where editing starts: an undo must not take it away
  // (and leave an empty body for Save Code window to store).
  SendMessageA(hCodeView, SCI_EMPTYUNDOBUFFER, 0, 0);
  if (!ListReady) return;
  SendMessageA(hCodeView, SCI_GOTOLINE, 0, 0);
  std::string status = "Viewing No:" + FormatNumber(row + 1) + " of " +
                       FormatNumber(GetRowCount(hResultsList)) + " Subjects" +
                       "   Subject Title: " + subject + ListCutNote;
  SetWindowTextA(hStatusBar, status.c_str());
}

LRESULT MsgListNotify(const NMHDR *header) {
  LRESULT served;
  if (ServeListRows(header, &served)) return served;
  switch (header->code) {
    case LVN_ITEMCHANGED: {
      // Only a change of selection shows anything: a focus change alone
      // would read the same body again.
      const NMLISTVIEW *change = (const NMLISTVIEW *)header;
      if (!(change->uChanged & LVIF_STATE) ||
          ((change->uNewState ^ change->uOldState) & LVIS_SELECTED))
        ShowSelectedSnippet();
      break;
    }
    // Only these carry the NMITEMACTIVATE layout, with the item and sub-item
    // right after the header.
    case NM_CLICK:
    case NM_RCLICK:
    case NM_DBLCLK:
    case NM_RDBLCLK:
    case LVN_ITEMACTIVATE: {
      const NMITEMACTIVATE *activate = (const NMITEMACTIVATE *)header;
      CurrentCell.row = activate->iItem;
      CurrentCell.column = activate->iSubItem;
      break;
    }
  }
  return 0;
}

void ApplyListFont(HWND list, const std::string &face, int points) {
  HFONT font = MakeFont(face.c_str(), (float)(points == 0 ? 8 : points), FW_DONTCARE, FALSE, FALSE,
                        FALSE, ANSI_CHARSET);
  if (!font) return;
  SendMessageA(list, WM_SETFONT, (WPARAM)font, TRUE);
  if (ListFont) DeleteObject(ListFont);
  ListFont = font;
}

// The font list draws with: its own, the system font when it has none.
static HFONT ShownListFont(HWND list) {
  HFONT font = (HFONT)SendMessageA(list, WM_GETFONT, 0, 0);
  return font ? font : (HFONT)GetStockObject(SYSTEM_FONT);
}

void ChangeListviewFont(HWND list) {
  lstrcpynA(FontChoice.LogFont.lfFaceName, IniSettings.LV_Font.c_str(),
            sizeof FontChoice.LogFont.lfFaceName);
  FontChoice.PointSize = IniSettings.LV_FontSize;
  if (FontDialog(1, hMainForm, ShownListFont(list))) {
    IniSettings.LV_Font = FontChoice.LogFont.lfFaceName;
    IniSettings.LV_FontSize = FontChoice.PointSize;
    ApplyListFont(list, IniSettings.LV_Font, IniSettings.LV_FontSize);
  }
  RedrawWindow(list, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}
