#include "store/search_matches.h"

#include <windows.h>

#include <algorithm>
#include <array>

#include "store/search_statement.h"

namespace {

// One character position of a pattern: the bytes it accepts, by their
// lower-case form.
using CharSet = std::array<bool, 256>;

// A pattern cut at its runs ("*", "%") into fixed-width segments.
struct Pattern {
  std::vector<std::vector<CharSet>> segments;
  bool leadingRun = false;   // the first segment need not start the match
  bool trailingRun = false;  // the last segment need not end it
};

unsigned char Lower(unsigned char c) {
  static std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t;
    for (int b = 0; b < 256; b++) {
      char one[2] = {(char)b, 0};
      if (b) CharLowerBuffA(one, 1);
      t[b] = (unsigned char)one[0];
    }
    return t;
  }();
  return table[c];
}

bool IsWordChar(unsigned char c) { return c == '_' || (c && IsCharAlphaNumericA((CHAR)c)); }

CharSet OnlyChar(unsigned char c) {
  CharSet set{};
  set[Lower(c)] = true;
  return set;
}

// The list of a "[" at text[i]; i ends after its "]". False for a list the
// database refuses: no "]", nothing in it, a range that runs backwards.
bool ReadList(const std::string &text, size_t &i, CharSet &set) {
  set = CharSet{};
  bool negate = ++i < text.size() && text[i] == '!';
  if (negate) i++;
  if (i >= text.size() || text[i] == ']') return false;
  while (i < text.size() && text[i] != ']') {
    // The statement turns every "*" into "%", brackets or not.
    auto at = [&](size_t k) { return (unsigned char)(text[k] == '*' ? '%' : text[k]); };
    if (i + 2 < text.size() && text[i + 1] == '-' && text[i + 2] != ']') {
      unsigned char low = Lower(at(i)), high = Lower(at(i + 2));
      if (low > high) return false;
      for (int c = low; c <= high; c++) set[c] = true;
      i += 3;
    } else {
      set[Lower(at(i))] = true;
      i++;
    }
  }
  if (i >= text.size()) return false;
  i++;
  if (negate)
    for (bool &in : set) in = !in;
  return true;
}

bool Compile(const std::string &text, Pattern &pattern) {
  std::vector<CharSet> segment;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '*' || c == '%') {
      if (segment.empty() && pattern.segments.empty()) pattern.leadingRun = true;
      if (!segment.empty()) pattern.segments.push_back(segment);
      segment.clear();
      pattern.trailingRun = true;
      i++;
      continue;
    }
    pattern.trailingRun = false;
    CharSet set;
    if (c == '_') {
      set.fill(true);
      i++;
    } else if (c == '[') {
      if (!ReadList(text, i, set)) return false;
    } else {
      set = OnlyChar((unsigned char)c);
      i++;
    }
    segment.push_back(set);
  }
  if (!segment.empty()) pattern.segments.push_back(segment);
  return true;
}

bool SegmentAt(const std::vector<CharSet> &segment, const std::string &code, size_t at) {
  if (at + segment.size() > code.size()) return false;
  for (size_t k = 0; k < segment.size(); k++)
    if (!segment[k][Lower((unsigned char)code[at + k])]) return false;
  return true;
}

bool EndsWord(const std::string &code, size_t at) {
  return at >= code.size() || !IsWordChar((unsigned char)code[at]);
}

const size_t kNoMatchHere = (size_t)-1;
const size_t kNoMatchLater = (size_t)-2;

// Where the shortest match of pattern that starts at start ends; for a
// whole word it must end a word. kNoMatchLater when no later start can
// match either: an unanchored segment that is not found from here is not
// found from further on.
size_t MatchFrom(const Pattern &pattern, const std::string &code, size_t start, bool wholeWord) {
  size_t at = start;
  const size_t count = pattern.segments.size();
  for (size_t s = 0; s < count; s++) {
    const std::vector<CharSet> &segment = pattern.segments[s];
    const bool last = s + 1 == count && !pattern.trailingRun;
    if (s == 0 && !pattern.leadingRun) {
      if (!SegmentAt(segment, code, at)) return kNoMatchHere;
      at += segment.size();
      if (last && wholeWord && !EndsWord(code, at)) return kNoMatchHere;
      continue;
    }
    size_t q = at;
    while (q + segment.size() <= code.size() &&
           !(SegmentAt(segment, code, q) &&
             (!last || !wholeWord || EndsWord(code, q + segment.size()))))
      q++;
    if (q + segment.size() > code.size()) return kNoMatchLater;
    at = q + segment.size();
  }
  if (pattern.trailingRun && wholeWord)
    while (!EndsWord(code, at)) at++;
  return at;
}

void AddMatches(const std::string &patternText, bool wholeWord, const std::string &code,
                std::vector<TextSpan> &spans) {
  Pattern pattern;
  if (!Compile(patternText, pattern) || pattern.segments.empty()) return;
  for (size_t p = 0; p < code.size();) {
    if (wholeWord && p > 0 && IsWordChar((unsigned char)code[p - 1])) {
      p++;
      continue;
    }
    size_t end = MatchFrom(pattern, code, p, wholeWord);
    if (end == kNoMatchLater) return;
    if (end == kNoMatchHere || end == p) {
      p++;
      continue;
    }
    spans.push_back({p, end - p});
    p = end;
  }
}

// The positive words of an all- or any-words search, as the statement
// takes them: pieces between commas, trimmed; a leading "-" excludes.
std::vector<std::string> SearchedWords(const std::string &text) {
  std::vector<std::string> words;
  for (const std::string &piece : SplitText(text, ",")) {
    std::string word = TrimText(piece);
    if (!word.empty() && word[0] != '-') words.push_back(word);
  }
  return words;
}

}  // namespace

std::vector<TextSpan> FindSearchMatches(const std::string &mode, const std::string &field,
                                        const std::string &text, const std::string &code) {
  std::vector<TextSpan> spans;
  if (field == "Author only" || field == "Subject only" || field == "Date only") return spans;
  if (mode == "Find exact match") {
    AddMatches(TrimText(text), false, code, spans);
  } else {
    for (const std::string &word : SearchedWords(text)) AddMatches(word, true, code, spans);
  }
  std::stable_sort(spans.begin(), spans.end(),
                   [](const TextSpan &a, const TextSpan &b) { return a.start < b.start; });
  return spans;
}
