// Files and state for the settings tests: a scratch folder per test, the
// program-wide settings state reset around it, whole-file reads and writes.
#ifndef TALLIX_TESTS_SETTINGS_FILES_H
#define TALLIX_TESTS_SETTINGS_FILES_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

std::string ReadWholeFile(const std::string &path);
void WriteWholeFile(const std::string &path, const std::string &text);

// The lines of a settings file (CR LF or LF ends) with the blanks after
// the first "=" dropped: the profile service may keep or drop them, and
// readers skip them either way.
std::vector<std::string> SettingLines(const std::string &text);

// A scratch folder (folder) with an empty settings path (ini) in it; DBList
// emptied and IniSettings at its starting values before and after.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Makes an empty file in the scratch folder; returns its path.
  std::string MakeFile(const std::string &name);
  std::string folder;
  std::string ini;
};

#endif
