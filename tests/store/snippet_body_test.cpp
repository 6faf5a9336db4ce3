// The stored-body codec, both directions, including the forms that only the
// decoder knows.
#include <gtest/gtest.h>

#include <string>

#include "store/snippet_body.h"

namespace {

// in is the input to a conversion done in place; out is the text expected after it.
struct CodecCase {
  const char *name;
  std::string in, out;
};

// The one character 180 that stored bodies use in place of each apostrophe.
const std::string kAcute(1, (char)180);

// Each apostrophe becomes 180 and each CR LF becomes LF, so CR CR LF keeps exactly one CR. Lone
// CRs, existing 180s, braces and entity text pass unchanged.
TEST(EncodeSnippetCode, WritesLfLineEndsAndAcuteApostrophes) {
  const CodecCase cases[] = {
      {"apostrophes", "don't 'x'", "don" + kAcute + "t " + kAcute + "x" + kAcute},
      {"CR LF to LF", "a\r\nb\r\n", "a\nb\n"},
      {"LF stays", "a\nb", "a\nb"},
      {"lone CR stays", "a\rb\r", "a\rb\r"},
      {"CR CR LF loses one CR", "a\r\r\nb", "a\r\nb"},
      {"acute and brace stay", kAcute + "}&#43;", kAcute + "}&#43;"},
      {"empty", "", ""},
  };
  for (const CodecCase &c : cases) {
    std::string text = c.in;
    EncodeSnippetCode(text);
    EXPECT_EQ(text, c.out) << c.name;
  }
}

// The cases fix this order: trim white space at both ends; give every LF a CR even if one is
// already there; turn 180 into an apostrophe and a closing brace into a parenthesis; replace the
// two entities in one pass; remove 255, VT, FF and ACK; then append one CR LF. Even an empty body
// ends as a lone CR LF.
TEST(DecodeSnippetCode, AppliesTheReadSideConversionsInOrder) {
  const CodecCase cases[] = {
      {"LF to CR LF, CR LF appended", "a\nb", "a\r\nb\r\n"},
      {"stored CR LF gives CR CR LF", "a\r\nb", "a\r\r\nb\r\n"},
      {"acute to apostrophe", "don" + kAcute + "t", "don't\r\n"},
      {"ends trimmed", " \t\r\n\v\fx y\n\n \t", "x y\r\n"},
      {"closing brace to parenthesis", "f(x}", "f(x)\r\n"},
      {"&#43; to plus", "1&#43;1", "1+1\r\n"},
      {"&#49; to one", "&#49;0", "10\r\n"},
      {"255, VT, FF and ACK removed",
       "a\xff"
       "b\vc\fd\x06"
       "e",
       "abcde\r\n"},
      // Removals come after the entity steps, so they cannot make an entity.
      {"no entity from a removal", "&#4\v3;", "&#43;\r\n"},
      // Trimming comes first, so blanks freed by a removal stay.
      {"removal after trimming", "\x06 x \x06", " x \r\n"},
      {"no rescan of inserted text", "&&#43;#43;", "&+#43;\r\n"},
      {"empty body", "", "\r\n"},
      {"only white space", " \r\n\t", "\r\n"},
  };
  for (const CodecCase &c : cases) {
    std::string text = c.in;
    DecodeSnippetCode(text);
    EXPECT_EQ(text, c.out) << c.name;
  }
}

// DecodeSnippetLines trims, converts line ends and turns 180 into an apostrophe, leaving the brace
// and adding no final line end. DecodeSnippetMarks then turns the brace into a parenthesis and
// appends CR LF.
TEST(DecodeSnippetCode, SplitsIntoTheReaderHalfAndTheRest) {
  std::string text = " a" + kAcute + "}\nb ";
  DecodeSnippetLines(text);
  EXPECT_EQ(text, "a'}\r\nb");
  DecodeSnippetMarks(text);
  EXPECT_EQ(text, "a')\r\nb\r\n");
}

// After encoding no apostrophe remains. Decoding restores CR LF line ends and apostrophes, ending
// with exactly one CR LF, but braces and &#43; come back changed.
TEST(SnippetCodec, RoundTripGivesTheTextWithOneFinalLineEnd) {
  const CodecCase cases[] = {
      {"CR LF and apostrophes", "Print 'x'\r\nEnd\r\n", "Print 'x'\r\nEnd\r\n"},
      {"no final line end", "a = 1\r\nb = 2", "a = 1\r\nb = 2\r\n"},
      {"acute comes back as apostrophe", "x" + kAcute + "y", "x'y\r\n"},
      {"brace comes back as parenthesis", "a(}", "a()\r\n"},
      {"&#43; comes back as plus", "x &#43; y", "x + y\r\n"},
  };
  for (const CodecCase &c : cases) {
    std::string text = c.in;
    EncodeSnippetCode(text);
    EXPECT_EQ(text.find('\''), std::string::npos) << c.name;
    DecodeSnippetCode(text);
    EXPECT_EQ(text, c.out) << c.name;
  }
}

}  // namespace
