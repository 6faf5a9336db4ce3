// The search statement compared as exact text, and the comma split.
#include "store/search_statement.h"

#include <gtest/gtest.h>

namespace {

// Every statement begins with this text; the condition and the ORDER BY clause follow it directly.
const std::string Select =
    "SELECT ID, date_recvd, author, email, subject, revision, typecode FROM Table1 WHERE ";

// A word between the delimiter classes, after the stars became percent signs.
std::string P(const std::string &word) {
  // Each word must have one of these delimiter characters on both sides, so "dialog" matches in "x
  // = dialog.Show" but not in "dialogs". The word's stars have already become percent signs when
  // it reaches here.
  return "[\r\t\n. ,/?!@#$%^&%()]" + word + "[\r\t\n. ,/?!@#$%^&%()]";
}

// One word-mode condition on a column with a blank added at each end.
std::string Like(const std::string &column, const std::string &word) {
  // & joins text in this SQL dialect. The blank added at each end lets a word at the very start or
  // end of a field meet a delimiter: for subject "A list view grid", the padded text ends in "grid
  // ", which the closing class matches.
  return "(' ' & " + column + " & ' ') LIKE '%" + P(word) + "%'";
}
// Same pattern negated; an excluded word, written with a leading dash, turns into this form.
std::string NotLike(const std::string &column, const std::string &word) {
  return "(' ' & " + column + " & ' ') NOT LIKE '%" + P(word) + "%'";
}

struct SplitCase {
  const char *text;
  std::vector<std::string> pieces;
};

// An empty piece is kept before or between delimiters, but a trailing delimiter adds none: "a,"
// gives one piece and "," one empty piece. Double quotes are dropped even when unpaired, and a
// comma between them does not cut. Blanks are kept.
TEST(SplitText, CutsAtCommasOutsideQuotes) {
  const SplitCase cases[] = {
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,", {"a"}},
      {"", {}},
      {"\"x,y\",z", {"x,y", "z"}},
      {"foo, bar", {"foo", " bar"}},
      {"a,\"\",b", {"a", "", "b"}},
      {"ab\"c", {"abc"}},
      {",", {""}},
  };
  for (const SplitCase &c : cases) EXPECT_EQ(SplitText(c.text, ","), c.pieces) << c.text;
}

// The second argument is a set of characters, and any one of them cuts.
TEST(SplitText, AnyOfSeveralDelimiters) {
  EXPECT_EQ(SplitText("a;b c", "; "), (std::vector<std::string>{"a", "b", "c"}));
}

// text and expected are std::string so that the rows can build them from Select and the helpers.
struct StatementCase {
  const char *name;
  const char *mode;
  const char *field;
  std::string text;
  std::string expected;
};

// Word modes end with ORDER BY ID DESC and the exact phrase with ORDER BY ID. Over the entire
// message there is one group per column, in the order subject, msgcode, author; groups are joined
// by OR and the words within a group by AND or OR by mode. AND binds tighter than OR, so "a AND b
// OR c AND d" requires all words within a single column.
TEST(BuildSearchStatement, WorkedExamplesAndEdgeCases) {
  const StatementCase cases[] = {
      {"all words over the entire message, one word excluded", "Find all words", "Entire message",
       "dialog,-button",
       Select + Like("subject", "dialog") + " AND " + NotLike("subject", "button") + " OR " +
           Like("msgcode", "dialog") + " AND " + NotLike("msgcode", "button") + " OR " +
           Like("author", "dialog") + " AND " + NotLike("author", "button") + " ORDER BY ID DESC"},
      {"any words on one column, a star becomes a percent sign", "Find any words", "Subject only",
       "list*view,grid",
       Select + Like("subject", "list%view") + " OR " + Like("subject", "grid") +
           " ORDER BY ID DESC"},
      {"exact phrase, trimmed, over the entire message", "Find exact match", "Entire message",
       "  open file ",
       Select +
           "subject LIKE '%open file%' OR msgcode LIKE '%open file%' OR author LIKE '%open file%'"
           " ORDER BY ID"},
      {"exact phrase keeps a comma", "Find exact match", "Body only", "a,b",
       Select + "msgcode LIKE '%a,b%' ORDER BY ID"},
      {"exact phrase keeps double quotes, star is a wildcard", "Find exact match", "Subject only",
       "\"open*file\"", Select + "subject LIKE '%\"open%file\"%' ORDER BY ID"},
      {"apostrophe doubled in a word", "Find all words", "Author only", "don't",
       Select + "(' ' & author & ' ') LIKE '%" + P("don''t") + "%' ORDER BY ID DESC"},
      {"apostrophe doubled in a phrase", "Find exact match", "Author only", "o'brien",
       Select + "author LIKE '%o''brien%' ORDER BY ID"},
      // Bodies keep each apostrophe as the character 180; the other fields as typed.
      {"apostrophe in a body word as it is stored", "Find all words", "Entire message", "can't",
       Select + Like("subject", "can''t") + " OR " + Like("msgcode", "can\xB4t") + " OR " +
           Like("author", "can''t") + " ORDER BY ID DESC"},
      {"apostrophe in a body phrase as it is stored", "Find exact match", "Entire message",
       "o'brien",
       Select +
           "subject LIKE '%o''brien%' OR msgcode LIKE '%o\xB4" "brien%' OR author LIKE '%o''brien%'"
           " ORDER BY ID"},
      {"blanks around a word are not part of it", "Find all words", "Body only", "foo , bar",
       Select + Like("msgcode", "foo") + " AND " + Like("msgcode", "bar") + " ORDER BY ID DESC"},
      {"blanks inside a word stay", "Find all words", "Body only", " open file",
       Select + Like("msgcode", "open file") + " ORDER BY ID DESC"},
      {"two commas give an empty word", "Find any words", "Author only", "a,,b",
       Select + Like("author", "a") + " OR " + Like("author", "") + " OR " + Like("author", "b") +
           " ORDER BY ID DESC"},
      {"a lone dash is an excluded empty word", "Find all words", "Author only", "foo,-",
       Select + Like("author", "foo") + " AND " + NotLike("author", "") + " ORDER BY ID DESC"},
      {"an excluded word keeps no dash", "Find all words", "Author only", "-foo-bar",
       Select + NotLike("author", "foobar") + " ORDER BY ID DESC"},
      {"an excluded word after a blank drops the blank", "Find all words", "Author only", "a, -foo",
       Select + Like("author", "a") + " AND " + NotLike("author", "foo") + " ORDER BY ID DESC"},
      {"a first excluded word over the entire message", "Find all words", "Entire message", "-foo",
       Select + NotLike("subject", "foo") + " OR " + NotLike("msgcode", "foo") + " OR " +
           NotLike("author", "foo") + " ORDER BY ID DESC"},
      {"double quotes let a word hold a comma", "Find any words", "Subject only", "\"a,b\",c",
       Select + Like("subject", "a,b") + " OR " + Like("subject", "c") + " ORDER BY ID DESC"},
      {"an empty text gives LIKE '%%' per group", "Find all words", "Entire message", "",
       Select + "(' ' & subject & ' ') LIKE '%%' OR (' ' & msgcode & ' ') LIKE '%%' OR "
                "(' ' & author & ' ') LIKE '%%' ORDER BY ID DESC"},
      {"date only searches date_recvd", "Find all words", "Date only", "2008*",
       Select + Like("date_recvd", "2008%") + " ORDER BY ID DESC"},
      {"exact phrase on the date", "Find exact match", "Date only", "05/17",
       Select + "date_recvd LIKE '%05/17%' ORDER BY ID"},
      {"mode text compared exactly: other text means all words", "find any words", "Author only",
       "a,b", Select + Like("author", "a") + " AND " + Like("author", "b") + " ORDER BY ID DESC"},
      {"unknown field text means the entire message", "Find any words", "Everywhere", "x",
       Select + Like("subject", "x") + " OR " + Like("msgcode", "x") + " OR " +
           Like("author", "x") + " ORDER BY ID DESC"},
  };
  for (const StatementCase &c : cases) {
    // refusal starts as a value other than SearchOK, so the check below proves the call wrote
    // SearchOK and did not just leave it alone.
    SearchRefusal refusal = SearchTooManyWords;
    EXPECT_EQ(BuildSearchStatement(c.mode, c.field, c.text, &refusal), c.expected) << c.name;
    EXPECT_EQ(refusal, SearchOK) << c.name;
  }
}

// Builds count one-letter words joined by commas, cycling through a to z: Words(3) is "a,b,c" and
// Words(28) ends in "z,a,b".
std::string Words(int count) {
  std::string text;
  for (int i = 0; i < count; i++) text += (i ? "," : "") + std::string(1, (char)('a' + i % 26));
  return text;
}

// Each refusal returns an empty string and names its reason: more than twenty words, a word of
// 2048 characters or more, or a whole statement beyond SearchStatementLimit. Nothing is shortened
// to fit.
TEST(BuildSearchStatement, RefusesWhatItCannotHoldAndNeverCuts) {
  SearchRefusal refusal;
  EXPECT_NE(BuildSearchStatement("Find any words", "Author only", Words(20), &refusal), "");
  EXPECT_EQ(refusal, SearchOK);
  EXPECT_EQ(BuildSearchStatement("Find any words", "Author only", Words(21), &refusal), "");
  EXPECT_EQ(refusal, SearchTooManyWords);
  EXPECT_EQ(BuildSearchStatement("Find all words", "Author only", std::string(2048, 'w'), &refusal),
            "");
  EXPECT_EQ(refusal, SearchWordTooLong);
  // The longest word fits one column; twenty words of ordinary length fit
  // the three columns of the entire message in every mode.
  EXPECT_NE(BuildSearchStatement("Find all words", "Author only", std::string(2047, 'w'), &refusal),
            "");
  EXPECT_EQ(refusal, SearchOK);
  // Twenty words of 400 letters over three columns stay within the limit, which makes 400 a safe
  // start for the search below.
  for (const char *mode : {"Find all words", "Find any words"}) {
    std::string twenty;
    for (int i = 0; i < 20; i++) twenty += (i ? "," : "") + std::string(400, (char)('a' + i));
    EXPECT_NE(BuildSearchStatement(mode, "Entire message", twenty, &refusal), "") << mode;
    EXPECT_EQ(refusal, SearchOK);
  }
  // Over the entire message, in both word modes: the longest twenty equal
  // words that fit make a statement within the limit, one letter more each
  // is refused whole.
  for (const char *mode : {"Find all words", "Find any words"}) {
    // Twenty comma-separated words of one length, each made of a different letter so no two are
    // equal.
    auto twenty = [](int length) {
      std::string text;
      for (int i = 0; i < 20; i++)
        text += (i ? "," : "") + std::string((size_t)length, (char)('a' + i));
      return text;
    };
    // Walk upward from 400 to the longest equal length that is still accepted. The loop stops
    // either at the first refused length or at 2047.
    int length = 400;
    while (length < 2047 &&
           !BuildSearchStatement(mode, "Entire message", twenty(length + 1)).empty())
      length++;
    SCOPED_TRACE(std::string(mode) + ", words of " + std::to_string(length));
    // If the loop reached 2047, the per-word limit would refuse length + 1 before the statement
    // limit, and the boundary checked below would be the wrong one.
    ASSERT_LT(length, 2047) << "twenty words of the longest kind would fit";
    const std::string fits = BuildSearchStatement(mode, "Entire message", twenty(length), &refusal);
    EXPECT_EQ(refusal, SearchOK);
    EXPECT_FALSE(fits.empty());
    EXPECT_LE(fits.size(), (size_t)SearchStatementLimit);
    EXPECT_EQ(BuildSearchStatement(mode, "Entire message", twenty(length + 1), &refusal), "");
    EXPECT_EQ(refusal, SearchStatementTooLong);
  }
  // Twenty words of the longest kind over three columns pass the limit.
  std::string longWords;
  // 20 × 2047 characters, written once for each of three columns, is far past the statement limit
  // even though each word alone is allowed.
  for (int i = 0; i < 20; i++) longWords += (i ? "," : "") + std::string(2047, (char)('a' + i));
  EXPECT_EQ(BuildSearchStatement("Find any words", "Entire message", longWords, &refusal), "");
  EXPECT_EQ(refusal, SearchStatementTooLong);

  // The exact phrase is not split: commas do not count as words there.
  EXPECT_NE(BuildSearchStatement("Find exact match", "Author only", Words(30), &refusal), "");
  EXPECT_EQ(refusal, SearchOK);
  // Exactly the longest statement, and one character more.
  size_t base = BuildSearchStatement("Find exact match", "Author only", "").size();
  std::string longest(SearchStatementLimit - base, 'x');
  EXPECT_EQ(BuildSearchStatement("Find exact match", "Author only", longest, &refusal).size(),
            (size_t)SearchStatementLimit);
  EXPECT_EQ(BuildSearchStatement("Find exact match", "Author only", longest + "x", &refusal), "");
  EXPECT_EQ(refusal, SearchStatementTooLong);
  // A doubled apostrophe counts twice.
  EXPECT_EQ(
      BuildSearchStatement("Find exact match", "Author only", longest.substr(1) + "'", &refusal),
      "");
  EXPECT_EQ(refusal, SearchStatementTooLong);
  // The refusal is also there without asking why.
  EXPECT_EQ(BuildSearchStatement("Find any words", "Author only", Words(21)), "");
}

}  // namespace
