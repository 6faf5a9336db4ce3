// Listing one file and searching several into the results list, through the
// project's driver.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "data/query_runner.h"
#include "toolkit/program_windows.h"
#include "settings/db_list.h"
#include "store/listing.h"
#include "store_fixture.h"
#include "store_window.h"
#include "support/test_support.h"

namespace {

// Every text the status bar is given while installed.
std::vector<std::string> statusTexts;
WNDPROC statusBarProc;

LRESULT CALLBACK RecordingStatusBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) statusTexts.push_back((const char *)lParam);
  return CallWindowProcA(statusBarProc, window, message, wParam, lParam);
}

// The status bar lives for the whole run: it is subclassed once.
void RecordStatusTexts() {
  statusTexts.clear();
  if ((WNDPROC)GetWindowLongPtrA(hStatusBar, GWLP_WNDPROC) != RecordingStatusBarProc)
    statusBarProc =
        (WNDPROC)SetWindowLongPtrA(hStatusBar, GWLP_WNDPROC, (LONG_PTR)RecordingStatusBarProc);
}

std::vector<std::string> ListColumn(int column) {
  std::vector<std::string> texts;
  for (int row = 0; row < ListRowCount(); row++) texts.push_back(ListCellText(row, column));
  return texts;
}

using Texts = std::vector<std::string>;

class ListingTest : public StoreTest {};

TEST_F(ListingTest, ListDBListsEveryRowNewestFirstTaggedWithCurrentDBIndex) {
  NewDatabase("first");
  std::string path = NewDatabase("second");
  InsertStoredSnippet(path, "Oldest", "a", "01/02/08 03:04:05", "ann", "ann@x.org");
  InsertStoredSnippet(path, "Middle", "b", "02/03/09 04:05:06", "", "");
  InsertStoredSnippet(path, "It's newest", "c", "03/04/10 05:06:07", "  bob  ", "b@y.org");
  CurrentDBIndex = 1;

  EXPECT_EQ(ListDB(path), 1);

  ASSERT_EQ(ListRowCount(), 3);
  EXPECT_EQ(ListColumn(0), (Texts{"3", "2", "1"}));
  EXPECT_EQ(ListColumn(4), (Texts{"It's newest", "Middle", "Oldest"}));
  EXPECT_EQ(ListColumn(7), (Texts{" 1", " 1", " 1"}));
  const Texts newest = {"3", "2010-03-04 05:06:07", "bob", "b@y.org", "It's newest", "1", "2",
                        " 1"};
  for (int column = 0; column < 8; column++)
    EXPECT_EQ(ListCellText(0, column), newest[column]) << "column " << column;
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ListingTest, ListDBReplacesTheRowsOfTheList) {
  std::string path = NewDatabase("snips");
  InsertStoredSnippet(path, "one");
  ASSERT_EQ(ListDB(path), 1);
  InsertStoredSnippet(path, "two");
  ASSERT_EQ(ListDB(path), 1);
  EXPECT_EQ(ListColumn(4), (Texts{"two", "one"}));
}

TEST_F(ListingTest, ListDBOfAMissingFileReturnsZeroAndShowsNothing) {
  std::string path = NewDatabase("snips");
  InsertStoredSnippet(path, "kept");
  ASSERT_EQ(ListDB(path), 1);
  EXPECT_EQ(ListDB(folder + "gone.mdb"), 0);
  EXPECT_EQ(ListColumn(4), (Texts{"kept"}));
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ListingTest, ListDBOfAnEmptyTableEmptiesTheListWithoutAWord) {
  std::string full = NewDatabase("full");
  std::string empty = NewDatabase("empty");
  InsertStoredSnippet(full, "kept");
  ASSERT_EQ(ListDB(full), 1);

  EXPECT_EQ(ListDB(empty), 1);

  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(ListRowCount(), 0);
}

TEST_F(ListingTest, ListDBOfAFileThatIsNoDatabaseSaysReadDatabaseFailedAndLeavesTheList) {
  std::string full = NewDatabase("full");
  InsertStoredSnippet(full, "kept");
  ASSERT_EQ(ListDB(full), 1);
  std::string bogus = folder + "notes.mdb";
  HANDLE file = CreateFileA(bogus.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, "not a database", 14, &written, nullptr);
  CloseHandle(file);

  EXPECT_EQ(ListDB(bogus), 1);

  EXPECT_EQ(MessageTexts(), (Texts{"Read Database Failed."}));
  EXPECT_EQ(ListColumn(4), (Texts{"kept"}));
  // The failure was this file's only: the next listing works.
  EXPECT_EQ(ListDB(full), 1);
  EXPECT_EQ(ListRowCount(), 1);
}

TEST_F(ListingTest, ListDBKeepsTheRowLimit) {
  struct {
    int stored, listed;
  } cases[] = {{9, 9}, {10, 8}, {12, 8}};
  FreeResultGrid();
  MaxRowCount = 10;
  ASSERT_EQ(CreateResultGrid(), 0);
  std::string path = NewDatabase("many");
  int stored = 0;
  for (const auto &c : cases) {
    while (stored < c.stored) InsertStoredSnippet(path, "row " + std::to_string(++stored));
    ASSERT_EQ(ListDB(path), 1);
    ASSERT_EQ(ListRowCount(), c.listed) << c.stored << " stored";
    // Newest first, the rows cut off being the oldest.
    EXPECT_EQ(ListCellText(0, 0), std::to_string(c.stored));
    EXPECT_EQ(ListCellText(c.listed - 1, 0), std::to_string(c.stored - c.listed + 1));
  }
}

TEST_F(ListingTest, GetDBPathNameFromIDGivesThePathOrTheErrorText) {
  std::string a = NewDatabase("a"), b = NewDatabase("b");
  DBList[1].Folder = "  " + DBList[1].Folder;  // blanks around the path are not part of it
  DBList[1].Ext += " ";
  EXPECT_EQ(GetDBPathNameFromID(0), a);
  EXPECT_EQ(GetDBPathNameFromID(1), b);
  EXPECT_EQ(GetDBPathNameFromID(2), "Error in GetDBPathNameFromID index =  2 of  2");
  EXPECT_EQ(GetDBPathNameFromID(-1), "Error in GetDBPathNameFromID index = -1 of  2");
  DBList.clear();
  EXPECT_EQ(GetDBPathNameFromID(0), "Error in GetDBPathNameFromID index =  0 of  0");
}

TEST_F(ListingTest, SearchDatabasesListsTheFilesInListOrderEachNewestFirst) {
  std::vector<std::string> paths = {NewDatabase("zero"), NewDatabase("one"), NewDatabase("two")};
  for (int d = 0; d < 3; d++) {
    InsertStoredSnippet(paths[d], "dialog old " + std::to_string(d));
    InsertStoredSnippet(paths[d], "no match");
    InsertStoredSnippet(paths[d], "dialog new " + std::to_string(d));
  }
  RecordStatusTexts();
  ListReady = 0;

  SearchDatabases("Find all words", "Subject only", "dialog");

  EXPECT_EQ(ListColumn(4), (Texts{"dialog new 0", "dialog old 0", "dialog new 1", "dialog old 1",
                                  "dialog new 2", "dialog old 2"}));
  EXPECT_EQ(ListColumn(7), (Texts{" 0", " 0", " 1", " 1", " 2", " 2"}));
  EXPECT_EQ(ListColumn(0), (Texts{"3", "1", "3", "1", "3", "1"}));
  const std::string head = "Searching Database No:";
  EXPECT_EQ(statusTexts, (Texts{head + " 3 of  3 Databases - Database Path: " + paths[2],
                                head + " 2 of  3 Databases - Database Path: " + paths[1],
                                head + " 1 of  3 Databases - Database Path: " + paths[0]}));
  EXPECT_EQ(StatusBarText(), statusTexts.back());
  EXPECT_EQ(ListReady, 1);
  SaveScreenshot("store_search_results");
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ListingTest, SearchDatabasesSkipsUncheckedMissingAndUnreadableFiles) {
  std::string kept = NewDatabase("kept");
  std::string unchecked = NewDatabase("unchecked", 0);
  std::string gone = NewDatabase("gone");
  std::string damaged = NewDatabase("damaged");
  std::string last = NewDatabase("last");
  for (const std::string &path : {kept, unchecked, gone, last}) InsertStoredSnippet(path, "grid");
  ASSERT_TRUE(DeleteFileA(gone.c_str()));
  HANDLE file = CreateFileA(damaged.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, "not a database file at all", 26, &written, nullptr);
  CloseHandle(file);
  RecordStatusTexts();

  SearchDatabases("Find any words", "Entire message", "grid");

  EXPECT_EQ(ListColumn(7), (Texts{" 0", " 4"}));
  // A damaged file is searched and adds nothing; a missing one is not searched.
  ASSERT_EQ(statusTexts.size(), 3u);
  EXPECT_NE(statusTexts[0].find(" 5 of  5 "), std::string::npos);
  EXPECT_NE(statusTexts[1].find(" 4 of  5 "), std::string::npos);
  EXPECT_NE(statusTexts[2].find(" 1 of  5 "), std::string::npos);
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ListingTest, SearchDatabasesEmptiesTheListEvenWhenNothingIsSearched) {
  std::string path = NewDatabase("snips");
  InsertStoredSnippet(path, "listed");
  ASSERT_EQ(ListDB(path), 1);
  struct {
    const char *name;
    int checked;
    const char *text;
  } cases[] = {{"no file marked", 0, "listed"}, {"no match", 1, "absent"}};
  for (const auto &c : cases) {
    ASSERT_EQ(ListDB(path), 1);
    DBList[0].Checked = c.checked;
    ListReady = 0;
    SearchDatabases("Find all words", "Entire message", c.text);
    EXPECT_EQ(ListRowCount(), 0) << c.name;
    EXPECT_EQ(ListReady, 1) << c.name;
  }
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ListingTest, SearchDBRunsNoRefusedStatement) {
  std::string path = NewDatabase("snips");
  InsertStoredSnippet(path, "a b c");
  std::string words;  // one word more than a search may hold
  for (int k = 0; k <= 20; k++) words += std::string(k ? "," : "") + "-x" + std::to_string(k);
  OpenDB(path);
  EXPECT_EQ(SearchDB("Find all words", "Subject only", words), 0);
  EXPECT_EQ(SearchDB("Find all words", "Subject only", "-nothing"), 1);
  CloseDB(0);
  EXPECT_EQ(ListRowCount(), 1);
}

TEST_F(ListingTest, SearchDatabasesTellsTheSameIDOfTwoFilesApart) {
  std::string a = NewDatabase("a"), b = NewDatabase("b");
  InsertStoredSnippet(a, "shared subject");
  InsertStoredSnippet(b, "shared subject");
  SearchDatabases("Find exact match", "Subject only", "shared");
  EXPECT_EQ(ListColumn(0), (Texts{"1", "1"}));
  EXPECT_EQ(ListColumn(7), (Texts{" 0", " 1"}));
}

// A search beyond the limits runs on no file and changes nothing: the caller
// hears why and tells the user.
TEST_F(ListingTest, SearchDatabasesRefusesASearchBeyondTheLimitsAndChangesNothing) {
  std::string path = NewDatabase("snips");
  InsertStoredSnippet(path, "listed");
  ASSERT_EQ(ListDB(path), 1);
  std::string words;  // one word more than a search may hold
  for (int k = 0; k <= 20; k++) words += std::string(k ? "," : "") + "w" + std::to_string(k);
  std::string tooLong;  // twenty of the longest words
  for (int k = 0; k < 20; k++)
    tooLong += std::string(k ? "," : "") + std::string(2047, (char)('a' + k));
  const struct {
    const char *name;
    std::string text;
    SearchRefusal refusal;
  } cases[] = {
      {"too many words", words, SearchTooManyWords},
      {"a word too long", std::string(2048, 'w'), SearchWordTooLong},
      {"a statement too long", tooLong, SearchStatementTooLong},
  };
  for (const auto &c : cases) {
    RecordStatusTexts();
    ListReady = 0;
    EXPECT_EQ(SearchDatabases("Find all words", "Subject only", c.text), c.refusal) << c.name;
    EXPECT_EQ(ListColumn(4), (Texts{"listed"})) << c.name;
    EXPECT_TRUE(statusTexts.empty()) << c.name;
    EXPECT_EQ(ListReady, 1) << c.name;
  }
  EXPECT_EQ(SearchDatabases("Find all words", "Subject only", "listed"), SearchOK);
  EXPECT_EQ(ListColumn(4), (Texts{"listed"}));
  EXPECT_TRUE(MessageTexts().empty());
}

// The row limit's cut of one file survives the files searched after it,
// and a search cutting nothing leaves no cut.
TEST_F(ListingTest, SearchDatabasesKeepsTheCutOfACutFile) {
  FreeResultGrid();
  MaxRowCount = 5;
  ASSERT_EQ(CreateResultGrid(), 0);
  std::string few = NewDatabase("few"), many = NewDatabase("many");
  InsertStoredSnippet(few, "grid 1");
  for (int k = 1; k <= 7; k++) InsertStoredSnippet(many, "grid " + std::to_string(k));

  SearchDatabases("Find all words", "Subject only", "grid");

  EXPECT_EQ(ListColumn(7), (Texts{" 0", " 1", " 1", " 1"}));
  EXPECT_EQ(RowLimitReached, 1);
  EXPECT_EQ(FetchedRowCount, 5);

  DBList[1].Checked = 0;
  SearchDatabases("Find all words", "Subject only", "grid");
  EXPECT_EQ(ListColumn(7), (Texts{" 0"}));
  EXPECT_EQ(RowLimitReached, 0);
  DBList[0].Checked = 0;
  ASSERT_EQ(ListDB(many), 1);
  ASSERT_EQ(RowLimitReached, 1);
  SearchDatabases("Find all words", "Subject only", "grid");  // no file searched
  EXPECT_EQ(RowLimitReached, 0);
}

}  // namespace
