// The fast LIKE matcher against a plain backtracking one, on many generated
// patterns and texts: its candidate search (thirty-two places at a time
// where the processor can, then sixteen, then one; one or two literals at
// any distance, either letter case) must find exactly the matches the
// definition gives, at the edges of the text too.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "storage/access_like.h"
#include "common/codepage.h"

namespace {

// Whether byte c is in the bracket list p[i..] (after '['); sets next to
// the index after ']'.
bool InList(const std::string &p, size_t i, unsigned char c, size_t &next) {
  bool negate = p[i] == '!';
  if (negate) ++i;
  bool in = false;
  unsigned char f = kFoldCp1252[c];
  while (p[i] != ']') {
    if (i + 2 < p.size() && p[i + 1] == '-' && p[i + 2] != ']') {
      unsigned char lo = kFoldCp1252[(unsigned char)p[i]],
                    hi = kFoldCp1252[(unsigned char)p[i + 2]];
      if (f >= lo && f <= hi) in = true;
      i += 3;
    } else {
      if (kFoldCp1252[(unsigned char)p[i]] == f) in = true;
      ++i;
    }
  }
  next = i + 1;
  return in != negate;
}

// Access LIKE by its definition, backtracking over every '%'.
bool Reference(const std::string &p, size_t i, const std::string &t, size_t j) {
  if (i == p.size()) return j == t.size();
  if (p[i] == '%') {
    for (size_t k = j; k <= t.size(); ++k)
      if (Reference(p, i + 1, t, k)) return true;
    return false;
  }
  if (j == t.size()) return false;
  unsigned char c = (unsigned char)t[j];
  if (p[i] == '_') return Reference(p, i + 1, t, j + 1);
  if (p[i] == '[') {
    size_t next;
    return InList(p, i + 1, c, next) && Reference(p, next, t, j + 1);
  }
  return kFoldCp1252[(unsigned char)p[i]] == kFoldCp1252[c] && Reference(p, i + 1, t, j + 1);
}

struct Random {
  uint64_t state;
  unsigned Next(unsigned n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (unsigned)((state >> 33) % n);
  }
};

// A few letters in both cases, a blank and a Windows-1252 letter pair, so
// that literals recur and match often.
const char kAlphabet[] = "abrsABRS \xE9\xC9";

std::string MakePattern(Random &r) {
  static const char *const kPieces[] = {"%", "%", "_", "[ab]", "[!s]", "[a-r]", "[ \xE9]"};
  std::string p;
  unsigned n = 1 + r.Next(7);
  for (unsigned k = 0; k < n; ++k) {
    if (r.Next(3) == 0)
      p += kPieces[r.Next(7)];
    else
      p += kAlphabet[r.Next(sizeof kAlphabet - 1)];
  }
  return p;
}

// Half the texts are dense, so that literals recur; half are long runs of
// a byte the patterns never accept by name, with a piece of the pattern
// written into them once or twice (each wildcard or list as a letter), so
// that a match stands on one candidate place: anywhere in a block of
// places compared together, or at its edge.
std::string MakeText(Random &r, const std::string &pattern) {
  std::string t;
  if (r.Next(2) == 0) {
    unsigned n = r.Next(110);
    for (unsigned k = 0; k < n; ++k) t += kAlphabet[r.Next(sizeof kAlphabet - 1)];
    return t;
  }
  t.assign(r.Next(200), '.');
  for (unsigned k = 1 + r.Next(2); k > 0; --k) {
    size_t from = r.Next((unsigned)pattern.size()), at = r.Next((unsigned)t.size() + 1);
    std::string piece;
    for (size_t i = from; i < pattern.size() && piece.size() < 4; ++i) {
      char c = pattern[i];
      if (c == '[') i = pattern.find(']', i);
      if (c == '%' || c == '[' || c == '_') c = kAlphabet[r.Next(sizeof kAlphabet - 1)];
      piece += c;
    }
    t.insert(at, piece);
  }
  return t;
}

TEST(LikeMatcher, AgreesWithTheDefinition) {
  Random r{12345};
  int matches = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string pattern = MakePattern(r);
    LikePattern compiled;
    std::string error;
    ASSERT_TRUE(
        CompileLikePattern((const unsigned char *)pattern.data(), pattern.size(), compiled, error))
        << pattern;
    for (int k = 0; k < 25; ++k) {
      std::string text = MakeText(r, pattern);
      bool expected = Reference(pattern, 0, text, 0);
      matches += expected;
      ASSERT_EQ(MatchLike(compiled, (const unsigned char *)text.data(), text.size()), expected)
          << "pattern '" << pattern << "' text '" << text << "'";
    }
  }
  // Enough of both outcomes for the comparison to mean something.
  EXPECT_GT(matches, 2000);
  EXPECT_LT(matches, 4000 * 25 - 4000);
}

}  // namespace
