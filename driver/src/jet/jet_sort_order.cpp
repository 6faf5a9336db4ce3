#include "jet/jet_sort_order.h"

#include <algorithm>

#include "common/codepage.h"
#include "jet/jet_sort_order_tables.h"

namespace {

// Access indexes this much of a text, and of a key; beyond, it cuts the key
// short in a way this encoder does not write.
constexpr size_t kMostCharacters = 255, kMostKeyBytes = 510;

constexpr char kFlagAscending = 0x7F;
// The accent of a Jet 3 letter that bears none: trailing ones are left out.
constexpr unsigned kNoAccent = 2;

const JetSortCode *Jet3Code(unsigned codePoint) {
  char byte;
  if (!CodePointToCp1252(codePoint, byte)) return nullptr;
  return &kJet3SortCodes[(unsigned char)byte];
}

const JetSortCode *Jet4Code(unsigned codePoint) {
  if (codePoint < 256) return &kJet4SortCodes[codePoint];
  const JetSortCodeAt *end = kJet4SortCodesBeyondLatin1 + kJet4SortCodesBeyondLatin1Count;
  const JetSortCodeAt *at = std::lower_bound(
      kJet4SortCodesBeyondLatin1, end, codePoint,
      [](const JetSortCodeAt &entry, unsigned cp) { return entry.codePoint < cp; });
  return at != end && at->codePoint == codePoint ? &at->code : nullptr;
}

}  // namespace

bool JetEncodeTextKey(int version, const std::vector<unsigned> &text, bool ascending,
                      std::string &key) {
  key.clear();
  size_t length = text.size();
  while (length > 0 && text[length - 1] == ' ') --length;
  if (length > kMostCharacters) return false;
  std::string out(1, kFlagAscending);
  std::vector<unsigned> accents;
  for (size_t i = 0; i < length; ++i) {
    const JetSortCode *code = version == 3 ? Jet3Code(text[i]) : Jet4Code(text[i]);
    if (!code) return false;
    switch (code->kind) {
      case kJetSortInline:
        break;
      case kJetSortLetter:
        if (version != 3) return false;
        accents.push_back(kNoAccent);
        break;
      case kJetSortAccented:
        if (version != 3 || code->code > 0x0F) return false;
        accents.push_back(code->code);
        break;
      default:
        return false;
    }
    out.append((const char *)code->bytes, code->length);
  }
  if (version == 3) {
    // The accents of the letters, a letter without one where another
    // follows, as four-bit numbers between a zero before and a zero after,
    // filled out to whole bytes.
    while (!accents.empty() && accents.back() == kNoAccent) accents.pop_back();
    std::vector<unsigned> nibbles = {0};
    nibbles.insert(nibbles.end(), accents.begin(), accents.end());
    nibbles.push_back(0);
    if (nibbles.size() % 2) nibbles.push_back(0);
    for (size_t i = 0; i < nibbles.size(); i += 2) out += (char)(nibbles[i] << 4 | nibbles[i + 1]);
  } else {
    out += '\x01';
    out += '\0';
  }
  if (out.size() > kMostKeyBytes) return false;
  if (!ascending)
    for (char &c : out) c = (char)~c;
  key.swap(out);
  return true;
}

bool JetEncodeTextKeyCp1252(int version, const std::string &text, bool ascending,
                            std::string &key) {
  std::vector<unsigned> codePoints;
  codePoints.reserve(text.size());
  for (unsigned char c : text) codePoints.push_back(Cp1252ToCodePoint(c));
  return JetEncodeTextKey(version, codePoints, ascending, key);
}

namespace {

// One character of a text as the General order weighs it.
struct Weighed {
  const unsigned char *bytes;  // its primary weight, none for an ignored character
  unsigned length;
  unsigned accent;            // 0 for none
  unsigned ignored;           // the character, when the order ignores it; else 0
  unsigned char fallback[3];  // the weight of a character without a code
};

void Weigh(unsigned char byte, Weighed &w) {
  const unsigned codePoint = Cp1252ToCodePoint(byte);
  const JetSortCode *code = Jet4Code(codePoint);
  w.accent = 0;
  w.ignored = 0;
  if (!code || code->kind == kJetSortNone) {
    w.fallback[0] = 0xFF;
    w.fallback[1] = (unsigned char)(codePoint >> 8);
    w.fallback[2] = (unsigned char)codePoint;
    w.bytes = w.fallback;
    w.length = 3;
  } else if (code->kind == kJetSortIgnored) {
    w.bytes = nullptr;
    w.length = 0;
    w.ignored = codePoint;
  } else {
    w.bytes = code->bytes;
    w.length = code->length;
    if (code->kind == kJetSortAccented) w.accent = code->code;
  }
}

// The primary weights of a text, byte by byte.
struct PrimaryStream {
  const unsigned char *text;
  size_t size, at = 0;
  Weighed current{};
  unsigned used = 0;
  // The next byte of weight; false at the end.
  bool Next(unsigned char &out) {
    while (used >= current.length) {
      if (at >= size) return false;
      Weigh(text[at++], current);
      used = 0;
    }
    out = current.bytes[used++];
    return true;
  }
};

int Sign(long long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

}  // namespace

int CompareGeneral(const unsigned char *a, size_t na, const unsigned char *b, size_t nb) {
  PrimaryStream x{a, na}, y{b, nb};
  for (;;) {
    unsigned char cx, cy;
    const bool hx = x.Next(cx), hy = y.Next(cy);
    if (!hx || !hy) {
      if (hx != hy) return hx ? 1 : -1;
      break;
    }
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  // Equal letters and signs: the accents, in the order of the characters
  // that bear a weight.
  Weighed wx{}, wy{};
  for (size_t i = 0, j = 0;;) {
    while (i < na && (Weigh(a[i], wx), wx.length == 0)) ++i;
    while (j < nb && (Weigh(b[j], wy), wy.length == 0)) ++j;
    if (i >= na || j >= nb) break;
    if (wx.accent != wy.accent) return Sign((long long)wx.accent - (long long)wy.accent);
    ++i;
    ++j;
  }
  // Then the ignored characters: fewer first, then by where they stand
  // and which they are.
  for (size_t i = 0, j = 0, px = 0, py = 0;;) {
    unsigned ix = 0, iy = 0;
    for (; i < na; ++i, ++px)
      if (Weigh(a[i], wx), wx.ignored) break;
    for (; j < nb; ++j, ++py)
      if (Weigh(b[j], wy), wy.ignored) break;
    if (i < na) ix = wx.ignored;
    if (j < nb) iy = wy.ignored;
    if (!ix || !iy) return ix ? 1 : iy ? -1 : 0;
    if (px != py) return px < py ? 1 : -1;
    if (ix != iy) return ix < iy ? -1 : 1;
    ++i;
    ++j;
  }
}
