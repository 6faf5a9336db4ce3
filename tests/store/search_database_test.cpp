// Search statements run against a real database: which snippets they find.
#include "data/query_runner.h"
#include "store/search_statement.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

class SearchDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LastReportedError.clear();
    MaxRowCount = 50;
    ASSERT_EQ(CreateResultGrid(), 0);
    folder = MakeScratchFolder();
    ASSERT_TRUE(CopyTemplateDatabase(folder + "snips.mdb"));
    ASSERT_EQ(OpenDB(folder + "snips.mdb"), 0) << LastReportedError;
    const char *rows[] = {
        "(#05/17/08 14:03:09#, 'ann', 'Dialog helper', 'Print 1\nEnd')",
        "(#05/17/08 14:03:09#, 'bob', 'A list view grid', 'x = dialog.Show\n')",
        "(#01/02/09 08:00:00#, 'Anne', 'Don''t panic', 'dialogs\n')",
        "(#01/02/09 08:00:00#, NULL, NULL, 'helper\ncall dialog(1)')",
        "(#03/04/10 10:00:00#, 'cy', 'Tabs', 'End Function\nvalue\tx\n')",
        // A body as the program stores it: each apostrophe as the character 180.
        "(#03/04/10 10:00:00#, 'dee', 'Port check', 'Rem we can\xB4t open the port, don\xB4t "
        "wait\n')",
    };
    for (const char *row : rows)
      ASSERT_EQ(ExecSQL(std::string("INSERT INTO Table1 (date_recvd, author, subject, msgcode) "
                                    "VALUES ") +
                        row),
                0);
  }
  void TearDown() override {
    EXPECT_EQ(Disconnect(), 0);
    FreeResultGrid();
    RemoveScratchFolder(folder);
  }
  std::string folder;
};

// The IDs a search finds, in the order of its statement.
std::string Found(const char *mode, const char *field, const char *text) {
  std::string statement = BuildSearchStatement(mode, field, text);
  EXPECT_NE(statement, "");
  LastReportedError.clear();
  if (DoQuery(statement) != 0) {
    EXPECT_EQ(LastReportedError, "") << statement;
    return "";
  }
  std::string ids;
  for (int row = 1; row <= RowCount; row++)
    ids += (ids.empty() ? "" : ",") + std::string(GridCell(row, 1));
  return ids;
}

TEST_F(SearchDatabaseTest, FindsWordsAnywhereInTheirField) {
  const struct {
    const char *mode, *field, *text, *ids;
  } cases[] = {
      {"Find all words", "Subject only", "dialog", "1"},  // first word of the field
      {"Find all words", "Subject only", "grid", "2"},    // last word of the field
      {"Find all words", "Author only", "ann", "1"},      // the whole field, not "Anne"
      {"Find all words", "Body only", "dialog", "4,2"},   // after a blank or LF, before "." or "("
      {"Find all words", "Subject only", "list*grid", "2"},         // the star spans words
      {"Find all words", "Subject only", "don't", "3"},             // an apostrophe
      {"Find any words", "Entire message", "grid,anne", "3,2"},     // newest first
      {"Find all words", "Entire message", "dialog,-helper", "2"},  // "helper" ends a line in 4
      {"Find all words", "Entire message", "-dialog", "6,5,4,3,2,1"},
      {"Find all words", "Body only", "function", "5"},  // at a line's end, before LF
      {"Find all words", "Body only", "value", "5"},     // before a tab
      {"Find exact match", "Entire message", "list view", "2"},
      {"Find exact match", "Entire message", "NN", "1,3"},  // subject, body or author; oldest first
      {"Find exact match", "Body only", "dialog(", "4"},
      {"Find exact match", "Date only", "2009-01-02", "3,4"},
      {"Find all words", "Date only", "14:03:09", "2,1"},
      {"Find all words", "Date only", "2008*", "2,1"},
      {"Find all words", "Subject only", "nowhere", ""},
      {"Find all words", "Body only", "can't", "6"},  // stored as can´t
      {"Find exact match", "Body only", "Can't open the port", "6"},
      {"Find exact match", "Entire message", "don't", "3,6"},  // subject as typed, body stored
      {"Find any words", "Entire message", "don't", "6,3"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Found(c.mode, c.field, c.text), c.ids)
        << c.mode << " / " << c.field << " / " << c.text;
}

}  // namespace
