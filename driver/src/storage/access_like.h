// Access LIKE: '%' any run, '_' one character, [list], [!list], ranges a-z;
// every other character literal ('%', '*', '_' inside brackets too), letters
// compared without case in Windows-1252.
//
// A pattern is compiled once into fixed-width segments separated by '%'.
// Matching places each segment at its leftmost possible position, which is
// exact for fixed-width segments, so time is O(text length x segment width):
// no backtracking, whatever the pattern.
#ifndef TALLIX_DRIVER_SRC_STORAGE_ACCESS_LIKE_H
#define TALLIX_DRIVER_SRC_STORAGE_ACCESS_LIKE_H
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct LikeSegment {
  // One membership table per character position: accepts[pos * 256 + byte].
  std::vector<uint8_t> accepts;
  int width = 0;
  // Position of the literal used to find candidates fast, or -1 when the
  // segment holds no literal; its two case forms. A second literal, when
  // there is one (else -1), is tested together with it, so that few
  // places need the full check.
  int anchor = -1;
  unsigned char anchorLower = 0, anchorUpper = 0;
  int anchor2 = -1;
  unsigned char anchor2Lower = 0, anchor2Upper = 0;
};

struct LikePattern {
  std::vector<LikeSegment> segments;
  bool leadingPercent = false;   // the first segment may start anywhere
  bool trailingPercent = false;  // the last segment may end anywhere
};

// Compiles pattern bytes. Returns false with a message for an invalid
// pattern: a '[' that is not closed, an empty list ([] or [!]), a range
// whose ends are reversed ([z-a]).
bool CompileLikePattern(const unsigned char *pattern, size_t length, LikePattern &out,
                        std::string &error);

// Whether text (length bytes, zero bytes allowed) matches.
bool MatchLike(const LikePattern &pattern, const unsigned char *text, size_t length);

#endif
