#include "jet/jet_text.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/codepage.h"

namespace {

// One character into out: those Windows-1252 keeps where Latin-1 has them
// directly, the rest through the code page's table.
inline char *PutCharacter(char *out, unsigned codePoint, bool *lossy) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    *out = (char)codePoint;
    return out + 1;
  }
  if (!CodePointToCp1252(codePoint, *out) && lossy) *lossy = true;
  return out + 1;
}

// Copies the plain ASCII characters of UCS-2 bytes from byte i on, up to
// the first character that is not, many at a time, as most text is; returns
// the byte where it stopped (on an even distance from i).
inline size_t CopyAscii(const unsigned char *bytes, size_t i, size_t size, char *&out) {
#if defined(__SSE2__)
  const __m128i notAscii = _mm_set1_epi16((short)0xFF80);
  for (; i + 16 <= size; i += 16) {
    const __m128i units = _mm_loadu_si128((const __m128i *)(bytes + i));
    const __m128i plain = _mm_cmpeq_epi16(_mm_and_si128(units, notAscii), _mm_setzero_si128());
    if (_mm_movemask_epi8(plain) != 0xFFFF) break;
    _mm_storel_epi64((__m128i *)out, _mm_packus_epi16(units, units));
    out += 8;
  }
#endif
  for (uint64_t four; i + 8 <= size; i += 8) {
    memcpy(&four, bytes + i, 8);
    if (four & 0xFF80FF80FF80FF80ULL) break;
    out[0] = (char)bytes[i];
    out[1] = (char)bytes[i + 2];
    out[2] = (char)bytes[i + 4];
    out[3] = (char)bytes[i + 6];
    out += 4;
  }
  return i;
}

// Copies the one-byte characters of a compressed run from byte i up to end
// that Windows-1252 keeps as they are (all but 0x80 to 0x9F), sixteen at a
// time where SSE2 is there; returns the byte where it stopped.
inline size_t CopyKept(const unsigned char *bytes, size_t i, size_t end, char *&out) {
#if defined(__SSE2__)
  const __m128i firstKept = _mm_set1_epi8((char)0xA0);  // as signed bytes 0x80-0x9F lie below
  for (; i + 16 <= end; i += 16) {
    const __m128i chunk = _mm_loadu_si128((const __m128i *)(bytes + i));
    if (_mm_movemask_epi8(_mm_cmplt_epi8(chunk, firstKept)) != 0) break;
    _mm_storeu_si128((__m128i *)out, chunk);
    out += 16;
  }
#endif
  for (; i < end && (bytes[i] < 0x80 || bytes[i] >= 0xA0); ++i) *out++ = (char)bytes[i];
  return i;
}

}  // namespace

std::string JetTextToCp1252(int version, const unsigned char *bytes, size_t size, bool *lossy) {
  if (version == 3) return std::string((const char *)bytes, size);
  std::string out(size, '\0');  // at most one character a byte
  char *o = &out[0];
  if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    bool oneByte = true;
    for (size_t i = 2; i < size;) {
      if (oneByte) {
        // A run of one-byte characters, up to the zero that ends it.
        const void *zero = memchr(bytes + i, 0, size - i);
        const size_t end = zero ? (size_t)((const unsigned char *)zero - bytes) : size;
        for (i = CopyKept(bytes, i, end, o); i < end; i = CopyKept(bytes, i + 1, end, o))
          o = PutCharacter(o, bytes[i], lossy);
      } else {
        for (; i + 1 < size && bytes[i] != 0; i += 2)
          o = PutCharacter(o, (unsigned)bytes[i] | (unsigned)bytes[i + 1] << 8, lossy);
        if (i + 1 >= size && i < size && bytes[i] != 0) break;  // half a character at the end
      }
      if (i < size && bytes[i] == 0) {
        oneByte = !oneByte;
        ++i;
      }
    }
  } else {
    size_t i = CopyAscii(bytes, 0, size, o);
    for (; i + 1 < size; i += 2) {
      o = PutCharacter(o, (unsigned)bytes[i] | (unsigned)bytes[i + 1] << 8, lossy);
      i = CopyAscii(bytes, i + 2, size, o) - 2;  // back to many at a time after it
    }
  }
  out.resize((size_t)(o - &out[0]));
  return out;
}
