// The Add/Edit Snippet dialog: writes a new snippet, or changes the one in a
// row of the results list, into the database chosen in the dialog.
#ifndef TALLIX_DIALOGS_ADD_EDIT_SNIPPET_H
#define TALLIX_DIALOGS_ADD_EDIT_SNIPPET_H

#include <windows.h>

#include <string>

// The snippet the dialog opens with, as the results list shows it: the
// row, its cells' texts as the list holds them, and the body the code view
// shows. Row -1 (the rest empty): a new snippet.
struct SnippetRowRecord {
  int row = -1;
  std::string id, author, email, subject, type, database;  // the ID, ..., DB columns
  std::string body;
};

// Runs the dialog modally over owner for snippet, its body highlighted
// with searchWords (lower case, each followed by one blank), and returns
// how many snippets it wrote (Save & Add may write several, Cancel after
// them keeps them). The caller refreshes the results list afterwards by
// its own rule.
int AddEditSnippet(HWND owner, const SnippetRowRecord &snippet, const std::string &searchWords);

// The dialog's controls (the labels have ids 3606, 3608, 3610, 3613, 3614).
const int kSnippetBody = 3601;  // "Scintilla"
const int kSnippetSaveExit = 3602;
const int kSnippetSaveAdd = 3603;
const int kSnippetReset = 3604;
const int kSnippetCancel = 3605;
const int kSnippetSubject = 3607;
const int kSnippetAuthor = 3609;
const int kSnippetEmail = 3611;
const int kSnippetDatabase = 3615;  // every DBList entry in list order: entry k is index k
const int kSnippetType = 3616;      // SnippetTypes: entry k is typecode k
const int kSubjectLabel = 3606;
const int kAuthorLabel = 3608;
const int kEmailLabel = 3610;
const int kDatabaseLabel = 3613;
const int kTypeLabel = 3614;

extern const char SnippetDialogTitle[];  // "TALLIX - Add/Edit Snippet"

// The type names; a snippet's typecode is its type's position.
extern const char *const SnippetTypes[8];

// Longest subject, author or e-mail the record holds (TEXT(255) columns of
// the template database). A longer one is refused, never cut.
constexpr int SnippetFieldLimit = 255;

// The settings section and key prefix of the dialog's placement.
extern const char SnippetPlacementSection[];  // "Add_Snip_DLG"
extern const char SnippetPlacementPrefix[];   // "Add_Snip"

// While the dialog is open: the dialog window, the results-list row it edits
// and that row's record ID; both -1 in add mode. Null and -1 otherwise.
extern HWND SnippetDialog;
extern int SnippetRow;
extern int SnippetRecordID;

// Fills the type list with SnippetTypes and the database list with the Name
// of every DBList entry, checked or not, in list order; selects entry 0 of
// both.
void FillSnippetLists(HWND dialog);

// Copies snippet into the dialog: author, e-mail and subject (trimmed,
// whole), the database and type entries its numbers name, and the body.
// Returns its ID, 0 when it is not a number.
int LoadSnippetFields(HWND dialog, const SnippetRowRecord &snippet);

// Saves the dialog's snippet through PutSnippetinDB into the chosen database:
// adds it (recordID -1) or edits record recordID of the file at editedPath,
// which turns into an add when another database is chosen. Refused, with a
// message and nothing written: a subject of blanks only, an empty body, an
// empty database list, a subject, author or e-mail that holds a character
// the ANSI code page lacks (the message names the field and the first such
// character, which is then selected) or is longer than SnippetFieldLimit
// (the message names the field), and what PutSnippetinDB refuses (a body
// longer than SnippetCodeLimit). Returns 0 when the snippet was written, 1
// when not; the dialog then keeps everything typed.
int SaveSnippetFromDialog(HWND dialog, const std::string &editedPath, int recordID);

// Empties the subject and the body; author, e-mail and both lists stay.
void ClearSnippetFields(HWND dialog);

INT_PTR CALLBACK AddEditSnippetProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
