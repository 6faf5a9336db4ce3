// The Manage Databases dialog with three databases, and the Add/Edit
// Snippet dialog editing a snippet, as it opens and made larger.
#include <windows.h>

#include <string>

#include "dialogs/add_edit_fixture.h"
#include "dialogs/manage_databases.h"
#include "dialogs/manage_fixture.h"
#include "pictures.h"
#include "settings/db_list.h"
#include "store/store_fixture.h"
#include "store/store_window.h"
#include "toolkit/helpers.h"
#include "toolkit/list_view.h"

namespace {

// The fixture's scene and cleanup are used unchanged; only the picture differs from the dialog's
// own tests.
class ManageDatabasesPicture : public ManageDatabasesTest {};

TEST_F(ManageDatabasesPicture, ThreeDatabases) {
  // All three files are listed as checked, then the second is unchecked so the picture shows both
  // states in the list.
  for (const char *name : {"Snippets.mdb", "Archive 2008.mdb", "Contributed.mdb"})
    AddDBToList(MakeFile(name), 1);
  DBList[1].Checked = 0;
  RunDialog([&](HWND dialog) {
    // Row 2 of the remove list is ticked and row 0 of the names list selected before the picture
    // is taken, so both lists show a state; Cancel then closes the dialog and ends RunDialog.
    SetRowChecked(RemoveListOf(dialog), 2, true);
    SelectRow(NamesListOf(dialog), 0);
    TakePicture("manage-databases");
    Press(dialog, kManageCancel);
  });
}

// The store's test window stays for the whole run: it shows behind this
// picture's dialog only.
class AddEditSnippetPicture : public AddEditSnippetTest {
 protected:
  void SetUp() override {
    AddEditSnippetTest::SetUp();
    // The store window is shown only while this picture runs and is hidden again before the base
    // fixture's own cleanup.
    ShowWindow(StoreWindow, SW_SHOW);
  }
  void TearDown() override {
    ShowWindow(StoreWindow, SW_HIDE);
    AddEditSnippetTest::TearDown();
  }
};

TEST_F(AddEditSnippetPicture, EditingASnippet) {
  // A second database is made beside the first; the snippet goes only into the first.
  std::string path = NewDatabase("snippets");
  NewDatabase("snippets2");
  InsertStoredSnippet(path, "Greet the user by name", "x", "05/17/08 14:03:09", "Ann O'Neil",
                      "ann@example.org");
  List(0);
  SetWindowTextA(StoreCodeView,
                 "' Greets the user by name\r\n"
                 "Dim Name$\r\n"
                 "Sub Main()\r\n"
                 "  Name$ = InputBox$(\"Your name?\")\r\n"
                 "  If Len(Name$) > 0 Then\r\n"
                 "    MsgBox \"Hello, \" & Name$\r\n"
                 "  End If\r\n"
                 "End Sub\r\n");
  // One opening gives two pictures: the dialog as it opens, then grown by 200 by 150 pixels with
  // its position and z-order kept, showing how its layout follows the size.
  RunDialog(0, [&](HWND dialog) {
    TakePicture("add_edit_snippet");
    RECT outer;
    GetWindowRect(dialog, &outer);
    SetWindowPos(dialog, nullptr, 0, 0, outer.right - outer.left + 200,
                 outer.bottom - outer.top + 150, SWP_NOMOVE | SWP_NOZORDER);
    TakePicture("add_edit_snippet_resized");
  });
}

}  // namespace
