// A snippet database made from the template in a scratch folder, a result
// grid, and the failure reports kept for assertions.
#ifndef TALLIX_TESTS_DATA_FIXTURE_H
#define TALLIX_TESTS_DATA_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

// Without a database: the grid for MaxRowCount 20, reports dropped and
// cleared, no connection before or after.
class DataTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// A copy of the template in a scratch folder (path), opened; closed after.
class DatabaseTest : public DataTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Makes another copy of the template in the scratch folder.
  std::string CopyDatabase(const std::string &name);
  // Executes a statement that must succeed (INSERT, UPDATE, DELETE).
  void Execute(const std::string &statement);
  // Inserts a snippet; NULL columns where a text is null.
  void InsertSnippet(const char *subject, const char *author = "ann", const char *body = "Print 1");
  std::string folder;
  std::string path;
};

// The snippet select list followed by FROM Table1.
extern const char *const ListingStatement;

#endif
