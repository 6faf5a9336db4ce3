// The Add/Edit Snippet dialog opened for real over the test window and
// driven by messages from inside its modal loop; the snippets go into
// scratch databases made from the template.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "add_edit_fixture.h"
#include "dialogs/add_edit_snippet.h"
#include "settings/db_list.h"
#include "settings/ini_file.h"
#include "store/snippet_store.h"
#include "store/store_fixture.h"
#include "store/store_window.h"
#include "support/test_support.h"
#include "toolkit/forms.h"
#include "toolkit/helpers.h"
#include "toolkit/list_view.h"

namespace {

using Texts = std::vector<std::string>;
const std::string kAcute(1, (char)180);

// Collects the text of every watched window whose caption is not the snippet dialog's title, in
// the order the windows were seen. ForgetMessageBoxes clears what was seen, so a test that counts
// boxes calls it before each opening.
Texts MessageBoxTexts() {
  Texts texts;
  for (const SeenDialog &seen : SeenDialogs())
    if (seen.caption != SnippetDialogTitle) texts.push_back(seen.text);
  return texts;
}

// The helpers below act on the live dialog from inside its modal loop. Each message is sent, not
// posted, so the dialog's handling is finished before the helper returns.
std::string Text(HWND dialog, int id) { return GetText(GetDlgItem(dialog, id)); }
// Sets the whole text at once with the ANSI call, without focus or keystrokes.
void Type(HWND dialog, int id, const std::string &text) {
  SetWindowTextA(GetDlgItem(dialog, id), text.c_str());
}
// The combo box's selected index, or -1 when nothing is selected.
int Selected(HWND dialog, int id) {
  return (int)SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
}
// CB_SETCURSEL changes the selection without sending a CBN_SELCHANGE notification, so the dialog
// only sees the choice when it reads the list itself.
void Choose(HWND dialog, int id, int entry) {
  SendDlgItemMessageA(dialog, id, CB_SETCURSEL, entry, 0);
}
// Sends WM_COMMAND the way the button would, with its handle as lParam. The command handler has
// run, and any message box it raised has been answered, before Capture reads the fields again.
void Click(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

// A field's text as the control holds it, in Unicode.
std::wstring WideText(HWND dialog, int id) {
  // Reads through the W calls so that characters outside the ANSI code page come back as they are,
  // not as '?'.
  HWND field = GetDlgItem(dialog, id);
  // One extra unit leaves room for the terminating null.
  std::wstring text((size_t)GetWindowTextLengthW(field) + 1, L'\0');
  // Cuts the string to the number of units actually copied, which drops the null. An empty field
  // gives an empty string.
  text.resize((size_t)GetWindowTextW(field, &text[0], (int)text.size()));
  return text;
}

// The ways text reaches a field: set whole, or pasted over the whole field
// as the replacement of its selection or from the clipboard.
enum class Entry { Set, ReplaceSelection, Paste };
// Indexed by (int)Entry, so the order of these names must match the enum's order.
const char *const EntryNames[] = {"set", "replacing the selection", "pasted"};

// Puts text on the clipboard as CF_UNICODETEXT with no owner window. It returns false only when
// the clipboard cannot be opened or the memory cannot be allocated.
bool PutOnClipboard(const std::wstring &text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  // The null is copied as well. For example, 3 characters take (3 + 1) * 2 = 8 bytes.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory) {
    CopyMemory(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    // Once SetClipboardData succeeds, the clipboard owns the memory, so the memory is freed here
    // only when that call fails.
    if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
  }
  CloseClipboard();
  return memory != nullptr;
}

// Set replaces the text outright. The other two ways first select everything, from 0 to -1, so
// that the new text replaces the whole field the way a user's select-all followed by a paste
// would.
void Enter(HWND dialog, int id, const std::wstring &text, Entry how) {
  HWND field = GetDlgItem(dialog, id);
  if (how == Entry::Set) {
    SetWindowTextW(field, text.c_str());
    return;
  }
  SendMessageW(field, EM_SETSEL, 0, -1);
  if (how == Entry::ReplaceSelection) {
    SendMessageW(field, EM_REPLACESEL, TRUE, (LPARAM)text.c_str());
  } else {
    // ASSERT_TRUE in a void function returns from Enter when it fails, so no paste is attempted
    // with a stale clipboard.
    ASSERT_TRUE(PutOnClipboard(text));
    SendMessageW(field, WM_PASTE, 0, 0);
  }
}

// The combo box's entries in list order. A box with no entries gives an empty vector, which the
// no-database test relies on.
Texts Entries(HWND dialog, int id) {
  Texts texts;
  int count = (int)SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0);
  for (int k = 0; k < count; k++) {
    // CB_GETLBTEXTLEN does not count the terminating null, so one more char is reserved for it.
    std::string text(SendDlgItemMessageA(dialog, id, CB_GETLBTEXTLEN, k, 0) + 1, '\0');
    SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, k, (LPARAM)&text[0]);
    // Going through c_str drops the trailing null, so each entry compares equal to a plain
    // literal.
    texts.push_back(text.c_str());
  }
  return texts;
}

// Everything the user sees of a snippet in the dialog, and its mode.
struct DialogState {
  // The texts of the four edit fields, read through ANSI.
  std::string subject, author, email, body;
  // Selected indexes of the database and type combo boxes.
  int database, type;
  // Read from SnippetRow and SnippetRecordID. The tests expect -1 in both while a new snippet is
  // being added, and the listed row and its record ID while one is being edited.
  int row, recordID;
  // Compares every member, so a single EXPECT_EQ checks the whole dialog at once.
  bool operator==(const DialogState &o) const {
    return subject == o.subject && author == o.author && email == o.email && body == o.body &&
           database == o.database && type == o.type && row == o.row && recordID == o.recordID;
  }
};

// Lets gtest print a DialogState on failure. Each text is cut to 40 characters and followed by its
// full length in parentheses, so a 65 100-character body prints as 40 characters and "(65100)".
std::ostream &operator<<(std::ostream &out, const DialogState &s) {
  return out << "subject \"" << s.subject.substr(0, 40) << "\" (" << s.subject.size()
             << "), author \"" << s.author.substr(0, 40) << "\" (" << s.author.size()
             << "), e-mail \"" << s.email.substr(0, 40) << "\" (" << s.email.size() << "), body \""
             << s.body.substr(0, 40) << "\" (" << s.body.size() << "), database " << s.database
             << ", type " << s.type << ", row " << s.row << ", record " << s.recordID;
}

// Values appear in the order DialogState declares its members, because the return uses aggregate
// initialisation.
DialogState Capture(HWND dialog) {
  return {Text(dialog, kSnippetSubject),
          Text(dialog, kSnippetAuthor),
          Text(dialog, kSnippetEmail),
          Text(dialog, kSnippetBody),
          Selected(dialog, kSnippetDatabase),
          Selected(dialog, kSnippetType),
          SnippetRow,
          SnippetRecordID};
}

// A control's rectangle in the dialog's client area.
RECT ClientRect(HWND dialog, int id) {
  RECT rect = {};
  // Gives the control's rectangle in screen coordinates.
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  // Maps both corners, the RECT read as two POINTs, from the desktop (nullptr) into the dialog's
  // client area.
  MapWindowPoints(nullptr, dialog, (POINT *)&rect, 2);
  return rect;
}

// Checks the dialog's opening state for a new snippet and for a listed row, the contents of both
// combo boxes, and the tab order of the controls.
TEST_F(AddEditSnippetTest, OpensEmptyToAddAndWithTheRowsValuesToEdit) {
  NewDatabase("first");
  // This database becomes DBList entry 1, after "first", which is entry 0.
  std::string second = NewDatabase("second", 0);
  int greeting =
      InsertStoredSnippet(second, "Greeting", "body", "06/01/09 10:00:00", "ann", "ann@x.org");
  InsertStoredSnippet(second, "Older", "body", "05/17/08 14:03:09", "bob", "bob@y.org");
  // Lists the second database, the one holding both records, into the results list.
  List(1);
  int row = RowOf(greeting);
  ASSERT_GE(row, 0);
  // The code view's text, with its quotes, apostrophes and CR-LF pairs, must reach the body field
  // exactly as written.
  const std::string shownCode = "Print \"hi\"\r\n' 'quoted'\r\n";
  SetWindowTextA(StoreCodeView, shownCode.c_str());

  std::vector<int> order;
  DialogState forNew = {}, forRow = {};
  Texts databases, types;
  DialogRun run = RunDialog(-1, [&](HWND dialog) {
    forNew = Capture(dialog);
    databases = Entries(dialog, kSnippetDatabase);
    types = Entries(dialog, kSnippetType);
    // Walks the child windows in z order, which for dialog controls is the order they were
    // created.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      order.push_back(GetDlgCtrlID(child));
  });
  EXPECT_TRUE(run.ran);
  // A new snippet opens with every field empty, the first entry of each list selected, and -1 for
  // both the row and the record.
  EXPECT_EQ(forNew, (DialogState{"", "", "", "", 0, 0, -1, -1}));
  // Lists every DBList entry by name.
  EXPECT_EQ(databases, (Texts{"first", "second"})) << "every entry, checked or not";
  EXPECT_EQ(types, (Texts{"All", "Console code", "GUI code", "Graphics code", "CGI code",
                          "Misc code", "WinCe code", "Message"}));
  EXPECT_EQ(order, (std::vector<int>{3607, 3609, 3611, 3606, 3608, 3610, 3613, 3614, 3615, 3616,
                                     3601, 3602, 3603, 3604, 3605}))
      << "creation order, which is the tab order";

  run = RunDialog(row, [&](HWND dialog) { forRow = Capture(dialog); });
  EXPECT_TRUE(run.ran);
  // Database entry 1 is "second", the database the row came from. The edit mode is shown by the
  // listed row and by the ID that InsertStoredSnippet returned.
  EXPECT_EQ(forRow, (DialogState{"Greeting", "ann", "ann@x.org", shownCode, 1, 2, row, greeting}));

  // A database or type the lists do not hold leaves their first entry shown.
  SetListCell(StoreList, " 2", row, 7);
  SetListCell(StoreList, " 8", row, 6);
  DialogState forStrangeRow = {};
  RunDialog(row, [&](HWND dialog) { forStrangeRow = Capture(dialog); });
  EXPECT_EQ(forStrangeRow,
            (DialogState{"Greeting", "ann", "ann@x.org", shownCode, 0, 0, row, greeting}));
  // None of the three openings raised a message box.
  EXPECT_TRUE(MessageBoxTexts().empty());
}

// Each refusal must keep the dialog open, leave every field and selection as typed, show exactly
// one message, and write no record.
TEST_F(AddEditSnippetTest, RefusalsKeepTheDialogAndWriteNothing) {
  std::string path = NewDatabase("snips");
  // Builds the expected text of a length refusal. For the 300-character subject it reads "... too
  // long to save: 300 characters, at most 255. ...".
  auto tooLong = [](const char *field, int length) {
    return std::string("The ") + field + " is too long to save: " + std::to_string(length) +
           " characters, at most 255. Nothing was saved.";
  };
  const struct {
    const char *name;
    std::string subject, author, email, body, message;
  } cases[] = {
      {"subject of blanks only", " \t  ", "ann", "", "Print\r\n",
       "Please Add a subject name to search by"},
      {"empty body", "Subject", "", "", "", "No Code to Save"},
      {"300-character subject", std::string(300, 's'), "", "", "b", tooLong("subject", 300)},
      {"256-character author", "S", std::string(256, 'a'), "", "b", tooLong("author", 256)},
      {"256-character e-mail", "S", "", std::string(256, 'e'), "b", tooLong("e-mail", 256)},
      {"body beyond the store's limit", "S", "", "", std::string(SnippetCodeLimit + 1, 'b'),
       "The code is too long to save: 65534 characters, at most 65533. Nothing was saved."},
  };
  // Every case is tried with both Save buttons, which makes twelve openings in all, each against
  // the same empty database.
  for (const auto &c : cases) {
    for (int button : {kSnippetSaveExit, kSnippetSaveAdd}) {
      SCOPED_TRACE(std::string(c.name) +
                   (button == kSnippetSaveExit ? ", Save && Exit" : ", Save && Add"));
      // Clears the boxes seen so far so that exactly this opening's message is compared.
      ForgetMessageBoxes();
      DialogState typed = {}, after = {};
      DialogRun run = RunDialog(-1, [&](HWND dialog) {
        Type(dialog, kSnippetSubject, c.subject);
        Type(dialog, kSnippetAuthor, c.author);
        Type(dialog, kSnippetEmail, c.email);
        Type(dialog, kSnippetBody, c.body);
        // A non-default type also checks that a refusal keeps the list's selection.
        Choose(dialog, kSnippetType, 3);
        typed = Capture(dialog);
        Click(dialog, button);
        after = Capture(dialog);
      });
      EXPECT_TRUE(run.stayedOpen);
      EXPECT_EQ(typed.subject, c.subject) << "the field holds the whole text";
      EXPECT_EQ(after, typed);
      EXPECT_EQ(MessageBoxTexts(), (Texts{c.message}));
    }
  }
  // Checked once after all twelve attempts: none of them wrote a record.
  EXPECT_EQ(CountSnippets(path), 0);
}

// Fields of exactly 255 characters pass the length check. A body of blanks counts as code, while a
// subject of blanks was refused above.
TEST_F(AddEditSnippetTest, FullLengthFieldsAndABodyOfBlanksAreSavedWhole) {
  std::string path = NewDatabase("snips");
  const std::string subject(255, 's'), author(255, 'a'), email(255, 'e');
  DialogRun run = RunDialog(-1, [&](HWND dialog) {
    Type(dialog, kSnippetSubject, subject);
    Type(dialog, kSnippetAuthor, author);
    Type(dialog, kSnippetEmail, email);
    Type(dialog, kSnippetBody, "   ");
    Click(dialog, kSnippetSaveExit);
  });
  EXPECT_FALSE(run.stayedOpen);
  EXPECT_TRUE(MessageBoxTexts().empty());
  // Record 1 is the first record written into the fresh database.
  StoredSnippet stored = ReadStoredSnippet(path, 1);
  ASSERT_TRUE(stored.found);
  EXPECT_EQ(stored.subject, subject);
  EXPECT_EQ(stored.author, author);
  EXPECT_EQ(stored.email, email);
  EXPECT_EQ(stored.msgcode, "   ");
}

// A single-line field without sideways scrolling took only as much of a
// paste as fit its width: the rest was lost unsaid, and the cut text saved.
TEST_F(AddEditSnippetTest, APastedFieldKeepsItsWholeTextToSaveOrRefuse) {
  // Each field is tried just over and exactly at the limit of 255, once replacing the selection
  // and once pasted from the clipboard.
  const struct {
    int id;
    const char *name;
    std::string StoredSnippet::*column;
    size_t length;
    bool saved;
  } cases[] = {
      {kSnippetSubject, "subject", &StoredSnippet::subject, 300, false},
      {kSnippetSubject, "subject", &StoredSnippet::subject, 255, true},
      {kSnippetAuthor, "author", &StoredSnippet::author, 256, false},
      {kSnippetAuthor, "author", &StoredSnippet::author, 255, true},
      {kSnippetEmail, "e-mail", &StoredSnippet::email, 300, false},
      {kSnippetEmail, "e-mail", &StoredSnippet::email, 255, true},
  };
  for (const auto &c : cases) {
    for (Entry how : {Entry::ReplaceSelection, Entry::Paste}) {
      SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.length) + ", " +
                   EntryNames[(int)how]);
      ForgetMessageBoxes();
      std::string path = NewDatabase("snips" + std::to_string(DBCount()));
      // The field's text repeats the first letter of its name, for example 300 's' characters for
      // the subject.
      const std::string text(c.length, c.name[0]);
      std::string held;
      DialogRun run = RunDialog(-1, [&](HWND dialog) {
        Choose(dialog, kSnippetDatabase, DBCount() - 1);
        if (c.id != kSnippetSubject) Type(dialog, kSnippetSubject, "S");
        Type(dialog, kSnippetBody, "b");
        // Widened byte by byte, which is exact because the text is plain ASCII.
        Enter(dialog, c.id, std::wstring(text.begin(), text.end()), how);
        held = Text(dialog, c.id);
        Click(dialog, kSnippetSaveExit);
      });
      // The field must hold every character entered, whatever its visible width.
      EXPECT_EQ(held.size(), c.length) << "the field holds the whole text";
      EXPECT_EQ(run.stayedOpen, !c.saved);
      if (c.saved) {
        EXPECT_TRUE(MessageBoxTexts().empty());
        EXPECT_EQ(ReadStoredSnippet(path, 1).*c.column, text);
      } else {
        EXPECT_EQ(MessageBoxTexts(), (Texts{std::string("The ") + c.name +
                                            " is too long to save: " + std::to_string(c.length) +
                                            " characters, at most 255. Nothing was saved."}));
        EXPECT_EQ(CountSnippets(path), 0);
      }
    }
  }
}

// The fields hold Unicode; read in the ANSI code page, a character it lacks
// became '?' (or a look-alike) in the database while the field showed it.
TEST_F(AddEditSnippetTest, ACharacterTheDatabaseCannotStoreIsNamedAndNothingSaved) {
  // Builds the expected refusal. The character is counted from 1, and its code point is written in
  // U+ form.
  auto refused = [](const char *field, int number, const char *codePoint) {
    return std::string("The ") + field +
           " holds characters that the database cannot store, the first at character " +
           std::to_string(number) + " (" + codePoint +
           "). Remove or replace them and save again. Nothing was saved.";
  };
  const struct {
    const char *name;
    int id;
    std::wstring text;
    // start and units are offsets in UTF-16 units within the field. A character outside the Basic
    // Multilingual Plane takes two units.
    size_t start, units;  // the character selected afterwards
    std::string message;
  } cases[] = {
      {"Cyrillic subject", kSnippetSubject, L"It's \u00e9 \u20ac \u0416\u0443\u043a \"q\"", 9, 1,
       refused("subject", 10, "U+0416")},
      {"author with a best-fit look-alike", kSnippetAuthor, L"\u0100nne", 0, 1,
       refused("author", 1, "U+0100")},
      {"e-mail with a surrogate pair", kSnippetEmail, L"a\U0001F600b\u0416@x.org", 1, 2,
       refused("e-mail", 2, "U+1F600")},
  };
  for (const auto &c : cases) {
    // Both plain setting and pasting must be refused the same way.
    for (Entry how : {Entry::Set, Entry::Paste}) {
      SCOPED_TRACE(std::string(c.name) + ", " + EntryNames[(int)how]);
      ForgetMessageBoxes();
      std::string path = NewDatabase("snips" + std::to_string(DBCount()));
      std::wstring before, after;
      DWORD selStart = 0, selEnd = 0;
      bool focused = false;
      DialogRun run = RunDialog(-1, [&](HWND dialog) {
        Choose(dialog, kSnippetDatabase, DBCount() - 1);
        Type(dialog, kSnippetSubject, "S");
        Type(dialog, kSnippetBody, "b");
        Enter(dialog, c.id, c.text, how);
        before = WideText(dialog, c.id);
        Click(dialog, kSnippetSaveExit);
        after = WideText(dialog, c.id);
        // EM_GETSEL writes the selection's start and end into the two DWORDs.
        SendDlgItemMessageW(dialog, c.id, EM_GETSEL, (WPARAM)&selStart, (LPARAM)&selEnd);
        focused = GetFocus() == GetDlgItem(dialog, c.id);
      });
      EXPECT_TRUE(run.stayedOpen);
      EXPECT_TRUE(before == c.text) << "the field holds what was put in";
      EXPECT_TRUE(after == c.text) << "and keeps it";
      EXPECT_EQ(MessageBoxTexts(), (Texts{c.message}));
      EXPECT_EQ(CountSnippets(path), 0);
      // After the refusal, focus is on the field that holds the character.
      EXPECT_TRUE(focused);
      EXPECT_EQ(selStart, c.start);
      // The offending character, and only it, is left selected.
      EXPECT_EQ(selEnd, c.start + c.units);
    }
  }
}

TEST_F(AddEditSnippetTest, CharactersOfTheCodePageArePastedAndSavedAsTheyAre) {
  std::string path = NewDatabase("snips");
  DialogRun run = RunDialog(-1, [&](HWND dialog) {
    Enter(dialog, kSnippetSubject, L"It's \u00e9 \u20ac \"q\"", Entry::Paste);
    Enter(dialog, kSnippetAuthor, L"Zo\u00eb \u00ff", Entry::Paste);
    Type(dialog, kSnippetBody, "b");
    Click(dialog, kSnippetSaveExit);
  });
  EXPECT_FALSE(run.stayedOpen);
  EXPECT_TRUE(MessageBoxTexts().empty());
  StoredSnippet stored = ReadStoredSnippet(path, 1);
  EXPECT_EQ(stored.subject, "It's \xe9 \x80 \"q\"");
  EXPECT_EQ(stored.author, "Zo\xeb \xff");
}

// The code's editor holds the code page's characters only: a character the
// page lacks shows as '?' at once, and the code is saved as shown.
TEST_F(AddEditSnippetTest, CodePastedWithACharacterTheCodePageLacksIsSavedAsShown) {
  // Unlike the single-line fields, the body holds only code-page text, so what it shows after the
  // paste is exactly what is stored.
  std::string path = NewDatabase("snips");
  std::string shown;
  DialogRun run = RunDialog(-1, [&](HWND dialog) {
    Type(dialog, kSnippetSubject, "S");
    // The paste carries one character the page lacks and one it holds.
    ASSERT_TRUE(PutOnClipboard(L"Print \"\u0416\u00e9\""));
    SendDlgItemMessageW(dialog, kSnippetBody, WM_PASTE, 0, 0);
    shown = Text(dialog, kSnippetBody);
    Click(dialog, kSnippetSaveExit);
  });
  EXPECT_FALSE(run.stayedOpen);
  // The Cyrillic letter is already '?' in the editor, while é is kept as its code-page byte.
  EXPECT_EQ(shown, "Print \"?\xe9\"");
  EXPECT_TRUE(MessageBoxTexts().empty());
  EXPECT_EQ(ReadStoredSnippet(path, 1).msgcode, shown);
}

// Adds a record and then edits it through the results list. The test checks trimming, the email
// default, type, revision, and the conversion of the body on the way in and out.
TEST_F(AddEditSnippetTest, SaveAndExitAddsThenEditsTheSameRecord) {
  std::string path = NewDatabase("snips");
  DialogRun run = RunDialog(-1, [&](HWND dialog) {
    Type(dialog, kSnippetSubject, "  Don't panic  ");
    Type(dialog, kSnippetAuthor, " bob ");
    Choose(dialog, kSnippetType, 3);
    Type(dialog, kSnippetBody, "Print 'x'\r\nEnd\r\n");
    Click(dialog, kSnippetSaveExit);
  });
  EXPECT_TRUE(run.ran);
  EXPECT_FALSE(run.stayedOpen);
  ASSERT_EQ(CountSnippets(path), 1);
  StoredSnippet added = ReadStoredSnippet(path, 1);
  ASSERT_TRUE(added.found);
  // Blanks are trimmed from both ends of the subject and the author.
  EXPECT_EQ(added.subject, "Don't panic");
  EXPECT_EQ(added.author, "bob");
  // An empty email is stored as "-".
  EXPECT_EQ(added.email, "-");
  EXPECT_EQ(added.typecode, "3");
  EXPECT_EQ(added.revision, "1");
  // In storage, each apostrophe becomes kAcute and each CR-LF becomes a bare LF.
  EXPECT_EQ(added.msgcode, "Print " + kAcute + "x" + kAcute + "\nEnd\n");

  List(0);
  // Selects the new row and loads its stored code into the code view, as the main window would
  // before opening the dialog.
  SelectListRow(0);
  std::string code;
  // A return of 0 from GetSnippetCode is taken as success.
  ASSERT_EQ(GetSnippetCode(path, "Table1", 1, &code), 0);
  SetWindowTextA(StoreCodeView, code.c_str());
  DialogState shown = {};
  run = RunDialog(0, [&](HWND dialog) {
    shown = Capture(dialog);
    Type(dialog, kSnippetSubject, "Changed");
    Type(dialog, kSnippetEmail, "bob@x.org");
    Choose(dialog, kSnippetType, 5);
    Type(dialog, kSnippetBody, "Print 'y'\r\n");
    Click(dialog, kSnippetSaveExit);
  });
  EXPECT_FALSE(run.stayedOpen);
  // The reopened body shows apostrophes and CR-LF again. The email shows the stored "-", and the
  // mode is row 0 with record 1.
  EXPECT_EQ(shown, (DialogState{"Don't panic", "bob", "-", "Print 'x'\r\nEnd\r\n", 0, 3, 0, 1}));
  // The edit rewrites record 1 rather than adding a second record.
  EXPECT_EQ(CountSnippets(path), 1);
  StoredSnippet edited = ReadStoredSnippet(path, 1);
  EXPECT_EQ(edited.subject, "Changed");
  EXPECT_EQ(edited.author, "bob");
  EXPECT_EQ(edited.email, "bob@x.org");
  EXPECT_EQ(edited.typecode, "5");
  EXPECT_EQ(edited.msgcode, "Print " + kAcute + "y" + kAcute + "\n");
  // The received date and the revision are left as they were by the edit.
  EXPECT_EQ(edited.date_recvd, added.date_recvd);
  EXPECT_EQ(edited.revision, "1");
  EXPECT_TRUE(MessageBoxTexts().empty());
}

TEST_F(AddEditSnippetTest, TheCodeViewsWholeTextBecomesTheBodyAndIsSaved) {
  // Longer than the 65 000 characters a fixed buffer would carry.
  std::string path = NewDatabase("snips");
  int ID = InsertStoredSnippet(path, "Long");
  List(0);
  // 65 098 'x' characters plus CR-LF make a 65 100-character body, which is still under
  // SnippetCodeLimit.
  const std::string code = std::string(65100 - 2, 'x') + "\r\n";
  SetWindowTextA(StoreCodeView, code.c_str());
  std::string shown;
  DialogRun run = RunDialog(0, [&](HWND dialog) {
    shown = Text(dialog, kSnippetBody);
    Click(dialog, kSnippetSaveExit);
  });
  EXPECT_FALSE(run.stayedOpen);
  EXPECT_EQ(shown.size(), code.size());
  // The stored body loses one character because its CR-LF becomes LF.
  EXPECT_EQ(ReadStoredSnippet(path, ID).msgcode, std::string(65100 - 2, 'x') + "\n");
  EXPECT_TRUE(MessageBoxTexts().empty());
}

// An edit saved with another database chosen writes a new record there and leaves the source
// database's record unchanged.
TEST_F(AddEditSnippetTest, TheChosenDatabaseIsTheOneWritten) {
  // Edited with another database chosen: added there, the original kept.
  std::string alpha = NewDatabase("alpha");
  std::string beta = NewDatabase("beta");
  int ID = InsertStoredSnippet(alpha, "Moving", "old body");
  List(0);
  SetWindowTextA(StoreCodeView, "old body\r\n");
  DialogRun run = RunDialog(0, [&](HWND dialog) {
    // Entry 1 is "beta". The body comes unchanged from the code view.
    Choose(dialog, kSnippetDatabase, 1);
    Type(dialog, kSnippetSubject, "Copied");
    Click(dialog, kSnippetSaveExit);
  });
  EXPECT_FALSE(run.stayedOpen);
  EXPECT_EQ(CountSnippets(alpha), 1);
  EXPECT_EQ(ReadStoredSnippet(alpha, ID).subject, "Moving");
  ASSERT_EQ(CountSnippets(beta), 1);
  EXPECT_EQ(ReadStoredSnippet(beta, 1).subject, "Copied");
  EXPECT_EQ(ReadStoredSnippet(beta, 1).msgcode, "old body\n");

  // A name that contains another's is still its own entry.
  std::string snippets2 = NewDatabase("snippets2");
  // Created after "snippets2", so "snippets2" comes first in the list and contains the name chosen
  // at entry 3.
  std::string snippets = NewDatabase("snippets");
  Texts databases;
  run = RunDialog(-1, [&](HWND dialog) {
    databases = Entries(dialog, kSnippetDatabase);
    Choose(dialog, kSnippetDatabase, 3);
    Type(dialog, kSnippetSubject, "Here");
    Type(dialog, kSnippetBody, "x");
    Click(dialog, kSnippetSaveExit);
  });
  EXPECT_FALSE(run.stayedOpen);
  EXPECT_EQ(databases, (Texts{"alpha", "beta", "snippets2", "snippets"}));
  EXPECT_EQ(CountSnippets(snippets), 1);
  EXPECT_EQ(CountSnippets(snippets2), 0);
  EXPECT_TRUE(MessageBoxTexts().empty());
}

// Save & Add writes the edit before the fields are cleared, while Reset clears them without
// writing. Either way the same opening then adds a second record.
TEST_F(AddEditSnippetTest, SaveAndAddOrResetDuringAnEditStartANewSnippet) {
  const struct {
    const char *name;
    int button;
    const char *editedSubject, *editedBody;  // of the record edited, afterwards
  } cases[] = {
      {"Save && Add keeps the edit", kSnippetSaveAdd, "First, edited", "one\n"},
      {"Reset drops it", kSnippetReset, "First", "one"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own database, chosen by index as the last entry of DBList.
    std::string path = NewDatabase(c.button == kSnippetSaveAdd ? "add" : "reset");
    const int database = DBCount() - 1;
    // Stored directly, so the first body is "one" with no line end.
    int ID = InsertStoredSnippet(path, "First", "one", "05/17/08 14:03:09", "ann", "ann@x.org");
    List(database);
    SetWindowTextA(StoreCodeView, "one\r\n");
    DialogState between = {};
    DialogRun run = RunDialog(0, [&](HWND dialog) {
      Type(dialog, kSnippetSubject, "First, edited");
      Choose(dialog, kSnippetType, 4);
      Click(dialog, c.button);
      between = Capture(dialog);
      Type(dialog, kSnippetSubject, "Second");
      Type(dialog, kSnippetBody, "two");
      Click(dialog, kSnippetSaveExit);
    });
    EXPECT_FALSE(run.stayedOpen);
    // Subject and body are emptied and the mode returns to adding. The author, email, database and
    // type chosen carry over into the next snippet.
    EXPECT_EQ(between, (DialogState{"", "ann", "ann@x.org", "", database, 4, -1, -1}));
    ASSERT_EQ(CountSnippets(path), 2);
    // The second snippet gets the next record ID in the same database.
    StoredSnippet first = ReadStoredSnippet(path, ID), second = ReadStoredSnippet(path, ID + 1);
    EXPECT_EQ(first.subject, c.editedSubject);
    EXPECT_EQ(first.msgcode, c.editedBody);
    EXPECT_EQ(second.subject, "Second");
    EXPECT_EQ(second.author, "ann");
    EXPECT_EQ(second.typecode, "4");
    EXPECT_EQ(second.msgcode, "two");
  }
  EXPECT_TRUE(MessageBoxTexts().empty());
}

// A write into a missing database must keep the dialog open with its fields and its add or edit
// mode, and show one failure message.
TEST_F(AddEditSnippetTest, AFailedWriteKeepsTheDialogItsFieldsAndItsMode) {
  std::string path = NewDatabase("gone");
  for (bool editing : {false, true}) {
    for (int button : {kSnippetSaveExit, kSnippetSaveAdd}) {
      SCOPED_TRACE(std::string(editing ? "edit" : "add") +
                   (button == kSnippetSaveExit ? ", Save && Exit" : ", Save && Add"));
      // Recreated for every attempt, because each attempt deletes the file before it saves.
      ASSERT_TRUE(CopyTemplateDatabase(path));
      // The database at path is DBList entry 0, the only one, so row 0 is this record.
      int ID = InsertStoredSnippet(path, "Listed");
      List(0);
      SetWindowTextA(StoreCodeView, "body\r\n");
      ForgetMessageBoxes();
      DialogState typed = {}, after = {};
      DialogRun run = RunDialog(editing ? 0 : -1, [&](HWND dialog) {
        Type(dialog, kSnippetSubject, "Changed");
        Type(dialog, kSnippetBody, "new body");
        typed = Capture(dialog);
        // Deleted only after the fields are typed, so the save is the first access that finds the
        // file gone.
        DeleteFileA(path.c_str());
        Click(dialog, button);
        after = Capture(dialog);
      });
      EXPECT_TRUE(run.stayedOpen);
      EXPECT_EQ(typed.recordID, editing ? ID : -1);
      EXPECT_EQ(after, typed);
      // The same text, with its leading blank, for both modes and both buttons.
      EXPECT_EQ(MessageBoxTexts(), (Texts{" Add Snippet FAILED"}));
    }
  }
}

TEST_F(AddEditSnippetTest, WithNoDatabaseSavingSaysToAddOneFirst) {
  // Starts non-empty so that the empty result proves the list was actually read.
  Texts databases = {"not read"};
  DialogRun run = RunDialog(-1, [&](HWND dialog) {
    databases = Entries(dialog, kSnippetDatabase);
    Type(dialog, kSnippetSubject, "Nowhere");
    Type(dialog, kSnippetBody, "x");
    Click(dialog, kSnippetSaveExit);
  });
  EXPECT_TRUE(run.stayedOpen);
  EXPECT_TRUE(databases.empty());
  EXPECT_EQ(MessageBoxTexts(),
            (Texts{"There is no database to save into. Add one first with File, Manage database "
                   "file(s)."}));
}

// Laid out in units of the system font and drawn in the control font, the
// captions were cut under Wine ("Save & Ad", "Databas").
TEST_F(AddEditSnippetTest, EveryCaptionShowsWholeAndNoLabelCoversItsField) {
  // Each control's box must be wide enough for its caption, and each label or button must end
  // before the control to its right.
  NewDatabase("snips");
  struct Caption {
    // The pairs follow left-to-right order: each label is followed by its field, and each button
    // by the next button.
    int id, field;  // field: the control right of it, 0 for none
    int margin;     // room a button's frame takes
  };
  const Caption captions[] = {
      {kSubjectLabel, kSnippetSubject, 0},
      {kAuthorLabel, kSnippetAuthor, 0},
      {kEmailLabel, kSnippetEmail, 0},
      {kDatabaseLabel, kSnippetDatabase, 0},
      {kTypeLabel, kSnippetType, 0},
      {kSnippetSaveExit, kSnippetSaveAdd, 6},
      {kSnippetSaveAdd, kSnippetReset, 6},
      {kSnippetReset, kSnippetCancel, 6},
      {kSnippetCancel, 0, 6},
  };
  RunDialog(-1, [&](HWND dialog) {
    for (const Caption &c : captions) {
      SCOPED_TRACE(Text(dialog, c.id));
      RECT box = ClientRect(dialog, c.id);
      // CaptionWidth is compared with the box's width in pixels. Buttons need 6 extra pixels for
      // their frame.
      EXPECT_GE(box.right - box.left, CaptionWidth(GetDlgItem(dialog, c.id)) + c.margin);
      EXPECT_GE(box.left, 0);
      if (c.field) {
        // The caption's box must not reach into the control on its right.
        EXPECT_LE(box.right, ClientRect(dialog, c.field).left);
      }
    }
  });
}

// A label whose box ended at its field drew a caption as wide as "Subject"
// against the field's edge.
TEST_F(AddEditSnippetTest, EveryLabelsCaptionEndsAGapBeforeItsField) {
  NewDatabase("snips");
  const struct {
    int label, field;
  } labels[] = {
      {kSubjectLabel, kSnippetSubject}, {kAuthorLabel, kSnippetAuthor},
      {kEmailLabel, kSnippetEmail},     {kDatabaseLabel, kSnippetDatabase},
      {kTypeLabel, kSnippetType},
  };
  RunDialog(-1, [&](HWND dialog) {
    // Converted from dialog units to pixels.
    const int gap = ScaledX(2);  // what "Type" leaves before its list, in pixels
    for (const auto &l : labels) {
      SCOPED_TRACE(Text(dialog, l.label));
      // Where the caption's text ends, measured from the label box's left edge.
      const int captionEnd =
          ClientRect(dialog, l.label).left + CaptionWidth(GetDlgItem(dialog, l.label));
      EXPECT_GE(ClientRect(dialog, l.field).left - captionEnd, gap);
    }
  });
}

// Enlarging the dialog by dx and dy must widen the three single-line fields, grow the body both
// ways, move the buttons down, and leave labels and lists where they were.
TEST_F(AddEditSnippetTest, ResizingWidensTheFieldsAndGrowsTheBodyAboveTheButtons) {
  NewDatabase("snips");
  const int fields[] = {kSnippetSubject, kSnippetAuthor, kSnippetEmail};
  const int buttons[] = {kSnippetSaveExit, kSnippetSaveAdd, kSnippetReset, kSnippetCancel};
  const int fixed[] = {kSubjectLabel, kAuthorLabel,     kEmailLabel, kDatabaseLabel,
                       kTypeLabel,    kSnippetDatabase, kSnippetType};
  const int dx = 120, dy = 80;
  std::vector<RECT> before, after;
  auto measure = [&](HWND dialog, std::vector<RECT> &rects) {
    for (int id : fields) rects.push_back(ClientRect(dialog, id));
    rects.push_back(ClientRect(dialog, kSnippetBody));
    for (int id : buttons) rects.push_back(ClientRect(dialog, id));
    for (int id : fixed) rects.push_back(ClientRect(dialog, id));
  };
  RunDialog(-1, [&](HWND dialog) {
    measure(dialog, before);
    RECT outer;
    GetWindowRect(dialog, &outer);
    // Resizes the dialog while keeping its position, and the resize is handled before measure runs
    // again.
    SetWindowPos(dialog, nullptr, 0, 0, outer.right - outer.left + dx,
                 outer.bottom - outer.top + dy, SWP_NOMOVE | SWP_NOZORDER);
    measure(dialog, after);
  });
  ASSERT_EQ(before.size(), after.size());
  // 3 + 1 + 4 + 7 = 15 controls.
  ASSERT_EQ(before.size(), 15u);
  auto expectMoved = [&](size_t k, int left, int top, int right, int bottom) {
    SCOPED_TRACE("control " + std::to_string(k));
    EXPECT_EQ(after[k].left, before[k].left + left);
    EXPECT_EQ(after[k].top, before[k].top + top);
    EXPECT_EQ(after[k].right, before[k].right + right);
    EXPECT_EQ(after[k].bottom, before[k].bottom + bottom);
  };
  size_t k = 0;
  for (; k < 3; k++) expectMoved(k, 0, 0, dx, 0);   // fields widen
  expectMoved(k++, 0, 0, dx, dy);                   // the body grows both ways
  // Indexes 4 to 7 are the buttons.
  for (; k < 8; k++) expectMoved(k, 0, dy, 0, dy);  // buttons follow the bottom
  for (; k < 15; k++) expectMoved(k, 0, 0, 0, 0);   // labels and lists stay
}

// With nothing stored, the dialog opens at the template's size, centred over the main window.
// Cancel stores its placement, while the close box neither stores one nor changes the stored one.
TEST_F(AddEditSnippetTest, CancelStoresThePlacementAndTheCloseBoxDoesNot) {
  NewDatabase("snips");
  const RECT stored = {100, 120, 600, 520};
  RECT first = {}, expected = {};
  DialogRun run = RunDialog(-1, [&](HWND dialog) {
    GetWindowRect(dialog, &first);
    // The template's size in dialog units, mapped to pixels and then grown to the outer window
    // size for the dialog's style with no menu.
    expected = {0, 0, 260, 190};
    MapDialogRect(dialog, &expected);
    AdjustWindowRectEx(&expected, GetWindowLongA(dialog, GWL_STYLE), FALSE,
                       GetWindowLongA(dialog, GWL_EXSTYLE));
    // The placement Cancel is expected to store.
    SetWindowPos(dialog, nullptr, stored.left, stored.top, stored.right - stored.left,
                 stored.bottom - stored.top, SWP_NOZORDER);
    Click(dialog, kSnippetCancel);
  });
  EXPECT_FALSE(run.stayedOpen);
  // Nothing stored yet: the template's size, centred over the main window.
  const int width = expected.right - expected.left, height = expected.bottom - expected.top;
  EXPECT_EQ(first.right - first.left, width);
  EXPECT_EQ(first.bottom - first.top, height);
  RECT main;
  GetWindowRect(StoreWindow, &main);
  // Centred and clamped at 0. For example, a main window at left 100 that is 800 wide, with a
  // dialog 500 wide, gives 100 + (800 - 500) / 2 = 250.
  EXPECT_EQ(first.left, std::max(0L, main.left + (main.right - main.left - width) / 2));
  EXPECT_EQ(first.top, std::max(0L, main.top + (main.bottom - main.top - height) / 2));

  auto storedEdge = [&](const char *key) {
    // -1 is returned when the key is absent, so a missing key fails every comparison.
    return GetIniInt(IniFile, "Add_Snip_DLG", std::string("Add_Snip.") + key, -1);
  };
  // A stored state of 1 comes with the placement.
  EXPECT_EQ(storedEdge("state"), 1);
  EXPECT_EQ(storedEdge("left"), stored.left);
  EXPECT_EQ(storedEdge("top"), stored.top);
  EXPECT_EQ(storedEdge("right"), stored.right);
  EXPECT_EQ(storedEdge("bottom"), stored.bottom);

  // The first opening is resized and then closed with WM_CLOSE. The second opening proves that
  // this close stored nothing, because both open at the rectangle Cancel stored.
  for (const char *opening : {"moved, then the close box", "again"}) {
    SCOPED_TRACE(opening);
    RECT placed = {};
    run = RunDialog(-1, [&](HWND dialog) {
      GetWindowRect(dialog, &placed);
      SetWindowPos(dialog, nullptr, 10, 10, 450, 350, SWP_NOZORDER);
      SendMessageA(dialog, WM_CLOSE, 0, 0);
    });
    EXPECT_FALSE(run.stayedOpen);
    EXPECT_EQ(placed.left, stored.left);
    EXPECT_EQ(placed.top, stored.top);
    EXPECT_EQ(placed.right, stored.right);
    EXPECT_EQ(placed.bottom, stored.bottom);
  }
  EXPECT_TRUE(MessageBoxTexts().empty());
}

}  // namespace

namespace {

// Escape as the dialog manager sees it from the focused control.
void PressEscape(HWND dialog, int id) {
  // Focus is put on the control so the dialog manager treats the key as coming from it.
  HWND control = GetDlgItem(dialog, id);
  SetFocus(control);
  // The MSG is hwnd, message, wParam, then lParam as 0. It is handed to IsDialogMessageA directly,
  // not through the queue, so it is handled before the call returns.
  MSG key = {control, WM_KEYDOWN, VK_ESCAPE, 0};
  // The dialog manager turns Escape into the dialog's cancel command.
  IsDialogMessageA(dialog, &key);
}

}  // namespace

// Esc (IDCANCEL) is not one of the dialog's commands: a stray key press
// never closes it over what was typed.
TEST_F(AddEditSnippetTest, EscapeLeavesTheDialogOpenWithWhatWasTyped) {
  // Escape must change nothing the user typed, leave the dialog open, and raise no message box.
  NewDatabase("snips");
  DialogState state, after;
  // The script returns with the dialog still open, so RunPendingScript closes it with WM_CLOSE and
  // records stayedOpen.
  DialogRun run = RunDialog(-1, [&](HWND dialog) {
    Type(dialog, kSnippetSubject, "typed, then Esc");
    state = Capture(dialog);
    PressEscape(dialog, kSnippetSubject);
    after = Capture(dialog);
  });
  EXPECT_TRUE(run.stayedOpen);
  EXPECT_EQ(after, state);
  EXPECT_TRUE(MessageBoxTexts().empty());
}
