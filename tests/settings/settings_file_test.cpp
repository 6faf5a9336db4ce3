// The settings sections written from and read into the program's state and
// what the main window shows.
#include "settings/settings_file.h"

#include "data/result_grid.h"
#include "settings_files.h"

#include <windows.h>

namespace {

// Every message goes to the default window procedure, so the test window acts as a plain frame
// with no behaviour of its own.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// What the main window shows as it opens without a settings file.
ShownSettingsRecord FirstShown() {
  // In field order: left 57, top 75, width 646 (written as right), height 491 (written as bottom),
  // zoom 0, splitter share 50, search type 0, search place 0, an empty search text and eight
  // column widths of 40, which are the values ExampleLines expects.
  return {57, 75, 646, 491, 0, 50, 0, 0, "", std::vector<int>(8, 40)};
}

// The Add/Edit Snippet dialog's stand-in for the placement keys.
HWND MakeDialogWindow() {
  // The window class is registered once per process; the static flag keeps later calls from
  // registering it again.
  static bool registered = false;
  if (!registered) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "SettingsTestMain";
    RegisterClassA(&windowClass);
    registered = true;
  }
  // The window is placed at 120,80 with a size of 580 by 480, so its rectangle runs from 120,80 to
  // 700,560, which are the Add_Snip values in ExampleLines.
  return CreateWindowExA(0, "SettingsTestMain", "dialog", WS_OVERLAPPEDWINDOW, 120, 80, 580, 480,
                         nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// These are the lines expected from writing FirstShown with one checked database, hilite 1 and a
// row limit of 10000, compared after SettingLines has dropped the blanks after "=". No LV_Font
// keys appear because no font is chosen.
std::vector<std::string> ExampleLines(const std::string &database) {
  return {"[SCREEN]",
          "maximized=0",
          "top=75",
          "left=57",
          "bottom=491",
          "right=646",
          "syntax=1",
          "wrap=0",
          "zoom=0",
          "hilite=1",
          "SplitterH=50",
          "[DATABASE]",
          "DB#0name=" + database,
          "DB#0checked=1",
          "MaxRowCount=10000",
          "[SEARCH]",
          "Search_In=0",
          "Search_Type=0",
          "Last_Search=",
          "[COLUMNS]",
          "Column0=40",
          "Column1=40",
          "Column2=40",
          "Column3=40",
          "Column4=40",
          "Column5=40",
          "Column6=40",
          "Column7=40",
          "[Add_Snip_DLG]",
          "Add_Snip.state=1",
          "Add_Snip.left=120",
          "Add_Snip.top=80",
          "Add_Snip.right=700",
          "Add_Snip.bottom=560"};
}

using SettingsFileTest = SettingsTest;

// The file is written from memory, read back into a cleared state and written again, and the
// second file must match the first byte for byte, not just line for line.
TEST_F(SettingsFileTest, WritesTheExampleFileAndWritesItAgainUnchangedAfterReadingIt) {
  std::string database = MakeFile("Snips.mdb");
  {
    // These are the two values in ExampleLines that FirstShown does not carry.
    IniSettings.hilite = 1;
    MaxRowCount = 10000;
    // AddDBToList returns 0 here, and the path becomes entry 0, checked.
    ASSERT_EQ(AddDBToList(database, 1), 0);
    PutSettingsToIni(ini, FirstShown());
    HWND dialog = MakeDialogWindow();
    // PutWindowToIni prints a line on standard output, so it is captured both to check its exact
    // text and to keep it out of the test's output.
    testing::internal::CaptureStdout();
    PutWindowToIni(ini, "Add_Snip_DLG", dialog, "Add_Snip");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "In PutWindowToIni\n");
    DestroyWindow(dialog);
  }
  std::string written = ReadWholeFile(ini);
  EXPECT_EQ(SettingLines(written), ExampleLines(database));

  // Read it into a fresh program state, show it as the main window would,
  // and write it again: the same file.
  DBList.clear();
  // Value-initialising zeroes every field, unlike ResetSettingsState, which starts syntax at 1 and
  // SplitterH at 50, so whatever is written again can only come from the file.
  IniSettings = IniSettingsRecord{};
  MaxRowCount = 0;
  GetSettingsFromIni(ini);
  ShownSettingsRecord shown = ShownSettingsFromMemory();
  // The column widths come from the [COLUMNS] section and the search text from what
  // GetSearchFromIni put into Last_Search, filled into the shown record the way the main window
  // shows them.
  shown.columnWidths = GetColumnsFromIni(ini);
  GetSearchFromIni(ini);
  shown.searchText = IniSettings.Last_Search;
  HWND dialog = MakeDialogWindow();
  // The zero default rectangle is never used, because the keys written above are present and place
  // the window.
  GetWindowFromIni(ini, "Add_Snip_DLG", dialog, "Add_Snip", 0, 0, 0, 0);
  PutSettingsToIni(ini, shown);
  testing::internal::CaptureStdout();
  PutWindowToIni(ini, "Add_Snip_DLG", dialog, "Add_Snip");
  // The captured output is thrown away, since only the file matters in this half of the test.
  testing::internal::GetCapturedStdout();
  DestroyWindow(dialog);
  EXPECT_EQ(ReadWholeFile(ini), written);
}

TEST_F(SettingsFileTest, ReadsEveryValueOfTheFileAndTheDefaultsOfMissingKeys) {
  std::string database = MakeFile("Snips.mdb");
  // The blanks after "=" and around the font name and search text, the negative placement and the
  // file's key order all test how the reader copes with them.
  WriteWholeFile(ini,
                 "[SCREEN]\r\nmaximized= 1\r\ntop=-8\r\nleft=-4\r\nbottom=300\r\nright=400\r\n"
                 "syntax=0\r\nwrap=1\r\nzoom=3\r\nhilite=0\r\nSplitterH=70\r\n"
                 "LV_FontSize=12\r\nLV_Font=  Courier New \r\n[DATABASE]\r\nDB#0name=" +
                     database +
                     "\r\nDB#0checked= 0\r\nMaxRowCount= 700\r\n[SEARCH]\r\n"
                     "Search_In= 3\r\nSearch_Type= 2\r\nLast_Search= list, grid \r\n"
                     "[COLUMNS]\r\nColumn0=55\r\nColumn7=66\r\n");
  GetSettingsFromIni(ini);
  const std::vector<int> widths = GetColumnsFromIni(ini);
  GetSearchFromIni(ini);
  // This is a reference, so it shows the values each later read puts into IniSettings, including
  // those from the empty file below.
  const IniSettingsRecord &s = IniSettings;
  EXPECT_EQ(s.maximized, 1);
  EXPECT_EQ(s.top, -8);
  EXPECT_EQ(s.left, -4);
  // The bottom key is read into height and right into width, so bottom=300 gives a height of 300
  // and right=400 a width of 400.
  EXPECT_EQ(s.height, 300);
  EXPECT_EQ(s.width, 400);
  EXPECT_EQ(s.syntax, 0);
  EXPECT_EQ(s.wrap, 1);
  EXPECT_EQ(s.zoom, 3);
  EXPECT_EQ(s.hilite, 0);
  EXPECT_EQ(s.SplitterH, 70);
  EXPECT_EQ(s.LV_FontSize, 12);
  EXPECT_EQ(s.LV_Font, "Courier New");
  EXPECT_EQ(MaxRowCount, 700);
  // An unchecked database is still kept as an entry.
  ASSERT_EQ(DBCount(), 1);
  EXPECT_EQ(DBList[0].Checked, 0);
  EXPECT_TRUE(DBSelectorNames().empty());  // unchecked: not offered
  EXPECT_EQ(s.Search_In, 3);
  EXPECT_EQ(s.Search_Type, 2);
  EXPECT_EQ(s.Last_Search, "list, grid");
  // Only Column0 and Column7 are in the file, so the six columns in between take the default of
  // 40.
  EXPECT_EQ(widths, (std::vector<int>{55, 40, 40, 40, 40, 40, 40, 66}));

  // An empty file: the defaults of the table.
  WriteWholeFile(ini, "");
  // With an empty file every key takes its default: height 491, width 646, syntax 1, hilite 1,
  // splitter 50, a row limit of 10000 and no databases.
  GetSettingsFromIni(ini);
  GetSearchFromIni(ini);
  EXPECT_EQ(s.maximized, 0);
  EXPECT_EQ(s.top, 0);
  EXPECT_EQ(s.left, 0);
  EXPECT_EQ(s.height, 491);
  EXPECT_EQ(s.width, 646);
  EXPECT_EQ(s.syntax, 1);
  EXPECT_EQ(s.wrap, 0);
  EXPECT_EQ(s.zoom, 0);
  EXPECT_EQ(s.hilite, 1);
  EXPECT_EQ(s.SplitterH, 50);
  EXPECT_EQ(s.LV_FontSize, 0);
  EXPECT_EQ(s.LV_Font, "");
  EXPECT_EQ(MaxRowCount, 10000);
  EXPECT_EQ(DBCount(), 0);
  EXPECT_EQ(s.Last_Search, "");
  // A file that does not exist also gives eight widths of 40.
  EXPECT_EQ(GetColumnsFromIni(folder + "none.ini"), std::vector<int>(8, 40));
}

// Entry 1 names a file that was never made. Reading drops it, moves third.mdb up to index 1 and
// rewrites the [DATABASE] keys in the file.
TEST_F(SettingsFileTest, AMissingDatabaseIsLeftOutAndTheEntriesAreNumberedAgain) {
  std::string first = MakeFile("first.mdb"), third = MakeFile("third.mdb");
  WriteWholeFile(ini, "[SCREEN]\r\ntop=75\r\n[DATABASE]\r\nDB#0name=" + first +
                          "\r\nDB#0checked= 1\r\nDB#1name=" + folder +
                          "gone.mdb\r\n"
                          "DB#1checked= 1\r\nDB#2name=" +
                          third +
                          "\r\nDB#2checked= 0\r\n"
                          "MaxRowCount= 10000\r\n[SEARCH]\r\nLast_Search=x\r\n");
  GetSettingsFromIni(ini);
  ASSERT_EQ(DBCount(), 2);
  EXPECT_EQ(DBEntryPath(DBList[0]), first);
  EXPECT_EQ(DBEntryPath(DBList[1]), third);
  // In the rewritten file the database keys come after MaxRowCount, numbered 0 and 1, and third
  // keeps its checked value of 0. The [SCREEN] and [SEARCH] lines are unchanged.
  std::vector<std::string> expected = {
      "[SCREEN]",          "top=75",        "[DATABASE]",        "MaxRowCount=10000",
      "DB#0name=" + first, "DB#0checked=1", "DB#1name=" + third, "DB#1checked=0",
      "[SEARCH]",          "Last_Search=x"};
  EXPECT_EQ(SettingLines(ReadWholeFile(ini)), expected);
}

TEST_F(SettingsFileTest, AFileThatCannotBeRewrittenKeepsItsEntries) {
  std::string first = MakeFile("first.mdb");
  const std::string text = "[DATABASE]\r\nDB#0name=" + folder + "gone.mdb\r\nDB#1name=" + first +
                           "\r\nMaxRowCount= 10000\r\n";
  WriteWholeFile(ini, text);
  // A directory named snips.tmp stands where the rewrite opens its file, which the error text
  // below names, so the rewrite cannot happen.
  ASSERT_TRUE(CreateDirectoryA((folder + "snips.tmp").c_str(), nullptr));
  testing::internal::CaptureStderr();
  GetSettingsFromIni(ini);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't open file " + folder + "snips.tmp\n");
  // When the rewrite fails the file stays byte for byte as it was, while memory still leaves out
  // the missing entry.
  EXPECT_EQ(ReadWholeFile(ini), text);
  ASSERT_EQ(DBCount(), 1);
  EXPECT_EQ(DBEntryPath(DBList[0]), first);
}

TEST_F(SettingsFileTest, TheListEndsAtAnEmptyNameAndDuplicatesAreTakenOnce) {
  // SNIPS.bak differs from Snips.mdb only in case and extension, and the test expects it to be
  // taken as a duplicate of the first entry.
  std::string first = MakeFile("Snips.mdb"), copy = MakeFile("SNIPS.bak"),
              third = MakeFile("c.mdb");
  const std::string text =
      "[DATABASE]\r\nDB#0name=" + first + "\r\nDB#1name=" + copy + "\r\nDB#2name=" + third +
      "\r\nDB#3name=\r\nDB#4name=" + MakeFile("d.mdb") + "\r\nMaxRowCount= 10000\r\n";
  WriteWholeFile(ini, text);
  GetSettingsFromIni(ini);
  // The empty DB#3name ends the list, so d.mdb under DB#4 is never read, and the duplicate is
  // skipped; that leaves first and c.
  ASSERT_EQ(DBCount(), 2);
  EXPECT_EQ(DBEntryPath(DBList[0]), first);
  EXPECT_EQ(DBEntryPath(DBList[1]), third);
  EXPECT_EQ(ReadWholeFile(ini), text);  // nothing missing: nothing rewritten
}

TEST_F(SettingsFileTest, RemovingTheMiddleOfThreeDatabasesLeavesTwo) {
  std::string a = MakeFile("a.mdb"), b = MakeFile("b.mdb"), c = MakeFile("c.mdb");
  // AddDBToList's results are not checked here; all three entries are checked.
  for (const std::string &path : {a, b, c}) AddDBToList(path, 1);
  MaxRowCount = 10000;
  PutSettingsToIni(ini, ShownSettingsFromMemory());
  DBList[1].Name = "";  // what the Manage Databases dialog does
  // Only two entries are written the second time, so the DB#2name key left by the first write
  // still names c. Reading takes c only once, which gives two entries.
  PutSettingsToIni(ini, ShownSettingsFromMemory());
  EXPECT_EQ(GetIniString(ini, "DATABASE", "DB#0name"), a);
  EXPECT_EQ(GetIniString(ini, "DATABASE", "DB#1name"), c);
  EXPECT_EQ(GetIniString(ini, "DATABASE", "DB#2name"), c);
  GetSettingsFromIni(ini);
  ASSERT_EQ(DBCount(), 2);
  EXPECT_EQ(DBEntryPath(DBList[0]), a);
  EXPECT_EQ(DBEntryPath(DBList[1]), c);
}

// What a main window without controls shows: the values in memory.
TEST_F(SettingsFileTest, WritesTheValuesInMemoryAndOnlyChosenFonts) {
  // A maximized value of 2 and negative placement values are written exactly as they are in
  // memory.
  IniSettings.maximized = 2;
  IniSettings.left = -4;
  IniSettings.top = -8;
  IniSettings.zoom = 5;
  IniSettings.Search_In = 4;
  IniSettings.Last_Search = "  kept ";
  MaxRowCount = 500;
  PutSettingsToIni(ini, ShownSettingsFromMemory());
  std::string text = ReadWholeFile(ini);
  // With no font chosen no LV_Font key is written, and the record from memory leads to no
  // [COLUMNS] section.
  EXPECT_EQ(text.find("LV_Font"), std::string::npos);
  EXPECT_EQ(text.find("[COLUMNS]"), std::string::npos);
  // The default of 9 tells a missing key apart from a written value in each of these checks.
  EXPECT_EQ(GetIniInt(ini, "SCREEN", "maximized", 9), 2);
  EXPECT_EQ(GetIniInt(ini, "SCREEN", "left", 9), -4);
  EXPECT_EQ(GetIniInt(ini, "SCREEN", "top", 9), -8);
  EXPECT_EQ(GetIniInt(ini, "SCREEN", "zoom", 9), 5);
  EXPECT_EQ(GetIniInt(ini, "SEARCH", "Search_In", 9), 4);
  // The blanks around the search text are dropped when it is written.
  EXPECT_EQ(GetIniString(ini, "SEARCH", "Last_Search"), "kept");
  EXPECT_EQ(GetIniInt(ini, "DATABASE", "MaxRowCount", 9), 500);

  // With a font size above zero and a name, both font keys are written, and the name is trimmed.
  IniSettings.LV_FontSize = 12;
  IniSettings.LV_Font = " Courier New ";
  PutSettingsToIni(ini, ShownSettingsFromMemory());
  EXPECT_EQ(GetIniInt(ini, "SCREEN", "LV_FontSize", 0), 12);
  EXPECT_NE(ReadWholeFile(ini).find("LV_Font=Courier New\r\n"), std::string::npos);
}

// The placement and the search choices are kept in memory as well; the
// zoom, the splitter's share and the search text are written only.
TEST_F(SettingsFileTest, WritesWhatTheMainWindowShows) {
  ShownSettingsRecord shown = {-10, 20, 500, 400, 3, 75, 2, 4, "  dialog, grid  ", {}};
  shown.columnWidths = {40, 40, 40, 40, 123, 40, 40, 40};
  PutSettingsToIni(ini, shown);
  EXPECT_EQ(GetIniInt(ini, "SCREEN", "left", 0), -10);
  EXPECT_EQ(GetIniInt(ini, "SCREEN", "top", 0), 20);
  EXPECT_EQ(GetIniInt(ini, "SCREEN", "right", 0), 500);
  EXPECT_EQ(GetIniInt(ini, "SCREEN", "bottom", 0), 400);
  EXPECT_EQ(GetIniInt(ini, "SCREEN", "zoom", 0), 3);
  EXPECT_EQ(IniSettings.zoom, 0);  // the stored zoom only, not the one in memory
  EXPECT_EQ(GetIniInt(ini, "SCREEN", "SplitterH", 0), 75);
  // The splitter share in memory keeps its starting value of 50 from the fixture reset.
  EXPECT_EQ(IniSettings.SplitterH, 50);
  EXPECT_EQ(GetIniInt(ini, "SEARCH", "Search_Type", 0), 2);
  EXPECT_EQ(GetIniInt(ini, "SEARCH", "Search_In", 0), 4);
  EXPECT_EQ(GetIniString(ini, "SEARCH", "Last_Search"), "dialog, grid");
  EXPECT_EQ(IniSettings.Last_Search, "");
  EXPECT_EQ(GetIniInt(ini, "COLUMNS", "Column4", 0), 123);
  const ShownSettingsRecord kept = ShownSettingsFromMemory();
  // The placement and search choices just written are now in memory; the width and height are the
  // right and bottom values written.
  EXPECT_EQ((std::vector<int>{kept.left, kept.top, kept.width, kept.height, kept.searchType,
                              kept.searchIn}),
            (std::vector<int>{-10, 20, 500, 400, 2, 4}));
}

TEST_F(SettingsFileTest, TheRowLimitIsReadOrTenThousand) {
  MaxRowCount = 500;
  WriteWholeFile(ini, "[DATABASE]\r\nMaxRowCount= 700\r\n");
  GetSettingsFromIni(ini);
  EXPECT_EQ(MaxRowCount, 700);
  WriteWholeFile(ini, "[SCREEN]\r\ntop=1\r\n");
  GetSettingsFromIni(ini);
  // When the key is missing, the limit falls back to 10000; the earlier 500 in memory does not
  // carry over.
  EXPECT_EQ(MaxRowCount, 10000);
}

// The cases fix the ranges: zoom from -10 to 20, SplitterH from 0 to 100, LV_FontSize from 6 to 72
// with 0 or below meaning no font and no key, and MaxRowCount from 500 to 1000000. Values too
// large for 32 bits still read as the top end.
TEST_F(SettingsFileTest, ANumberBeyondItsRangeIsReadAsTheNearerEndAndWrittenSo) {
  struct Case {
    const char *section, *key, *stored;
    int read;
    const char *written;  // "" when the key is not written
  } cases[] = {
      {"SCREEN", "zoom", "1000", 20, "20"},
      {"SCREEN", "zoom", "21", 20, "20"},
      {"SCREEN", "zoom", "20", 20, "20"},
      {"SCREEN", "zoom", "7", 7, "7"},
      {"SCREEN", "zoom", "-10", -10, "-10"},
      {"SCREEN", "zoom", "-11", -10, "-10"},
      {"SCREEN", "zoom", "4294967296", 20, "20"},
      {"SCREEN", "SplitterH", "5000", 100, "100"},
      {"SCREEN", "SplitterH", "100", 100, "100"},
      {"SCREEN", "SplitterH", "37", 37, "37"},
      {"SCREEN", "SplitterH", "0", 0, "0"},
      {"SCREEN", "SplitterH", "-3", 0, "0"},
      {"SCREEN", "LV_FontSize", "100000", 72, "72"},
      {"SCREEN", "LV_FontSize", "73", 72, "72"},
      {"SCREEN", "LV_FontSize", "72", 72, "72"},
      {"SCREEN", "LV_FontSize", "11", 11, "11"},
      {"SCREEN", "LV_FontSize", "6", 6, "6"},
      {"SCREEN", "LV_FontSize", "3", 6, "6"},
      {"SCREEN", "LV_FontSize", "0", 0, ""},
      {"SCREEN", "LV_FontSize", "-4", 0, ""},
      {"DATABASE", "MaxRowCount", "100", 500, "500"},
      {"DATABASE", "MaxRowCount", "2000000", 1000000, "1000000"},
      {"DATABASE", "MaxRowCount", "4294967796", 1000000, "1000000"},
      {"DATABASE", "MaxRowCount", "700", 700, "700"},
  };
  // A separate output file, deleted on each pass, holds only what this case's read left in memory.
  const std::string out = folder + "out.ini";
  for (const Case &c : cases) {
    const std::string what = std::string(c.key) + "=" + c.stored;
    // Each case's key is the only one in the file, so every other value takes its default.
    WriteWholeFile(ini, "[" + std::string(c.section) + "]\r\n" + what + "\r\n");
    GetSettingsFromIni(ini);
    const std::string key = c.key;
    // This picks the value in memory that the case's key is read into.
    int read = key == "zoom"          ? IniSettings.zoom
               : key == "SplitterH"   ? IniSettings.SplitterH
               : key == "LV_FontSize" ? IniSettings.LV_FontSize
                                      : MaxRowCount;
    EXPECT_EQ(read, c.read) << what;
    DeleteFileA(out.c_str());
    // The write is fed from memory, so what it writes is the value already clamped on reading.
    PutSettingsToIni(out, ShownSettingsFromMemory());
    EXPECT_EQ(GetIniString(out, c.section, c.key), c.written) << what;
  }
}

TEST_F(SettingsFileTest, PlacesAWindowFromItsKeysOrTheDefaultRectangle) {
  HWND dialog = MakeDialogWindow();
  // With no keys in the file, the default rectangle is used, given as left, top, right and bottom:
  // 10,20 to 310,220.
  GetWindowFromIni(ini, "Add_Snip_DLG", dialog, "Add_Snip", 10, 20, 310, 220);
  RECT r;
  GetWindowRect(dialog, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 310);
  EXPECT_EQ(r.bottom, 220);
  EXPECT_TRUE(IsWindowVisible(dialog));  // state 1 by default

  WriteWholeFile(ini,
                 "[Add_Snip_DLG]\r\nAdd_Snip.state= 1\r\nAdd_Snip.left= -30\r\n"
                 "Add_Snip.top= 40\r\nAdd_Snip.right= 330\r\nAdd_Snip.bottom= 400\r\n");
  // The stored keys win over the zero defaults, even with blanks after "=" and a negative left.
  GetWindowFromIni(ini, "Add_Snip_DLG", dialog, "Add_Snip", 0, 0, 0, 0);
  GetWindowRect(dialog, &r);
  EXPECT_EQ(r.left, -30);
  EXPECT_EQ(r.bottom, 400);
  DestroyWindow(dialog);
}

// The text each key is written with, in the order of the writes: the
// profile service under Wine drops a value's leading blank, so the
// blank-prefixed form is seen here rather than in the file.
TEST_F(SettingsFileTest, WritesEachKeyInItsNumberFormInItsOrder) {
  std::string database = MakeFile("Snips.mdb");
  std::vector<std::string> log;
  {
    IniSettings.hilite = 1;
    MaxRowCount = 10000;
    ASSERT_EQ(AddDBToList(database, 1), 0);
    // While IniWriteLog points at log, every write is recorded as "[section] key=text". It is set
    // back to nullptr before the window goes.
    IniWriteLog = &log;
    PutSettingsToIni(ini, FirstShown());
    HWND dialog = MakeDialogWindow();
    testing::internal::CaptureStdout();
    PutWindowToIni(ini, "Add_Snip_DLG", dialog, "Add_Snip");
    testing::internal::GetCapturedStdout();
    IniWriteLog = nullptr;
    DestroyWindow(dialog);
  }
  // Only some keys take the blank-prefixed form: maximized, each DB#checked, MaxRowCount,
  // Search_In, Search_Type and every Add_Snip key.
  std::vector<std::string> expected = {
      "[SCREEN] maximized= 0",
      "[SCREEN] top=75",
      "[SCREEN] left=57",
      "[SCREEN] bottom=491",
      "[SCREEN] right=646",
      "[SCREEN] syntax=1",
      "[SCREEN] wrap=0",
      "[SCREEN] zoom=0",
      "[SCREEN] hilite=1",
      "[SCREEN] SplitterH=50",
      "[DATABASE] DB#0name=" + database,
      "[DATABASE] DB#0checked= 1",
      "[DATABASE] MaxRowCount= 10000",
      "[SEARCH] Search_In= 0",
      "[SEARCH] Search_Type= 0",
      "[SEARCH] Last_Search=",
  };
  // The eight columns are written in order, Column0 to Column7.
  for (int k = 0; k < 8; k++) expected.push_back("[COLUMNS] Column" + std::to_string(k) + "=40");
  for (const char *key : {".state= 1", ".left= 120", ".top= 80", ".right= 700", ".bottom= 560"})
    expected.push_back(std::string("[Add_Snip_DLG] Add_Snip") + key);
  EXPECT_EQ(log, expected);

  // Negative values: a minus sign in both forms; a chosen font is written.
  log.clear();
  IniSettings.maximized = -1;
  IniSettings.left = -4;
  IniSettings.LV_FontSize = 12;
  IniSettings.LV_Font = " Courier New ";
  DBList.clear();
  IniWriteLog = &log;
  PutSettingsToIni(ini, ShownSettingsFromMemory());
  IniWriteLog = nullptr;
  // With a font chosen, LV_FontSize and LV_Font come at positions 10 and 11 after SplitterH at 9.
  // With DBList empty, MaxRowCount follows at 12 with no database keys before it.
  EXPECT_EQ(log[0], "[SCREEN] maximized=-1");
  EXPECT_EQ(log[2], "[SCREEN] left=-4");
  EXPECT_EQ(log[10], "[SCREEN] LV_FontSize=12");
  EXPECT_EQ(log[11], "[SCREEN] LV_Font=Courier New");
  EXPECT_EQ(log[12], "[DATABASE] MaxRowCount= 10000");

  // The renumbering after a missing database writes the same forms.
  std::string third = MakeFile("third.mdb");
  // DB#1checked is 2 here, and the renumbered entry is written with that value as read.
  WriteWholeFile(ini, "[DATABASE]\r\nDB#0name=" + folder +
                          "gone.mdb\r\nDB#0checked= 1\r\n"
                          "DB#1name=" +
                          third + "\r\nDB#1checked= 2\r\nMaxRowCount= 10000\r\n");
  log.clear();
  IniWriteLog = &log;
  GetSettingsFromIni(ini);
  IniWriteLog = nullptr;
  // Reading writes only the two keys of the renumbered entry.
  EXPECT_EQ(
      log, (std::vector<std::string>{"[DATABASE] DB#0name=" + third, "[DATABASE] DB#0checked= 2"}));
}

}  // namespace
