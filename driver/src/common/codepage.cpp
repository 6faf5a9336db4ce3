/*
 * Converts text between Windows-1252 bytes and Unicode, and compares it without case.
 * Cp1252ToCodePoint and CodePointToCp1252 both use kHigh for bytes 0x80..0x9F and treat its zero
 * slots as their Latin-1 code points, so each undoes the other. The UTF-8 converters are built on
 * them. kFoldCp1252 is filled at compile time and drives CompareNoCase.
 */
#include "common/codepage.h"

#include <cstring>

namespace {

// Unicode code points of bytes 0x80..0x9F in Windows-1252 (0 = unassigned).
const unsigned short kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

bool CodePointToCp1252(unsigned codePoint, char &byte) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    byte = (char)codePoint;
    return true;
  }
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == codePoint || (kHigh[i] == 0 && codePoint == 0x80u + i)) {
      byte = (char)(0x80 + i);
      return true;
    }
  byte = '?';
  return false;
}

// Expanded 16 entries at a time over all 256 bytes. A-Z and 0xC0..0xDE, except 0xD7, gain 32; four
// bytes in 0x80..0x9F map to their partners; every other byte stays.
const unsigned char kFoldCp1252[256] = {
#define R(i)                                                                                \
  (unsigned char)(((i) >= 'A' && (i) <= 'Z') || ((i) >= 0xC0 && (i) <= 0xDE && (i) != 0xD7) \
                      ? (i) + 32                                                            \
                  : (i) == 0x8A ? 0x9A                                                      \
                  : (i) == 0x8C ? 0x9C                                                      \
                  : (i) == 0x8E ? 0x9E                                                      \
                  : (i) == 0x9F ? 0xFF                                                      \
                                : (i))
#define R4(i) R(i), R(i + 1), R(i + 2), R(i + 3)
#define R16(i) R4(i), R4(i + 4), R4(i + 8), R4(i + 12)
    R16(0x00), R16(0x10), R16(0x20), R16(0x30), R16(0x40), R16(0x50),
    R16(0x60), R16(0x70), R16(0x80), R16(0x90), R16(0xA0), R16(0xB0),
    R16(0xC0), R16(0xD0), R16(0xE0), R16(0xF0)
#undef R16
#undef R4
#undef R
};

int CompareNoCase(const unsigned char *a, size_t na, const unsigned char *b, size_t nb) {
  size_t n = na < nb ? na : nb;
  for (size_t i = 0; i < n; ++i) {
    int d = (int)kFoldCp1252[a[i]] - (int)kFoldCp1252[b[i]];
    if (d) return d;
  }
  // When the strings are equal up to the shorter length, the shorter one orders first.
  return na < nb ? -1 : na > nb ? 1 : 0;
}

void AppendUtf8(std::string &out, unsigned cp) {
  if (cp < 0x80) {
    out += (char)cp;
  } else if (cp < 0x800) {
    out += (char)(0xC0 | (cp >> 6));
    out += (char)(0x80 | (cp & 0x3F));
  } else {
    // Writes three bytes at most, so cp must not exceed 0xFFFF.
    out += (char)(0xE0 | (cp >> 12));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  }
}

unsigned Cp1252ToCodePoint(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 && kHigh[byte - 0x80] ? kHigh[byte - 0x80] : byte;
}

std::string Cp1252ToUtf8(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) AppendUtf8(out, Cp1252ToCodePoint(c));
  return out;
}

std::string Utf8ToCp1252(const char *text, size_t length) {
  std::string out;
  out.reserve(length);
  const unsigned char *p = (const unsigned char *)text;
  const unsigned char *end = p + length;
  while (p < end) {
    unsigned c = *p;
    if (c < 0x80) {
      out += (char)c;
      ++p;
      continue;
    }
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // A truncated sequence yields '?' and moves on by one byte.
    if (extra < 0 || end - p <= extra) {
      out += '?';
      ++p;
      continue;
    }
    // The lead byte keeps 5, 4 or 3 payload bits for 1, 2 or 3 continuation bytes; C3 A9 gives
    // 0xE9.
    unsigned cp = c & (0x3F >> extra);
    bool ok = true;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Only the lead byte is skipped, so the offending byte is read again as the start of a new
    // character.
    if (!ok) {
      out += '?';
      ++p;
      continue;
    }
    char byte;
    // The result is ignored because a missing character has already been set to '?'.
    CodePointToCp1252(cp, byte);
    out += byte;
    p += extra + 1;
  }
  return out;
}
