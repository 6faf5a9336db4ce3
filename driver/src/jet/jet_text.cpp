#include "jet/jet_text.h"

#include <cstdint>
#include <cstring>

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
        for (; i < end; ++i) o = PutCharacter(o, bytes[i], lossy);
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
    size_t i = 0;
    // Four characters at a time while they are plain ASCII, as most text is.
    for (uint64_t four; i + 8 <= size; i += 8) {
      memcpy(&four, bytes + i, 8);
      if (four & 0xFF80FF80FF80FF80ULL) break;
      o[0] = (char)bytes[i];
      o[1] = (char)bytes[i + 2];
      o[2] = (char)bytes[i + 4];
      o[3] = (char)bytes[i + 6];
      o += 4;
    }
    for (; i + 1 < size; i += 2) {
      o = PutCharacter(o, (unsigned)bytes[i] | (unsigned)bytes[i + 1] << 8, lossy);
      // Back to four at a time after a character that was not.
      for (uint64_t four; i + 10 <= size; i += 8) {
        memcpy(&four, bytes + i + 2, 8);
        if (four & 0xFF80FF80FF80FF80ULL) break;
        o[0] = (char)bytes[i + 2];
        o[1] = (char)bytes[i + 4];
        o[2] = (char)bytes[i + 6];
        o[3] = (char)bytes[i + 8];
        o += 4;
      }
    }
  }
  out.resize((size_t)(o - &out[0]));
  return out;
}
