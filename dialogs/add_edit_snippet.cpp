#include "dialogs/add_edit_snippet.h"

#include "codeview/code_view.h"
#include "dialogs/centering.h"
#include "dialogs/memory_dialog.h"
#include "settings/db_list.h"
#include "settings/ini_file.h"
#include "settings/settings_file.h"
#include "store/listing.h"
#include "store/snippet_store.h"
#include "toolkit/anchors.h"
#include "toolkit/forms.h"
#include "toolkit/helpers.h"
#include "toolkit/message_box.h"

const char SnippetDialogTitle[] = "TALLIX - Add/Edit Snippet";
const char *const SnippetTypes[8] = {"All",      "Console code", "GUI code",   "Graphics code",
                                     "CGI code", "Misc code",    "WinCe code", "Message"};
const char SnippetPlacementSection[] = "Add_Snip_DLG";
const char SnippetPlacementPrefix[] = "Add_Snip";

HWND SnippetDialog;
int SnippetRow = -1;
int SnippetRecordID = -1;

namespace {

// What AddEditSnippet was given, while the dialog is open.
const SnippetRowRecord *OpenedSnippet;
const std::string *SearchWords;
// The file of the snippet being edited; "" in add mode.
std::string EditedPath;

// Scrolling sideways lets a field take text wider than itself: without it a
// paste is cut at the field's width, silently, and the cut text is saved.
const DWORD kFieldStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | ES_AUTOHSCROLL;
const DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_NOTIFY;
const DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_HASSTRINGS;
const DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_NOTIFY | BS_CENTER;
const DWORD kBodyStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP;

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// Created in this order, which is the tab order.
void CreateSnippetControls(HWND dialog) {
  CreateEdit("", dialog, kSnippetSubject, 28, 18, 200, 8, kFieldStyle, WS_EX_CLIENTEDGE);
  CreateEdit("", dialog, kSnippetAuthor, 28, 30, 180, 8, kFieldStyle, WS_EX_CLIENTEDGE);
  CreateEdit("", dialog, kSnippetEmail, 28, 42, 180, 8, kFieldStyle, WS_EX_CLIENTEDGE);
  // The fields' labels end 2 units before them, as "Type" ends before its
  // list; ending at the field, a caption as wide as "Subject" touched it.
  CreateLabel("Subject", dialog, kSubjectLabel, 8, 18, 18, 8, kLabelStyle, 0);
  CreateLabel("Author", dialog, kAuthorLabel, 8, 30, 18, 8, kLabelStyle, 0);
  CreateLabel("Email", dialog, kEmailLabel, 8, 42, 18, 8, kLabelStyle, 0);
  CreateLabel("Database", dialog, kDatabaseLabel, 5, 8, 25, 8, kLabelStyle, 0);
  CreateLabel("Type", dialog, kTypeLabel, 138, 5, 12, 8, kLabelStyle, 0);
  // The lists' height is that of the dropped list.
  CreateComboBox(dialog, kSnippetDatabase, 34, 5, 88, 205, kListStyle, 0);
  CreateComboBox(dialog, kSnippetType, 152, 5, 48, 205, kListStyle, 0);
  CreateControl("Scintilla", dialog, "", kSnippetBody, 1, 54, 258, 95, kBodyStyle,
                WS_EX_CLIENTEDGE);
  CreateButton("Save && Exit", dialog, kSnippetSaveExit, 30, 160, 32, 20, kButtonStyle, 0);
  CreateButton("Save && Add", dialog, kSnippetSaveAdd, 70, 160, 32, 20, kButtonStyle, 0);
  CreateButton("Reset", dialog, kSnippetReset, 110, 160, 32, 20, kButtonStyle, 0);
  CreateButton("CANCEL", dialog, kSnippetCancel, 150, 160, 32, 20, kButtonStyle, 0);
  // The labels keep their right edge; the buttons have room on both sides.
  for (int id : {kSubjectLabel, kAuthorLabel, kEmailLabel, kTypeLabel})
    FitCaptionWidth(Item(dialog, id), FIT_LEFT);
  FitCaptionWidth(Item(dialog, kDatabaseLabel), FIT_RIGHT);
  for (int id : {kSnippetSaveExit, kSnippetSaveAdd, kSnippetReset, kSnippetCancel})
    FitCaptionWidth(Item(dialog, id), FIT_BOTH);
}

void AnchorSnippetControls(HWND dialog) {
  for (int id : {kSnippetSubject, kSnippetAuthor, kSnippetEmail})
    AnchorControl(Item(dialog, id), ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_TOP);
  AnchorControl(Item(dialog, kSnippetBody),
                ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_TOP | ANCHOR_BOTTOM);
  for (int id : {kSnippetSaveExit, kSnippetSaveAdd, kSnippetReset, kSnippetCancel})
    AnchorControl(Item(dialog, id), ANCHOR_BOTTOM);
}

// The placement stored by CANCEL. Without one (no rectangle stored) the
// dialog keeps its template size, centred over its owner, rather than being
// placed as an empty rectangle at the screen's corner.
void PlaceSnippetDialog(HWND dialog) {
  const std::string prefix = SnippetPlacementPrefix;
  auto stored = [&](const char *edge) {
    return GetIniInt(IniFile, SnippetPlacementSection, prefix + edge, 0);
  };
  if (stored(".right") > stored(".left") && stored(".bottom") > stored(".top")) {
    GetWindowFromIni(IniFile, SnippetPlacementSection, dialog, prefix, 0, 0, 0, 0);
    return;
  }
  CenterWindow(dialog, GetWindow(dialog, GW_OWNER), nullptr);
}

void StorePlacement(HWND dialog) {
  PutWindowToIni(IniFile, SnippetPlacementSection, dialog, SnippetPlacementPrefix);
}

void EnterAddMode(HWND dialog) {
  SnippetRow = -1;
  SnippetRecordID = -1;
  EditedPath.clear();
  ClearSnippetFields(dialog);
}

void OpenSnippetDialog(HWND dialog) {
  SetDialogScale(dialog, false);
  SnippetDialog = dialog;
  // The template size becomes the layout's reference and minimum.
  RegisterAnchorParent(dialog);
  CreateSnippetControls(dialog);
  SetFormIcon(dialog, 300);
  PlaceSnippetDialog(dialog);
  FillSnippetLists(dialog);
  const SnippetRowRecord &snippet = *OpenedSnippet;
  SnippetRow = snippet.row < 0 ? -1 : snippet.row;
  SnippetRecordID = SnippetRow == -1 ? -1 : LoadSnippetFields(dialog, snippet);
  EditedPath = SnippetRow == -1 ? "" : GetDBPathNameFromID((int)NumberFromText(snippet.database));
  ConfigureCodeView(Item(dialog, kSnippetBody), *SearchWords);
  ShowWindow(dialog, SW_SHOW);
}

std::string FieldText(HWND dialog, int id) { return TrimText(GetText(Item(dialog, id))); }

// The message for a field longer than its column, naming the field.
std::string FieldTooLongText(const char *field, size_t characters) {
  return std::string("The ") + field + " is too long to save:" + FormatNumber((double)characters) +
         " characters, at most" + FormatNumber(SnippetFieldLimit) + ". Nothing was saved.";
}

// A field's text as the control holds it: in Unicode, which the ANSI
// reading turns into the code page's characters without saying so.
std::wstring WideFieldText(HWND field) {
  const int length = GetWindowTextLengthW(field);
  std::wstring text((size_t)length + 1, L'\0');
  const int got = GetWindowTextW(field, &text[0], length + 1);
  text.resize(got > 0 ? (size_t)got : 0);
  return text;
}

// Whether count characters at text come back unchanged through the ANSI
// code page, which is what the database holds: none replaced by the default
// character ('?') and none by a look-alike ("best fit", e.g. A for A-macron).
bool SurvivesAnsi(const wchar_t *text, int count) {
  if (count == 0) return true;
  // A UTF-8 code page does not report default characters; the round trip
  // still finds them.
  BOOL usedDefault = FALSE;
  BOOL *asked = GetACP() == CP_UTF8 ? nullptr : &usedDefault;
  const int size =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, count, nullptr, 0, nullptr, asked);
  if (size <= 0) return false;
  std::string bytes((size_t)size, '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, count, &bytes[0], size, nullptr, asked);
  if (usedDefault) return false;
  const int back = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide((size_t)(back > 0 ? back : 0), L'\0');
  if (back > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, &wide[0], back);
  return wide.compare(0, wide.size(), text, (size_t)count) == 0;
}

// A character the database cannot store: where it is in the field's text
// (in UTF-16 units, as the field selects) and which one it is.
struct LostCharacter {
  bool found = false;
  size_t start = 0, units = 0;  // in the field's text
  size_t number = 0;            // from 1, a surrogate pair counting once
  unsigned codePoint = 0;
};

// The first character of text that does not survive the ANSI code page.
LostCharacter FindLostCharacter(const std::wstring &text) {
  LostCharacter lost;
  if (SurvivesAnsi(text.data(), (int)text.size())) return lost;
  size_t number = 1;
  for (size_t k = 0; k < text.size(); number++) {
    const bool pair =
        IS_HIGH_SURROGATE(text[k]) && k + 1 < text.size() && IS_LOW_SURROGATE(text[k + 1]);
    const size_t units = pair ? 2 : 1;
    if (!SurvivesAnsi(&text[k], (int)units)) {
      lost.found = true;
      lost.start = k;
      lost.units = units;
      lost.number = number;
      lost.codePoint = pair ? 0x10000u + (((unsigned)text[k] - 0xD800u) << 10) +
                                  ((unsigned)text[k + 1] - 0xDC00u)
                            : (unsigned)text[k];
      return lost;
    }
    k += units;
  }
  // Each character survives alone: nothing is lost.
  return LostCharacter();
}

// The message for such a character; a message box in the ANSI code page
// cannot show it, so it is named by its place and its Unicode number.
std::string LostCharacterText(const char *field, const LostCharacter &lost) {
  char codePoint[16];
  wsprintfA(codePoint, "U+%04X", lost.codePoint);
  return std::string("The ") + field +
         " holds characters that the database cannot store, the first at character" +
         FormatNumber((double)lost.number) + " (" + codePoint +
         "). Remove or replace them and save again. Nothing was saved.";
}

// Puts the caret on the character named, selected, so that it is found.
void SelectLostCharacter(HWND dialog, int id, const LostCharacter &lost) {
  HWND field = Item(dialog, id);
  SendMessageA(dialog, WM_NEXTDLGCTL, (WPARAM)field, TRUE);
  SendMessageW(field, EM_SETSEL, lost.start, lost.start + lost.units);
}

// Selects entry of a list when the list has it; otherwise the entry selected
// before stays, so that a save writes the entry the user sees (on Windows an
// index beyond the list would clear the selection).
void SelectListEntry(HWND dialog, int id, long entry) {
  if (entry >= 0 && entry < SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0))
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, entry, 0);
}

}  // namespace

void FillSnippetLists(HWND dialog) {
  HWND types = Item(dialog, kSnippetType), databases = Item(dialog, kSnippetDatabase);
  for (const char *type : SnippetTypes) SendMessageA(types, CB_ADDSTRING, 0, (LPARAM)type);
  SendMessageA(types, CB_SETCURSEL, 0, 0);
  for (const DBEntry &entry : DBList)
    SendMessageA(databases, CB_ADDSTRING, 0, (LPARAM)entry.Name.c_str());
  SendMessageA(databases, CB_SETCURSEL, 0, 0);
}

int LoadSnippetFields(HWND dialog, const SnippetRowRecord &snippet) {
  SetText(Item(dialog, kSnippetAuthor), TrimText(snippet.author).c_str());
  SetText(Item(dialog, kSnippetEmail), TrimText(snippet.email).c_str());
  SetText(Item(dialog, kSnippetSubject), TrimText(snippet.subject).c_str());
  SelectListEntry(dialog, kSnippetDatabase, NumberFromText(snippet.database));
  SelectListEntry(dialog, kSnippetType, NumberFromText(snippet.type));
  SetText(Item(dialog, kSnippetBody), snippet.body.c_str());
  return (int)NumberFromText(snippet.id);
}

int SaveSnippetFromDialog(HWND dialog, const std::string &editedPath, int recordID) {
  const std::string subject = FieldText(dialog, kSnippetSubject);
  if (subject.empty()) {
    ShowPlainMessage("Please Add a subject name to search by");
    return 1;
  }
  HWND body = Item(dialog, kSnippetBody);
  if (GetWindowTextLengthA(body) == 0) {
    ShowPlainMessage("No Code to Save");
    return 1;
  }
  if (DBList.empty()) {
    ShowPlainMessage(
        "There is no database to save into. Add one first with File, Manage database file(s).");
    return 1;
  }
  const std::string author = FieldText(dialog, kSnippetAuthor);
  const std::string email = FieldText(dialog, kSnippetEmail);
  const struct {
    const char *name;
    int id;
    const std::string &text;
  } fields[] = {{"subject", kSnippetSubject, subject},
                {"author", kSnippetAuthor, author},
                {"e-mail", kSnippetEmail, email}};
  for (const auto &field : fields) {
    // The code needs no such check: its editor holds the code page's
    // characters only and shows what it made of a pasted one.
    const LostCharacter lost = FindLostCharacter(WideFieldText(Item(dialog, field.id)));
    if (lost.found) {
      ShowPlainMessage(LostCharacterText(field.name, lost));
      SelectLostCharacter(dialog, field.id, lost);
      return 1;
    }
    if (field.text.size() > (size_t)SnippetFieldLimit) {
      ShowPlainMessage(FieldTooLongText(field.name, field.text.size()));
      return 1;
    }
  }
  const int type = (int)SendDlgItemMessageA(dialog, kSnippetType, CB_GETCURSEL, 0, 0);
  const int database = DBIndexFromCombo(Item(dialog, kSnippetDatabase), -1, DBComboEvery);
  return PutSnippetinDB(GetDBPathNameFromID(database), "Table1", subject, author, email, type,
                        GetText(body), editedPath, recordID) != 0;
}

void ClearSnippetFields(HWND dialog) {
  SetText(Item(dialog, kSnippetSubject), "");
  SetText(Item(dialog, kSnippetBody), "");
}

// Snippets written since the dialog opened, for AddEditSnippet's answer.
static int SnippetsWritten;

INT_PTR CALLBACK AddEditSnippetProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OpenSnippetDialog(dialog);
      break;
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) break;
      AnchorSnippetControls(dialog);
      UpdateAnchorParent(dialog);
      RedrawWindow(dialog, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      break;
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) break;
      switch (LOWORD(wParam)) {
        case kSnippetSaveExit:
          if (SaveSnippetFromDialog(dialog, EditedPath, SnippetRecordID) == 0) {
            SnippetsWritten++;
            EndDialog(dialog, 0);
          }
          break;
        case kSnippetSaveAdd:
          // Database, type, author and e-mail stay for the next new snippet.
          if (SaveSnippetFromDialog(dialog, EditedPath, SnippetRecordID) == 0) {
            SnippetsWritten++;
            EnterAddMode(dialog);
          }
          break;
        case kSnippetReset:
          EnterAddMode(dialog);
          break;
        case kSnippetCancel:
          StorePlacement(dialog);
          EndDialog(dialog, 0);
          break;
      }
      break;
    case WM_CLOSE:
      // The close box stores neither the snippet nor the placement.
      EndDialog(dialog, 0);
      break;
    case WM_DESTROY:
      RemoveAnchorParent(dialog);
      SnippetDialog = nullptr;
      SnippetRow = -1;
      SnippetRecordID = -1;
      EditedPath.clear();
      break;
  }
  return 0;
}

int AddEditSnippet(HWND owner, const SnippetRowRecord &snippet, const std::string &searchWords) {
  SnippetsWritten = 0;
  OpenedSnippet = &snippet;
  SearchWords = &searchWords;
  RunMemoryDialog(AddEditSnippetProc, SnippetDialogTitle, owner, 30, 30, 260, 190,
                  WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, WS_EX_WINDOWEDGE, "", 0);
  OpenedSnippet = nullptr;
  SearchWords = nullptr;
  return SnippetsWritten;
}
