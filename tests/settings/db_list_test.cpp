// The database list: how a path is split, what is refused, the selector.
#include "settings/db_list.h"

#include "settings_files.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

using DBListTest = SettingsTest;

// Each case clears the list so the added file is entry 0. The name runs up to the last dot:
// "a.b.mdb" gives "a.b" and ".mdb"; a dot in the folder ("my.dir\\file") is no extension; ".mdb"
// gives an empty name. The folder keeps its trailing backslash, and DBEntryPath joins the parts
// back to the same path.
TEST_F(DBListTest, SplitsThePathIntoFolderNameAndExtension) {
  CreateDirectoryA((folder + "my.dir").c_str(), nullptr);
  const struct {
    std::string file, name, ext, subfolder;
  } cases[] = {
      {"Snips.mdb", "Snips", ".mdb", ""}, {"a.b.mdb", "a.b", ".mdb", ""},
      {"noext", "noext", "", ""},         {"file", "file", "", "my.dir\\"},
      {".mdb", "", ".mdb", ""},
  };
  for (const auto &c : cases) {
    DBList.clear();
    std::string path = MakeFile(c.subfolder + c.file);
    ASSERT_EQ(AddDBToList(path, 1), 0) << path;
    EXPECT_EQ(DBList[0].Folder, folder + c.subfolder) << c.file;
    EXPECT_EQ(DBList[0].Name, c.name) << c.file;
    EXPECT_EQ(DBList[0].Ext, c.ext) << c.file;
    EXPECT_EQ(DBList[0].Checked, 1);
    EXPECT_EQ(DBEntryPath(DBList[0]), path);
  }
}

// The cases run in order on one list, so each depends on those before it: first is added at 0, the
// same path again is refused, "SNIPS.bak" is refused as the same name despite its case and
// extension, second goes to 1, the pattern to 2.
TEST_F(DBListTest, RefusesMissingFilesAndDuplicatesWhateverTheirCaseAndSaysWhy) {
  std::string first = MakeFile("Snips.mdb");
  std::string sameName = MakeFile("SNIPS.bak");
  std::string second = MakeFile("other.mdb");
  const struct {
    std::string path;
    int checked, result;
    DBRefusal why;
  } cases[] = {
      {folder + "none.mdb", 1, -1, DBNotFound},
      {first, 1, 0, DBAdded},
      {first, 0, -1, DBAlreadyListed},
      {sameName, 1, -1, DBAlreadyListed},
      {second, 0, 1, DBAdded},
      // A folder exists too, and so does a pattern that matches a file.
      {folder + "*.mdb", 1, 2, DBAdded},
  };
  for (const auto &c : cases) {
    // why is reset before each call so one case's reason cannot carry into the next.
    DBRefusal why = DBNotFound;
    EXPECT_EQ(AddDBToList(c.path, c.checked, &why), c.result) << c.path;
    EXPECT_EQ(why, c.why) << c.path;
  }
  // Three entries after six attempts, and entry 1 keeps the 0 it was added with.
  EXPECT_EQ(DBCount(), 3);
  EXPECT_EQ(DBList[1].Checked, 0);
}

// The deleted file's entry stays: "third.mdb" still goes to index 1, and "GONE.bak" is refused for
// its name alone.
TEST_F(DBListTest, AListedFileThatHasGoneBlocksNothingButItsOwnName) {
  std::string gone = MakeFile("gone.mdb");
  ASSERT_EQ(AddDBToList(gone, 1), 0);
  DeleteFileA(gone.c_str());
  DBRefusal why = DBNotFound;
  EXPECT_EQ(AddDBToList(MakeFile("third.mdb"), 1, &why), 1);
  EXPECT_EQ(why, DBAdded);
  // Back on the disk under another extension, it is still the listed one.
  EXPECT_EQ(AddDBToList(MakeFile("GONE.bak"), 1, &why), -1);
  EXPECT_EQ(why, DBAlreadyListed);
  EXPECT_EQ(DBCount(), 2);
}

// Thirty entries take indexes 0 to 29 in order, and a 200-character name is kept whole at index
// 30.
TEST_F(DBListTest, HoldsMoreThanTwentyFiveEntries) {
  for (int i = 0; i < 30; i++)
    EXPECT_EQ(AddDBToList(MakeFile("db" + std::to_string(i) + ".mdb"), 1), i);
  ASSERT_EQ(DBCount(), 30);
  EXPECT_EQ(DBList[29].Name, "db29");
  std::string longName(200, 'n');
  EXPECT_EQ(AddDBToList(MakeFile(longName + ".mdb"), 1), 30);
  EXPECT_EQ(DBList[30].Name, longName);
}

// Entries checked 1 and 2 are both offered, the refused path adds nothing, and unchecking entry 0
// takes it out of the selector.
TEST_F(DBListTest, OffersCheckedEntriesInTheDatabaseSelector) {
  AddDBToList(MakeFile("checked.mdb"), 1);
  AddDBToList(MakeFile("unchecked.mdb"), 0);
  AddDBToList(MakeFile("again.mdb"), 2);
  AddDBToList(folder + "refused.mdb", 1);
  EXPECT_EQ(DBSelectorNames(), (std::vector<std::string>{"checked", "again"}));
  DBList[0].Checked = 0;  // as the Manage Databases dialog leaves it
  EXPECT_EQ(DBSelectorNames(), (std::vector<std::string>{"again"}));
}

// A combo box holding the given texts, as the main window's database
// selector or as a dialog's list of every entry.
HWND MakeCombo(const std::vector<std::string> &texts) {
  // A popup without a parent and never shown, so the combo needs no window of the fixture's.
  HWND combo = CreateWindowExA(0, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_POPUP, 0, 0, 200, 200,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  for (const std::string &text : texts) SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)text.c_str());
  return combo;
}

// DBIndexFromCombo maps a combo position to a DBList index, by position and not by text.
TEST_F(DBListTest, SelectorEntriesMapToEntriesByPosition) {
  for (const char *sub : {"one", "two", "x"}) CreateDirectoryA((folder + sub).c_str(), nullptr);
  // DBList: sample, x\sample2 (unchecked), sample2, one\same, two\same.
  const struct {
    std::string file;
    int checked;
  } files[] = {{"sample.mdb", 1},
               {"x\\sample2.mdb", 0},
               {"sample2.mdb", 1},
               {"one\\same.mdb", 1},
               {"two\\same.mdb", 1}};
  for (const auto &f : files) ASSERT_GE(AddDBToList(MakeFile(f.file), f.checked), 0) << f.file;

  // With DBComboChecked the unchecked entry 1 is skipped: position 1 gives 2, and the two "same"
  // positions give 3 and 4. A position past the end, an empty combo or no combo gives 0.
  HWND selector = MakeCombo({"sample", "sample2", "same", "same"});
  // With DBComboEvery each position is the DBList index itself, unchecked entries included.
  HWND everyEntry = MakeCombo({"sample", "sample2", "sample2", "same", "same"});
  HWND empty = MakeCombo({});
  const struct {
    HWND combo;
    DBComboEntries held;
    int k, index;
    const char *what;
  } cases[] = {
      {selector, DBComboChecked, 0, 0, "sample lists sample, not sample2"},
      {selector, DBComboChecked, 1, 2, "sample2 skips the unchecked entry"},
      {selector, DBComboChecked, 2, 3, "the first of two files named same"},
      {selector, DBComboChecked, 3, 4, "the second of two files named same"},
      {selector, DBComboChecked, 4, 0, "past the selector's entries"},
      {everyEntry, DBComboEvery, 0, 0, "every entry: sample"},
      {everyEntry, DBComboEvery, 1, 1, "every entry: the unchecked sample2"},
      {everyEntry, DBComboEvery, 4, 4, "every entry: the last entry"},
      {empty, DBComboChecked, 0, 0, "an empty combo"},
      {empty, DBComboEvery, -1, 0, "an empty combo's current entry"},
      {nullptr, DBComboChecked, 0, 0, "no combo"},
  };
  for (const auto &c : cases) EXPECT_EQ(DBIndexFromCombo(c.combo, c.k, c.held), c.index) << c.what;

  SendMessageA(selector, CB_SETCURSEL, 3, 0);
  // A position of -1 takes the combo's current selection: position 3 gives entry 4.
  EXPECT_EQ(DBIndexFromCombo(selector, -1, DBComboChecked), 4) << "the current entry";
  for (HWND combo : {selector, everyEntry, empty}) DestroyWindow(combo);
}

}  // namespace
