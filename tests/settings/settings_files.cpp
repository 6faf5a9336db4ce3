/*
 * These helpers back the settings tests. Whole files are read and written in binary so CR LF line
 * ends survive exactly, and SettingLines turns a file into lines to compare. SettingsTest resets
 * the program-wide settings state before and after each test and gives each test a scratch folder
 * with a snips.ini path in it. MakeFile creates empty files there to stand for databases that
 * exist.
 */
#include "settings_files.h"

#include "data/result_grid.h"
#include "settings/settings_file.h"
#include "support/test_support.h"

#include <fstream>
#include <sstream>

std::string ReadWholeFile(const std::string &path) {
  // Binary mode keeps each CR as it is, so whole-file comparisons see the exact bytes written.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteWholeFile(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<std::string> SettingLines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // getline leaves the CR of a CR LF end on the line, so it is removed here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t equals = line.find('=');
    if (equals != std::string::npos) {
      // Only blanks right after the first "=" are removed, so "maximized= 1" becomes
      // "maximized=1". Section lines, which have no "=", are kept as they are.
      size_t value = equals + 1;
      while (value < line.size() && line[value] == ' ') value++;
      line.erase(equals + 1, value - equals - 1);
    }
    lines.push_back(line);
  }
  return lines;
}

static void ResetSettingsState() {
  DBList.clear();
  // The non-zero members are the starting values the tests expect in memory, such as the SplitterH
  // of 50 that WritesWhatTheMainWindowShows checks.
  IniSettings = IniSettingsRecord{0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, "", 0, 0, ""};
  // The result grid is freed so a grid made under one test's row limit does not carry into the
  // next.
  FreeResultGrid();
  MaxRowCount = 0;
  // Clearing the log pointer keeps writes in a later test from going into a vector that has gone
  // out of scope.
  IniWriteLog = nullptr;
}

void SettingsTest::SetUp() {
  ResetSettingsState();
  folder = MakeScratchFolder();
  // An empty path means no scratch folder was made, and the test stops here.
  ASSERT_FALSE(folder.empty());
  ini = folder + "snips.ini";
}

void SettingsTest::TearDown() {
  ResetSettingsState();
  RemoveScratchFolder(folder);
}

std::string SettingsTest::MakeFile(const std::string &name) {
  std::string path = folder + name;
  // The file is empty but exists, which is enough for the settings reader to keep a database entry
  // that names it.
  WriteWholeFile(path, "");
  return path;
}
