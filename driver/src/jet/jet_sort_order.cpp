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
