// Single values through the profile service, and the rewrite that removes
// the database entries.
#include "settings/ini_file.h"

#include "settings_files.h"

#include <windows.h>

namespace {

// The cut is at the first dot of the file name, never of the folder: "a.b.exe" gives "a.ini", the
// dot in "my.tools" is kept, and a name with no dot gets ".ini" added.
TEST(IniFilePathFor, ProgramNameUpToItsFirstDot) {
  const struct {
    const char *program, *ini;
  } cases[] = {
      {"C:\\Tools\\snips.exe", "C:\\Tools\\snips.ini"},
      {"C:\\Tools\\a.b.exe", "C:\\Tools\\a.ini"},
      {"C:\\my.tools\\snips.exe", "C:\\my.tools\\snips.ini"},
      {"C:\\Tools\\noext", "C:\\Tools\\noext.ini"},
  };
  for (const auto &c : cases) EXPECT_EQ(IniFilePathFor(c.program), c.ini) << c.program;
}

TEST(IniFilePathFor, BuiltForTheRunningProgram) {
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, sizeof program);
  BuildIniFile();
  // BuildIniFile sets IniFile from the running program's own path, so it must equal IniFilePathFor
  // of that path.
  EXPECT_EQ(IniFile, IniFilePathFor(program));
  EXPECT_NE(IniFile.find("settings_test.ini"), std::string::npos) << IniFile;
}

using IniFileTest = SettingsTest;

// Spaces around a key or value are dropped, a leading space or minus is read, "12abc" reads 12,
// "abc" reads 0, while an empty value, a missing key, section or file give the default 99.
TEST_F(IniFileTest, ReadsBothNumberFormsAndFallsBackToTheDefault) {
  WriteWholeFile(ini,
                 "[SCREEN]\r\nplain=491\r\nprefixed= 1\r\nnegative=-4\r\nprefixedNegative= -4\r\n"
                 "zero= 0\r\nempty=\r\nword=abc\r\ndigitsFirst=12abc\r\n"
                 "  spaced  =  7  \r\n[Other]\r\nplain=5\r\n");
  const struct {
    const char *key;
    int expected;
  } cases[] = {
      {"plain", 491}, {"prefixed", 1}, {"negative", -4}, {"prefixedNegative", -4},
      {"zero", 0},    {"empty", 99},   {"word", 0},      {"digitsFirst", 12},
      {"spaced", 7},  {"missing", 99}, {"PLAIN", 491},
  };
  for (const auto &c : cases) EXPECT_EQ(GetIniInt(ini, "SCREEN", c.key, 99), c.expected) << c.key;
  // Section and key names match whatever their case.
  EXPECT_EQ(GetIniInt(ini, "screen", "plain", 99), 491);
  EXPECT_EQ(GetIniInt(ini, "Missing", "plain", 99), 99);
  EXPECT_EQ(GetIniInt(folder + "none.ini", "SCREEN", "plain", 99), 99);
}

// Spaces and a tab around the value are trimmed; a 5000-character value comes back whole; an empty
// value, a missing key and a missing file all give "".
TEST_F(IniFileTest, ReadsTextTrimmedAndWhole) {
  std::string longValue(5000, 'v');
  WriteWholeFile(ini,
                 "[SEARCH]\r\nLast_Search=  two words \t\r\nLong=" + longValue + "\r\nEmpty=\r\n");
  EXPECT_EQ(GetIniString(ini, "SEARCH", "Last_Search"), "two words");
  EXPECT_EQ(GetIniString(ini, "SEARCH", "Long"), longValue);
  EXPECT_EQ(GetIniString(ini, "SEARCH", "Empty"), "");
  EXPECT_EQ(GetIniString(ini, "SEARCH", "Missing"), "");
  EXPECT_EQ(GetIniString(folder + "none.ini", "SEARCH", "Last_Search"), "");
}

// The profile reader drops quotes around a value; what was written in
// quotes must come back with them.
TEST_F(IniFileTest, QuotedTextComesBackAsItWasWritten) {
  // Values quoted with either mark, unbalanced, a lone quote, an empty quoted pair, quotes at one
  // end only, and a plain value; each must come back exactly as written.
  const char *const values[] = {
      "\"Print\"", "'a'", "\"a\" and \"b\"", "\"", "\"\"", "''", "\"a'", "'a\"", "a \"b\"", "\"a\" b",
      "plain",
  };
  for (const char *value : values) {
    ASSERT_TRUE(PutIniString(ini, "SEARCH", "Last_Search", value));
    EXPECT_EQ(GetIniString(ini, "SEARCH", "Last_Search"), value);
  }
}

// A key that exists is rewritten in its line; a new key goes to the end of its section ("LV_Font"
// before "[DATABASE]"); a missing section is appended at the end of the file.
// "database"/"maxrowcount" match the existing lines, whose spelling is kept, and the value loses
// its space.
TEST_F(IniFileTest, WritesWhereTheKeyStandsAndAppendsWhatIsMissing) {
  WriteWholeFile(ini, "[SCREEN]\r\ntop=1\r\nleft=2\r\n[DATABASE]\r\nMaxRowCount= 500\r\n");
  EXPECT_TRUE(PutIniPlain(ini, "SCREEN", "top", -4));
  EXPECT_TRUE(PutIniString(ini, "SCREEN", "LV_Font", "Courier New"));
  EXPECT_TRUE(PutIniNumber(ini, "SEARCH", "Search_In", 3));
  EXPECT_TRUE(PutIniString(ini, "SEARCH", "Last_Search", ""));
  EXPECT_TRUE(PutIniNumber(ini, "database", "maxrowcount", 700));
  std::vector<std::string> expected = {
      "[SCREEN]",        "top=-4",   "left=2",      "LV_Font=Courier New", "[DATABASE]",
      "MaxRowCount=700", "[SEARCH]", "Search_In=3", "Last_Search=",
  };
  EXPECT_EQ(SettingLines(ReadWholeFile(ini)), expected);
  EXPECT_EQ(GetIniInt(ini, "SCREEN", "top", 0), -4);
  EXPECT_EQ(GetIniInt(ini, "SEARCH", "Search_In", 0), 3);
  EXPECT_EQ(GetIniInt(ini, "DATABASE", "MaxRowCount", 0), 700);
}

TEST_F(IniFileTest, AWriteMakesTheFileAndAFailingWriteIsOnlyIgnored) {
  // A write to a file that does not exist makes it, holding only the section and key.
  EXPECT_TRUE(PutIniNumber(ini, "SCREEN", "maximized", 0));
  EXPECT_EQ(SettingLines(ReadWholeFile(ini)),
            (std::vector<std::string>{"[SCREEN]", "maximized=0"}));
  // A file under a missing folder cannot be made, and the write returns false.
  EXPECT_FALSE(PutIniNumber(folder + "no such folder\\x.ini", "SCREEN", "maximized", 0));
}

// Only lines starting with "DB#" in capitals at the first column go; "db#9" and the indented line
// stay, as do the comment, the blank line and lines of 5000 and 3000 bytes. The last line, with no
// line end, gets CRLF.
TEST_F(IniFileTest, PurgeRemovesOnlyDatabaseLinesAndKeepsEveryOtherByteAndLongLines) {
  std::string longLine = "Long=" + std::string(5000, 'x');
  WriteWholeFile(ini,
                 "; note\r\n[SCREEN]\r\ntop=1\r\n\r\n[DATABASE]\r\nDB#0name=C:\\a.mdb\r\n"
                 "DB#0checked= 1\r\nMaxRowCount= 10\r\ndb#9name=lower case stays\r\n" +
                     longLine + "\r\nDB#1name=" + std::string(3000, 'd') +
                     "\r\n"
                     " DB#2name=indented stays\r\nlast=no line end");
  EXPECT_EQ(PurgeDBEntriesFromIni(ini), 0);
  EXPECT_EQ(ReadWholeFile(ini),
            "; note\r\n[SCREEN]\r\ntop=1\r\n\r\n[DATABASE]\r\n"
            "MaxRowCount= 10\r\ndb#9name=lower case stays\r\n" +
                longLine + "\r\n DB#2name=indented stays\r\nlast=no line end\r\n");
  // The temporary file beside the settings file is gone once the purge returns 0.
  EXPECT_EQ(GetFileAttributesA((folder + "snips.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
  // The profile service sees the new file at once.
  EXPECT_EQ(GetIniString(ini, "DATABASE", "DB#0name"), "");
  EXPECT_EQ(GetIniInt(ini, "DATABASE", "MaxRowCount", 0), 10);
}

// A settings path not ending in ".ini" is purged the same way.
TEST_F(IniFileTest, PurgeOfAPathWithoutIniUsesAnAddedSuffix) {
  std::string other = folder + "settings.cfg";
  WriteWholeFile(other, "[DATABASE]\r\nDB#0name=x\r\nMaxRowCount= 10\r\n");
  EXPECT_EQ(PurgeDBEntriesFromIni(other), 0);
  EXPECT_EQ(ReadWholeFile(other), "[DATABASE]\r\nMaxRowCount= 10\r\n");
}

// A missing file gives -1 and names it on stderr, and the purge does not create it.
TEST_F(IniFileTest, PurgeThatCannotReadOrWriteLeavesTheFileAndCarriesOn) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(PurgeDBEntriesFromIni(ini), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't open file " + ini + "\n");
  EXPECT_EQ(GetFileAttributesA(ini.c_str()), INVALID_FILE_ATTRIBUTES);

  const std::string text = "[DATABASE]\r\nDB#0name=C:\\a.mdb\r\nMaxRowCount= 10\r\n";
  WriteWholeFile(ini, text);
  std::string temp = folder + "snips.tmp";
  // A folder at the temporary path blocks the temporary file: -1, the temporary path named on
  // stderr, and the settings file left byte for byte.
  ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr));  // the temporary file cannot be made
  testing::internal::CaptureStderr();
  EXPECT_EQ(PurgeDBEntriesFromIni(ini), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't open file " + temp + "\n");
  EXPECT_EQ(ReadWholeFile(ini), text);
}

// Bytes that a text-mode copy or a line reader would stop at (Ctrl-Z, NUL)
// and lines ended by LF alone: no line is lost, split or merged.
TEST_F(IniFileTest, PurgeKeepsLinesWithAnyBytesAndAnyLineEnd) {
  // Ctrl-Z and NUL stay inside their lines; LF-only lines are written back with CRLF; a lone CR
  // does not end a line, so "a=1\r2\r\r\n" is one kept line, while "DB#" alone is removed and "DB"
  // is kept; an empty file stays empty.
  const struct {
    const char *name;
    std::string text, purged;
  } cases[] = {
      {"Ctrl-Z in a value",
       std::string("[SEARCH]\r\nLast_Search=a\x1A") +
           "b\r\nDB#0name=x\r\n[COLUMNS]\r\nColumn0=40\r\n",
       std::string("[SEARCH]\r\nLast_Search=a\x1A") + "b\r\n[COLUMNS]\r\nColumn0=40\r\n"},
      {"NUL in a value",
       std::string("[SEARCH]\r\nLast_Search=a") + '\0' + "b\r\nDB#0name=x\r\nColumn0=40\r\n",
       std::string("[SEARCH]\r\nLast_Search=a") + '\0' + "b\r\nColumn0=40\r\n"},
      {"LF line ends", "[DATABASE]\nDB#0name=x\nMaxRowCount= 10\n",
       "[DATABASE]\r\nMaxRowCount= 10\r\n"},
      {"lone CR stays inside its line", "a=1\r2\r\r\nDB#0checked= 1\r\nDB#\r\nDB\r\n",
       "a=1\r2\r\r\nDB\r\n"},
      {"empty file", "", ""},
  };
  for (const auto &c : cases) {
    WriteWholeFile(ini, c.text);
    EXPECT_EQ(PurgeDBEntriesFromIni(ini), 0) << c.name;
    EXPECT_EQ(ReadWholeFile(ini), c.purged) << c.name;
  }
}

// The temporary file is made beside the settings file even when a folder
// name holds ".ini".
TEST_F(IniFileTest, PurgeInAFolderNamedLikeASettingsFile) {
  // A folder named "tools.ini" must not be mistaken for the settings file's name: the temporary
  // file is snips.tmp inside it, and it is gone after the purge.
  std::string inner = folder + "tools.ini\\";
  ASSERT_TRUE(CreateDirectoryA(inner.c_str(), nullptr));
  std::string file = inner + "snips.ini";
  WriteWholeFile(file, "[DATABASE]\r\nDB#0name=x\r\nMaxRowCount= 10\r\n");
  EXPECT_EQ(PurgeDBEntriesFromIni(file), 0);
  EXPECT_EQ(ReadWholeFile(file), "[DATABASE]\r\nMaxRowCount= 10\r\n");
  EXPECT_EQ(GetFileAttributesA((inner + "snips.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
  // The file and folder are removed so the fixture's folder ends as it began.
  DeleteFileA(file.c_str());
  RemoveDirectoryA(inner.c_str());
}

}  // namespace
