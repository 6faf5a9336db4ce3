// Where a search matched in the code shown: the places the code view marks,
// read as the code with each place between braces.
#include "store/search_matches.h"

#include <gtest/gtest.h>

namespace {

const char All[] = "Find all words", Any[] = "Find any words", Exact[] = "Find exact match";
const char Entire[] = "Entire message", Body[] = "Body only";

// The code with "{" and "}" around each place; overlapping places merge.
std::string Marked(const std::string &code, const std::vector<TextSpan> &spans) {
  // depth is a difference array with one slot past the end of the code. Each span adds one at its
  // start and takes one away at its end, so the running sum is the number of spans covering a
  // position. Example: spans (0,5) and (3,4) give +1 at 0, +1 at 3, -1 at 5 and -1 at 7; the sum
  // stays above zero from 0 to 6, so one pair of braces wraps characters 0 to 6. Each span must
  // end within the code.
  std::vector<int> depth(code.size() + 1, 0);
  for (const TextSpan &span : spans) {
    depth[span.start]++;
    depth[span.start + span.length]--;
  }
  std::string marked;
  int open = 0;
  // The loop reaches code.size() so that a span ending on the last character still gets its
  // closing brace. A brace is written before the character at i, and only a change between zero
  // and nonzero writes one. So a span ending at 5 and another starting at 5 cancel in depth[5] and
  // print as one pair.
  for (size_t i = 0; i <= code.size(); i++) {
    int next = open + depth[i];
    if (open == 0 && next > 0) marked += '{';
    if (open > 0 && next == 0) marked += '}';
    open = next;
    if (i < code.size()) marked += code[i];
  }
  return marked;
}

// One table row: a name for the trace, the mode, field and text of the search, the code searched,
// and the code as Marked should render it.
struct MatchCase {
  const char *name;
  const char *mode;
  const char *field;
  const char *text;
  const char *code;
  const char *marked;
};

// The snippet: a keyword, a string, a comment and a plain name, each
// marked whatever its style; "prints" is not the word "print".
const char kScore[] = "Print \"number\"\r\n' prints twice\r\nScore = Score + 1\r\nPRINT score";

// Comparing the whole marked text checks both that each expected place is marked and that nothing
// else is. Words match case-blind and must stand between non-letters, except where a star or a
// list widens them.
TEST(FindSearchMatches, EveryPlaceTheSearchMatchedInEachModeAndField) {
  const MatchCase cases[] = {
      {"one word", All, Body, "print", kScore,
       "{Print} \"number\"\r\n' prints twice\r\nScore = Score + 1\r\n{PRINT} score"},
      {"four words, any", Any, Entire, "number, print, twice, score", kScore,
       "{Print} \"{number}\"\r\n' prints {twice}\r\n{Score} = {Score} + 1\r\n{PRINT} {score}"},
      {"four words, all", All, Body, "number,print,twice,score", kScore,
       "{Print} \"{number}\"\r\n' prints {twice}\r\n{Score} = {Score} + 1\r\n{PRINT} {score}"},
      {"excluded word is not marked", All, Body, "score,-print", kScore,
       "Print \"number\"\r\n' prints twice\r\n{Score} = {Score} + 1\r\nPRINT {score}"},
      {"star ends at the word's end", Any, Body, "prin*", kScore,
       "{Print} \"number\"\r\n' {prints} twice\r\nScore = Score + 1\r\n{PRINT} score"},
      {"star inside a word", Any, Body, "sc*e", kScore,
       "Print \"number\"\r\n' prints twice\r\n{Score} = {Score} + 1\r\nPRINT {score}"},
      {"underscore is one character", Any, Body, "sc_re", "score scare scoore",
       "{score} {scare} scoore"},
      {"a list", Any, Body, "[ps]core", "score pcore tcore", "{score} {pcore} tcore"},
      {"a negated list and a range", Any, Body, "[!a-r]core", "score pcore tcore",
       "{score} pcore {tcore}"},
      {"exact match anywhere, words or not", Exact, Body, " nts tw ", kScore,
       "Print \"number\"\r\n' pri{nts tw}ice\r\nScore = Score + 1\r\nPRINT score"},
      {"exact match with a star", Exact, Entire, "score*1", kScore,
       "Print \"number\"\r\n' prints twice\r\n{Score = Score + 1}\r\nPRINT score"},
      {"apostrophe as typed", Exact, Body, "can't", "' can't stop", "' {can't} stop"},
      {"word after an apostrophe and at the ends", Any, Body, "x", "x 'x x", "{x} '{x} {x}"},
      {"a word inside another is no word", Any, Body, "core", kScore,
       "Print \"number\"\r\n' prints twice\r\nScore = Score + 1\r\nPRINT score"},
      {"a type character ends a word", Any, Body, "name", "name$ = names$", "{name}$ = names$"},
      {"any field other than these searches the body", Any, "", "twice", kScore,
       "Print \"number\"\r\n' prints {twice}\r\nScore = Score + 1\r\nPRINT score"},
  };
  for (const MatchCase &c : cases) {
    // Each failure inside this iteration reports the case's name.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.marked, Marked(c.code, FindSearchMatches(c.mode, c.field, c.text, c.code)));
  }
}

// Nothing to mark: fields that do not search the body, wildcards alone,
// patterns the database refuses, no words.
TEST(FindSearchMatches, NothingMarkedWhereTheSearchDidNotLookOrMatchesAll) {
  // The marked text stays empty in these rows; only the emptiness of the span list is checked
  // below.
  const MatchCase cases[] = {
      {"author only", Any, "Author only", "print", kScore, ""},
      {"subject only", All, "Subject only", "print", kScore, ""},
      {"date only", Exact, "Date only", "print", kScore, ""},
      {"a star alone", Any, Body, "*", kScore, ""},
      {"an exact star", Exact, Body, "**", kScore, ""},
      {"an unclosed list", Any, Body, "[ab", "[ab a b", ""},
      {"an empty list", Any, Body, "[]x", "[]x x", ""},
      {"only commas", Any, Body, ",,", kScore, ""},
  };
  for (const MatchCase &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(FindSearchMatches(c.mode, c.field, c.text, c.code).empty());
  }
}

}  // namespace
