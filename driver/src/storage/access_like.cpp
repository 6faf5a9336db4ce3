#include "storage/access_like.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define TALLIX_LIKE_AVX2 1
#endif

#include "common/codepage.h"

namespace {

// Rough rarity of letters in English text and code, rarest first; the anchor
// of a segment is its rarest literal so fewer candidates need checking.
int Rarity(unsigned char folded) {
  static const char kOrder[] = "zqxjkvbpygfwmucldrhsnioate";
  const char *hit = folded ? strchr(kOrder, (char)folded) : nullptr;
  if (hit) return (int)(hit - kOrder);
  if (folded >= '0' && folded <= '9') return 5;
  if (folded == ' ' || folded == '\n' || folded == '\r' || folded == '\t') return 40;
  if (folded >= 0x80) return 0;
  return 20;
}

void AcceptFolded(uint8_t *table, const bool *foldedSet) {
  for (int b = 0; b < 256; ++b) table[b] = foldedSet[kFoldCp1252[b]] ? 1 : 0;
}

// Reads a bracket list starting after '['; fills table (256 entries) and
// returns the index after ']', or 0 with a message for a list without ']',
// an empty one ([] or [!]) or a range whose ends are reversed ([z-a]).
size_t ParseList(const unsigned char *p, size_t i, size_t n, uint8_t *table, std::string &error) {
  bool negate = false;
  if (i < n && p[i] == '!') {
    negate = true;
    ++i;
  }
  if (i < n && p[i] == ']') {
    error = negate ? "Invalid pattern string: '[!]' excludes nothing"
                   : "Invalid pattern string: '[]' holds nothing";
    return 0;
  }
  bool set[256] = {};
  while (i < n && p[i] != ']') {
    unsigned char lo = p[i];
    if (i + 2 < n && p[i + 1] == '-' && p[i + 2] != ']') {
      unsigned char hi = p[i + 2];
      unsigned char a = kFoldCp1252[lo], b = kFoldCp1252[hi];
      // Ranges compare letters without case: both ends are folded, and
      // every byte between them as written counts too ([A-z]).
      if (a > b) {
        error = std::string("Invalid pattern string: the range '") + (char)lo + "-" + (char)hi +
                "' runs backwards";
        return 0;
      }
      if (lo > hi) {
        unsigned char t = lo;
        lo = hi;
        hi = t;
      }
      for (int c = lo; c <= hi; ++c) set[kFoldCp1252[c]] = true;
      for (int c = a; c <= b; ++c) set[kFoldCp1252[c]] = true;
      i += 3;
    } else {
      set[kFoldCp1252[lo]] = true;
      ++i;
    }
  }
  if (i >= n) {
    error = "Invalid pattern string: '[' without ']'";
    return 0;
  }
  AcceptFolded(table, set);
  if (negate)
    for (int b = 0; b < 256; ++b) table[b] = !table[b];
  return i + 1;
}

bool SegmentAt(const LikeSegment &s, const unsigned char *t) {
  const uint8_t *a = s.accepts.data();
  for (int k = 0; k < s.width; ++k, a += 256)
    if (!a[t[k]]) return false;
  return true;
}

#ifdef TALLIX_LIKE_AVX2
// FindSegment's candidate search over 32 places at a time, on processors
// with AVX2: from q to the last place where 32 anchor places remain before
// qEnd. Returns the segment's start at the first candidate that checks out,
// or nullptr with q moved past the places compared.
__attribute__((target("avx2"))) const unsigned char *FindCandidates32(const LikeSegment &s,
                                                                      const unsigned char *&q,
                                                                      const unsigned char *qEnd) {
  const __m256i lower = _mm256_set1_epi8((char)s.anchorLower);
  const __m256i upper = _mm256_set1_epi8((char)s.anchorUpper);
  const __m256i lower2 = _mm256_set1_epi8((char)s.anchor2Lower);
  const __m256i upper2 = _mm256_set1_epi8((char)s.anchor2Upper);
  const ptrdiff_t apart = s.anchor2 - s.anchor;
  for (; qEnd - q >= 32; q += 32) {
    const __m256i block = _mm256_loadu_si256((const __m256i *)q);
    __m256i hits =
        _mm256_or_si256(_mm256_cmpeq_epi8(block, lower), _mm256_cmpeq_epi8(block, upper));
    if (s.anchor2 >= 0) {
      const __m256i block2 = _mm256_loadu_si256((const __m256i *)(q + apart));
      hits = _mm256_and_si256(hits, _mm256_or_si256(_mm256_cmpeq_epi8(block2, lower2),
                                                    _mm256_cmpeq_epi8(block2, upper2)));
    }
    unsigned mask = (unsigned)_mm256_movemask_epi8(hits);
    while (mask) {
      const unsigned char *hit = q + __builtin_ctz(mask);
      if (SegmentAt(s, hit - s.anchor)) return hit - s.anchor;
      mask &= mask - 1;
    }
  }
  return nullptr;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// Leftmost position >= from where segment s matches wholly before end, or
// nullptr.
const unsigned char *FindSegment(const LikeSegment &s, const unsigned char *from,
                                 const unsigned char *end) {
  if (end - from < s.width) return nullptr;
  const unsigned char *last = end - s.width;  // last possible start
  if (s.anchor < 0) {
    for (const unsigned char *p = from; p <= last; ++p)
      if (SegmentAt(s, p)) return p;
    return nullptr;
  }
  // Candidates are the places of the anchor literal (either case), and of
  // the second one at its distance; each is checked in full. Thirty-two
  // places are compared at a time where the processor can, then sixteen,
  // then one.
  const unsigned char *q = from + s.anchor;
  const unsigned char *qEnd = last + s.anchor + 1;  // one past the last anchor place
#ifdef TALLIX_LIKE_AVX2
  if (HasAvx2())
    if (const unsigned char *found = FindCandidates32(s, q, qEnd)) return found;
#endif
#ifdef __SSE2__
  const __m128i lower = _mm_set1_epi8((char)s.anchorLower);
  const __m128i upper = _mm_set1_epi8((char)s.anchorUpper);
  if (s.anchor2 >= 0) {
    // The second literal's places lie within the text: a candidate
    // start is at most last, and the literal at most width - 1 after it.
    const ptrdiff_t apart = s.anchor2 - s.anchor;
    const __m128i lower2 = _mm_set1_epi8((char)s.anchor2Lower);
    const __m128i upper2 = _mm_set1_epi8((char)s.anchor2Upper);
    while (qEnd - q >= 16) {
      __m128i block = _mm_loadu_si128((const __m128i *)q);
      __m128i block2 = _mm_loadu_si128((const __m128i *)(q + apart));
      __m128i both = _mm_and_si128(
          _mm_or_si128(_mm_cmpeq_epi8(block, lower), _mm_cmpeq_epi8(block, upper)),
          _mm_or_si128(_mm_cmpeq_epi8(block2, lower2), _mm_cmpeq_epi8(block2, upper2)));
      unsigned mask = (unsigned)_mm_movemask_epi8(both);
      while (mask) {
        const unsigned char *hit = q + __builtin_ctz(mask);
        if (SegmentAt(s, hit - s.anchor)) return hit - s.anchor;
        mask &= mask - 1;
      }
      q += 16;
    }
  }
  while (qEnd - q >= 16) {
    __m128i block = _mm_loadu_si128((const __m128i *)q);
    unsigned mask = (unsigned)_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(block, lower), _mm_cmpeq_epi8(block, upper)));
    while (mask) {
      const unsigned char *hit = q + __builtin_ctz(mask);
      if (SegmentAt(s, hit - s.anchor)) return hit - s.anchor;
      mask &= mask - 1;
    }
    q += 16;
  }
#endif
  for (; q < qEnd; ++q)
    if ((*q == s.anchorLower || *q == s.anchorUpper) && SegmentAt(s, q - s.anchor))
      return q - s.anchor;
  return nullptr;
}

}  // namespace

bool CompileLikePattern(const unsigned char *p, size_t n, LikePattern &out, std::string &error) {
  out = LikePattern();
  LikeSegment current;
  bool anyPercent = false;
  size_t i = 0;
  while (i < n) {
    unsigned char c = p[i];
    if (c == '%') {
      if (out.segments.empty() && current.width == 0) out.leadingPercent = true;
      if (current.width > 0) out.segments.push_back(std::move(current));
      current = LikeSegment();
      anyPercent = true;
      ++i;
      continue;
    }
    size_t base = current.accepts.size();
    current.accepts.resize(base + 256, 0);
    uint8_t *table = current.accepts.data() + base;
    if (c == '_') {
      memset(table, 1, 256);
      ++i;
    } else if (c == '[') {
      size_t next = ParseList(p, i + 1, n, table, error);
      if (next == 0) return false;
      i = next;
    } else {
      bool set[256] = {};
      set[kFoldCp1252[c]] = true;
      AcceptFolded(table, set);
      ++i;
    }
    current.width++;
  }
  out.trailingPercent = anyPercent && current.width == 0;
  if (current.width > 0) out.segments.push_back(std::move(current));
  for (auto &s : out.segments) {
    // The two rarest literals (a single byte, or one letter in both
    // cases), at different places.
    int best = 1 << 30, second = 1 << 30;
    for (int k = 0; k < s.width; ++k) {
      const uint8_t *a = s.accepts.data() + k * 256;
      int count = 0;
      unsigned char lower = 0, upper = 0;
      for (int b = 1; b < 256; ++b)
        if (a[b]) {
          if (count == 0)
            lower = (unsigned char)b;
          else
            upper = (unsigned char)b;
          ++count;
        }
      if (a[0] || count == 0 || count > 2) continue;
      if (count == 1) upper = lower;
      if (count == 2 && kFoldCp1252[lower] != kFoldCp1252[upper]) continue;
      int r = Rarity(kFoldCp1252[lower]);
      unsigned char folded = kFoldCp1252[lower];
      unsigned char other = lower == folded ? upper : lower;
      if (r < best) {
        second = best;
        s.anchor2 = s.anchor;
        s.anchor2Lower = s.anchorLower;
        s.anchor2Upper = s.anchorUpper;
        best = r;
        s.anchor = k;
        s.anchorLower = folded;
        s.anchorUpper = other;
      } else if (r < second) {
        second = r;
        s.anchor2 = k;
        s.anchor2Lower = folded;
        s.anchor2Upper = other;
      }
    }
  }
  return true;
}

bool MatchLike(const LikePattern &pat, const unsigned char *t, size_t n) {
  const unsigned char *pos = t;
  const unsigned char *end = t + n;
  const size_t count = pat.segments.size();
  if (count == 0) return pat.leadingPercent || n == 0;
  size_t first = 0, last = count;
  if (!pat.leadingPercent) {
    const LikeSegment &s = pat.segments[0];
    if (n < (size_t)s.width || !SegmentAt(s, t)) return false;
    pos += s.width;
    first = 1;
    if (count == 1 && !pat.trailingPercent) return pos == end;
  }
  if (!pat.trailingPercent && first < count) {
    const LikeSegment &s = pat.segments[count - 1];
    if (end - pos < s.width || !SegmentAt(s, end - s.width)) return false;
    end -= s.width;
    last = count - 1;
  }
  for (size_t k = first; k < last; ++k) {
    const unsigned char *at = FindSegment(pat.segments[k], pos, end);
    if (!at) return false;
    pos = at + pat.segments[k].width;
  }
  return true;
}
