// The Access LIKE matcher on its own: wildcards, lists, ranges, case, and
// patterns that would explode a backtracking matcher.
#include <gtest/gtest.h>

#include <cstring>

#include "storage/access_like.h"
#include "store/search_statement.h"

namespace {

bool Like(const std::string &text, const std::string &pattern) {
  LikePattern p;
  std::string error;
  EXPECT_TRUE(CompileLikePattern((const unsigned char *)pattern.data(), pattern.size(), p, error))
      << error;
  return MatchLike(p, (const unsigned char *)text.c_str(), text.size());
}

struct LikeCase {
  const char *text;
  const char *pattern;
  bool matches;
};

// The LIKE pattern of the program's search for one word in the body, as
// the statement's literal holds it.
std::string WordPattern(const std::string &word) {
  const std::string sql = BuildSearchStatement("Find all words", "Body only", word);
  const size_t start = sql.find(" LIKE '") + 7, end = sql.rfind("' ORDER BY");
  std::string pattern;
  for (size_t i = start; i < end; ++i) {
    pattern += sql[i];
    if (sql[i] == '\'') ++i;  // '' stands for one apostrophe
  }
  return pattern;
}

TEST(AccessLike, Table) {
  const LikeCase cases[] = {
      {"", "", true},
      {"", "%", true},
      {"", "%%", true},
      {"a", "", false},
      {"abc", "abc", true},
      {"abc", "ab", false},
      {"abc", "abcd", false},
      {"ABC", "abc", true},
      {"abc", "a_c", true},
      {"ac", "a_c", false},
      {"abc", "a%", true},
      {"abc", "%c", true},
      {"abc", "%b%", true},
      {"abc", "%d%", false},
      {"abcabc", "a%c%a%c", true},
      {"abcab", "a%c%a%c", false},
      {"aXb", "a[xyz]b", true},
      {"aqb", "a[xyz]b", false},
      {"aqb", "a[!xyz]b", true},
      {"axb", "a[!xyz]b", false},
      {"a5b", "a[0-9]b", true},
      {"aQb", "a[a-z]b", true},  // ranges ignore case too
      {"a-b", "a[a-]b", true},   // a dash at the end is literal
      {"a*b", "a[*]b", true},    // '*' is an ordinary character
      {"a%b", "a[%]b", true},    // and so is '%' inside brackets
      {"axb", "a[%]b", false},
      {"a*b", "a*b", true},  // '*' outside brackets is literal too
      {"axb", "a*b", false},
      {"a_b", "a[_]b", true},
      {"aab", "a[a-a]b", true},  // a range of one
      {"a^b", "a[A-z]b", true},  // a range as written counts too
      {"a!b", "a[!!]b", false},
      {"a-b", "a[-]b", true},
      {"\xC9t\xC9", "\xE9T\xE9", true},  // É/é in Windows-1252
      {"\x8A", "\x9A", true},            // Š/š
      {"x\xB4y", "x\xB4y", true},        // acute accent, no case
      {" dialog ", "%[. ,]dialog[. ,]%", true},
      {"dialogs", "%dialog[. ,]%", false},
  };
  for (const LikeCase &c : cases)
    EXPECT_EQ(Like(c.text, c.pattern), c.matches) << c.text << " LIKE " << c.pattern;
}

TEST(AccessLike, DelimiterClasses) {
  const LikeCase cases[] = {
      {" Dialog helper ", "dialog", true},
      {"\nDialog(", "dialog", true},
      {"\tdialog,", "dialog", true},
      {"xdialog ", "dialog", false},
      {" dialog\n", "dialog", true},  // a word at a line's end
      {" dialog\r\n", "dialog", true},
      {" dialog*", "dialog", false},  // a star does not close a word
      {" dialog%", "dialog", true},   // the star became a percent sign
      {" don\xB4t ", "don't", true},  // a body keeps its apostrophes as the character 180
      {" list box view ", "list*view", true},
      {" grid ", ",", false},
      {" a,,b ", ",", true},  // an empty word (the search ","): two delimiters in a row
  };
  for (const LikeCase &c : cases)
    EXPECT_EQ(Like(c.text, WordPattern(c.pattern)), c.matches)
        << "'" << c.text << "' search " << c.pattern;
}

TEST(AccessLike, InvalidPatternsAreErrors) {
  const char *const patterns[] = {"a[bc", "[!",    "[]",    "a[]b",    "%[]%",
                                  "[!]",  "[z-a]", "[Z-a]", "%[9-0]%", "[a-cz-a]"};
  for (const char *pattern : patterns) {
    LikePattern p;
    std::string error;
    EXPECT_FALSE(CompileLikePattern((const unsigned char *)pattern, strlen(pattern), p, error))
        << pattern;
    EXPECT_EQ(error.rfind("Invalid pattern string", 0), 0u) << pattern << ": " << error;
  }
}

TEST(AccessLike, NoBacktrackingBlowUp) {
  // A backtracking matcher needs about n^10 steps here; this one is linear.
  std::string text(200000, 'a');
  EXPECT_FALSE(Like(text, "%a%a%a%a%a%a%a%a%a%a%b"));
  EXPECT_TRUE(Like(text + "b", "%a%a%a%a%a%a%a%a%a%a%b"));
  EXPECT_FALSE(Like(text, "%[a][a][a]_[!a]%"));
}

TEST(AccessLike, EmbeddedZeroBytesDoNotEndTheText) {
  std::string text("x\0y dialog ", 11);
  LikePattern p;
  std::string error;
  std::string pattern = "%dialog%";
  ASSERT_TRUE(CompileLikePattern((const unsigned char *)pattern.data(), pattern.size(), p, error));
  EXPECT_TRUE(MatchLike(p, (const unsigned char *)text.c_str(), text.size()));
}

}  // namespace
