// Listing one file and searching several into rows for the results list,
// through the project's driver.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "data/query_runner.h"
#include "settings/db_list.h"
#include "store/listing.h"
#include "store_fixture.h"
#include "support/test_support.h"
#include "toolkit/list_rows.h"

namespace {

using Texts = std::vector<std::string>;

// The rows the last listing or search gave.
std::vector<ListRow> listed;

// Every text a search's progress said.
std::vector<std::string> statusTexts;
// This is given to SearchDatabases as the progress callback and collects each text in order.
void RecordStatusText(const std::string &text) { statusTexts.push_back(text); }

int List(const std::string &path) { return ListDB(path, &listed); }

SearchRefusal Search(const std::string &mode, const std::string &field, const std::string &text) {
  // The texts are cleared first, so each check sees only this search's progress.
  statusTexts.clear();
  return SearchDatabases(mode, field, text, &listed, nullptr, RecordStatusText);
}

int RowsListed() { return (int)listed.size(); }
// The column numbers follow the tests: 0 is the row's number, 4 the subject, and 7 the database
// index with a leading blank.
std::string Cell(int row, int column) { return ListRowText(listed[(size_t)row], column); }

Texts ListColumn(int column) {
  Texts texts;
  for (const ListRow &row : listed) texts.push_back(ListRowText(row, column));
  return texts;
}

class ListingTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // listed lives at namespace scope, so each test starts it empty.
    listed.clear();
  }
};

TEST_F(ListingTest, ListDBListsEveryRowNewestFirstTaggedWithCurrentDBIndex) {
  NewDatabase("first");
  std::string path = NewDatabase("second");
  InsertStoredSnippet(path, "Oldest", "a", "01/02/08 03:04:05", "ann", "ann@x.org");
  InsertStoredSnippet(path, "Middle", "b", "02/03/09 04:05:06", "", "");
  InsertStoredSnippet(path, "It's newest", "c", "03/04/10 05:06:07", "  bob  ", "b@y.org");
  // Rows are tagged with CurrentDBIndex, so this file's rows show " 1".
  CurrentDBIndex = 1;

  EXPECT_EQ(List(path), 1);

  ASSERT_EQ(RowsListed(), 3);
  // Rows come newest first, numbered 3, 2, 1 against the order of insertion.
  EXPECT_EQ(ListColumn(0), (Texts{"3", "2", "1"}));
  EXPECT_EQ(ListColumn(4), (Texts{"It's newest", "Middle", "Oldest"}));
  EXPECT_EQ(ListColumn(7), (Texts{" 1", " 1", " 1"}));
  // The blanks around "  bob  " are dropped, and the stored stamp is shown year first.
  const Texts newest = {"3", "2010-03-04 05:06:07", "bob", "b@y.org", "It's newest", "1", "2",
                        " 1"};
  for (int column = 0; column < 8; column++)
    EXPECT_EQ(Cell(0, column), newest[column]) << "column " << column;
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ListingTest, ListDBReplacesTheRowsOfTheList) {
  std::string path = NewDatabase("snips");
  InsertStoredSnippet(path, "one");
  ASSERT_EQ(List(path), 1);
  InsertStoredSnippet(path, "two");
  ASSERT_EQ(List(path), 1);
  // A second listing replaces the rows: two then one, not one, two, one.
  EXPECT_EQ(ListColumn(4), (Texts{"two", "one"}));
}

TEST_F(ListingTest, ListDBOfAMissingFileReturnsZeroAndShowsNothing) {
  std::string path = NewDatabase("snips");
  InsertStoredSnippet(path, "kept");
  ASSERT_EQ(List(path), 1);
  // A missing file returns 0, leaves the earlier rows and shows no message.
  EXPECT_EQ(List(folder + "gone.mdb"), 0);
  EXPECT_EQ(ListColumn(4), (Texts{"kept"}));
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ListingTest, ListDBOfAnEmptyTableEmptiesTheListWithoutAWord) {
  std::string full = NewDatabase("full");
  std::string empty = NewDatabase("empty");
  InsertStoredSnippet(full, "kept");
  ASSERT_EQ(List(full), 1);

  // An empty table still returns 1 and leaves the list with no rows.
  EXPECT_EQ(List(empty), 1);

  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(RowsListed(), 0);
}

TEST_F(ListingTest, ListDBOfAFileThatIsNoDatabaseSaysReadDatabaseFailedAndLeavesTheList) {
  std::string full = NewDatabase("full");
  InsertStoredSnippet(full, "kept");
  ASSERT_EQ(List(full), 1);
  std::string bogus = folder + "notes.mdb";
  HANDLE file = CreateFileA(bogus.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  // Fourteen bytes of text make a file that exists but holds no database.
  WriteFile(file, "not a database", 14, &written, nullptr);
  CloseHandle(file);

  // The return is still 1, but the message is shown and the earlier rows stay.
  EXPECT_EQ(List(bogus), 1);

  EXPECT_EQ(MessageTexts(), (Texts{"Read Database Failed."}));
  EXPECT_EQ(ListColumn(4), (Texts{"kept"}));
  // The failure was this file's only: the next listing works.
  EXPECT_EQ(List(full), 1);
  EXPECT_EQ(RowsListed(), 1);
}

TEST_F(ListingTest, ListDBKeepsTheRowLimit) {
  struct {
    // With a limit of 10, nine stored rows are all listed, while ten or twelve give eight. For
    // ten, the rows run from 10 down to 3, which is 10 - 8 + 1.
    int stored, listed;
  } cases[] = {{9, 9}, {10, 8}, {12, 8}};
  FreeResultGrid();
  MaxRowCount = 10;
  // The grid is made anew once the limit is 10; CreateResultGrid gives 0 here.
  ASSERT_EQ(CreateResultGrid(), 0);
  std::string path = NewDatabase("many");
  int stored = 0;
  for (const auto &c : cases) {
    while (stored < c.stored) InsertStoredSnippet(path, "row " + std::to_string(++stored));
    ASSERT_EQ(List(path), 1);
    ASSERT_EQ(RowsListed(), c.listed) << c.stored << " stored";
    // Newest first, the rows cut off being the oldest.
    EXPECT_EQ(Cell(0, 0), std::to_string(c.stored));
    EXPECT_EQ(Cell(c.listed - 1, 0), std::to_string(c.stored - c.listed + 1));
  }
}

TEST_F(ListingTest, GetDBPathNameFromIDGivesThePathOrTheErrorText) {
  std::string a = NewDatabase("a"), b = NewDatabase("b");
  // Blanks are added around the folder and extension, yet the expected path below is the plain
  // one.
  DBList[1].Folder = "  " + DBList[1].Folder;  // blanks around the path are not part of it
  DBList[1].Ext += " ";
  EXPECT_EQ(GetDBPathNameFromID(0), a);
  EXPECT_EQ(GetDBPathNameFromID(1), b);
  // An index out of range gives an error text, with the index and count each in a two-character
  // field.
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
  Search("Find all words", "Subject only", "dialog");

  EXPECT_EQ(ListColumn(4), (Texts{"dialog new 0", "dialog old 0", "dialog new 1", "dialog old 1",
                                  "dialog new 2", "dialog old 2"}));
  EXPECT_EQ(ListColumn(7), (Texts{" 0", " 0", " 1", " 1", " 2", " 2"}));
  // Numbers restart in each file, and row 2, "no match", is left out, so each file gives 3 then 1.
  EXPECT_EQ(ListColumn(0), (Texts{"3", "1", "3", "1", "3", "1"}));
  const std::string head = "Searching Database No:";
  // The progress runs from the last database to the first, though rows are listed in list order.
  EXPECT_EQ(statusTexts, (Texts{head + " 3 of  3 Databases - Database Path: " + paths[2],
                                head + " 2 of  3 Databases - Database Path: " + paths[1],
                                head + " 1 of  3 Databases - Database Path: " + paths[0]}));
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ListingTest, SearchDatabasesSkipsUncheckedMissingAndUnreadableFiles) {
  std::string kept = NewDatabase("kept");
  std::string unchecked = NewDatabase("unchecked", 0);
  std::string gone = NewDatabase("gone");
  std::string damaged = NewDatabase("damaged");
  std::string last = NewDatabase("last");
  // The entries are kept at 0, unchecked at 1, gone at 2, damaged at 3 and last at 4; damaged gets
  // its own contents below.
  for (const std::string &path : {kept, unchecked, gone, last}) InsertStoredSnippet(path, "grid");
  ASSERT_TRUE(DeleteFileA(gone.c_str()));
  HANDLE file = CreateFileA(damaged.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, "not a database file at all", 26, &written, nullptr);
  CloseHandle(file);
  Search("Find any words", "Entire message", "grid");

  EXPECT_EQ(ListColumn(7), (Texts{" 0", " 4"}));
  // A damaged file is searched and adds nothing; a missing one is not searched.
  ASSERT_EQ(statusTexts.size(), 3u);
  // Entries 5, 4 and 1 are searched, that is last, damaged and kept, in that order.
  EXPECT_NE(statusTexts[0].find(" 5 of  5 "), std::string::npos);
  EXPECT_NE(statusTexts[1].find(" 4 of  5 "), std::string::npos);
  EXPECT_NE(statusTexts[2].find(" 1 of  5 "), std::string::npos);
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ListingTest, SearchDatabasesEmptiesTheListEvenWhenNothingIsSearched) {
  std::string path = NewDatabase("snips");
  InsertStoredSnippet(path, "listed");
  ASSERT_EQ(List(path), 1);
  struct {
    const char *name;
    int checked;
    const char *text;
  } cases[] = {{"no file marked", 0, "listed"}, {"no match", 1, "absent"}};
  for (const auto &c : cases) {
    ASSERT_EQ(List(path), 1);
    // In the first case the only database is unchecked and nothing is searched. In the second, the
    // search runs and matches nothing. Both empty the list.
    DBList[0].Checked = c.checked;
    Search("Find all words", "Entire message", c.text);
    EXPECT_EQ(RowsListed(), 0) << c.name;
  }
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ListingTest, SearchDBRunsNoRefusedStatement) {
  std::string path = NewDatabase("snips");
  InsertStoredSnippet(path, "a b c");
  std::string words;  // one word more than a search may hold
  // These are twenty-one words, -x0 to -x20.
  for (int k = 0; k <= 20; k++) words += std::string(k ? "," : "") + "-x" + std::to_string(k);
  // SearchDB works on the file OpenDB opened, and CloseDB(0) closes it afterwards.
  OpenDB(path);
  // The refused search returns 0 and adds no rows; the one-word search that follows returns 1 and
  // lists the single row.
  EXPECT_EQ(SearchDB("Find all words", "Subject only", words, &listed), 0);
  EXPECT_EQ(SearchDB("Find all words", "Subject only", "-nothing", &listed), 1);
  CloseDB(0);
  EXPECT_EQ(RowsListed(), 1);
}

TEST_F(ListingTest, SearchDatabasesTellsTheSameIDOfTwoFilesApart) {
  std::string a = NewDatabase("a"), b = NewDatabase("b");
  InsertStoredSnippet(a, "shared subject");
  InsertStoredSnippet(b, "shared subject");
  Search("Find exact match", "Subject only", "shared");
  EXPECT_EQ(ListColumn(0), (Texts{"1", "1"}));
  // Both rows have number 1, and only column 7, " 0" or " 1", tells the files apart.
  EXPECT_EQ(ListColumn(7), (Texts{" 0", " 1"}));
}

// A search beyond the limits runs on no file and changes nothing: the caller
// hears why and tells the user.
TEST_F(ListingTest, SearchDatabasesRefusesASearchBeyondTheLimitsAndChangesNothing) {
  std::string path = NewDatabase("snips");
  InsertStoredSnippet(path, "listed");
  ASSERT_EQ(List(path), 1);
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
    // Each refusal is returned before any file is searched: no progress text appears and the rows
    // stay as they were.
    EXPECT_EQ(Search("Find all words", "Subject only", c.text), c.refusal) << c.name;
    EXPECT_EQ(ListColumn(4), (Texts{"listed"})) << c.name;
    EXPECT_TRUE(statusTexts.empty()) << c.name;
  }
  // A search within the limits returns SearchOK and finds the row again.
  EXPECT_EQ(Search("Find all words", "Subject only", "listed"), SearchOK);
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

  Search("Find all words", "Subject only", "grid");

  // With a limit of 5, four rows are expected, one from few and three from many. The cut is
  // flagged, and 5 rows are counted as fetched.
  EXPECT_EQ(ListColumn(7), (Texts{" 0", " 1", " 1", " 1"}));
  EXPECT_EQ(RowLimitReached, 1);
  EXPECT_EQ(FetchedRowCount, 5);

  DBList[1].Checked = 0;
  // With many unchecked, few alone reaches no limit, and the flag is cleared.
  Search("Find all words", "Subject only", "grid");
  EXPECT_EQ(ListColumn(7), (Texts{" 0"}));
  EXPECT_EQ(RowLimitReached, 0);
  DBList[0].Checked = 0;
  // Listing many alone sets the flag again; a search over no checked file then clears it.
  ASSERT_EQ(List(many), 1);
  ASSERT_EQ(RowLimitReached, 1);
  Search("Find all words", "Subject only", "grid");  // no file searched
  EXPECT_EQ(RowLimitReached, 0);
}

}  // namespace
