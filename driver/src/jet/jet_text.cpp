#include "jet/jet_text.h"

#include "common/codepage.h"

namespace {

void AppendCharacter(std::string &out, unsigned codePoint, bool *lossy) {
  char byte;
  if (!CodePointToCp1252(codePoint, byte) && lossy) *lossy = true;
  out += byte;
}

}  // namespace

std::string JetTextToCp1252(int version, const unsigned char *bytes, size_t size, bool *lossy) {
  if (version == 3) return std::string((const char *)bytes, size);
  std::string out;
  out.reserve(size);
  if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    bool oneByte = true;
    for (size_t i = 2; i < size;) {
      if (bytes[i] == 0) {
        oneByte = !oneByte;
        ++i;
      } else if (oneByte) {
        AppendCharacter(out, bytes[i], lossy);
        ++i;
      } else {
        if (i + 1 >= size) break;  // half a character at the end: nothing to read
        AppendCharacter(out, (unsigned)bytes[i] | (unsigned)bytes[i + 1] << 8, lossy);
        i += 2;
      }
    }
    return out;
  }
  for (size_t i = 0; i + 1 < size; i += 2)
    AppendCharacter(out, (unsigned)bytes[i] | (unsigned)bytes[i + 1] << 8, lossy);
  return out;
}
