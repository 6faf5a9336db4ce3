/*
 * Turns a JetValue into the bytes a Jet field stores, for the code that writes rows.
 * JetEncodeField checks the value's kind and range against the column's type, then fills out with
 * the little-endian form, or throws DriverError with an SQL state that names the fault. Text and
 * memo go through JetTextFromCp1252, which picks Jet 4's one-byte compressed form or UCS-2. A
 * false return means the field is null; for a Yes/No field it means a clear bit, since that value
 * is returned rather than written to out.
 */
#include "jet/jet_field_write.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "common/access_dates.h"
#include "common/codepage.h"
#include "common/driver_error.h"
#include "jet/jet_page_write.h"

namespace {

[[noreturn]] void Refuse(const char *state, const JetColumn &c, const std::string &why) {
  throw DriverError(state, "The value for field '" + c.name + "' " + why);
}

// A whole number of the field's type, checked against its range.
int64_t WholeNumber(const JetColumn &c, const JetValue &v, int64_t low, int64_t high) {
  int64_t n;
  if (v.kind == JetValue::Integer) {
    n = v.integer;
  } else if (v.kind == JetValue::Real) {
    // The negated test also refuses NaN, and it keeps llround within int64's range, which ends
    // near 9.22e18.
    if (!(std::fabs(v.real) < 9.2e18)) Refuse("22003", c, "is out of the field's range");
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    n = std::llround(v.real);
  } else {
    Refuse("22018", c, "is not a number");
  }
  if (n < low || n > high) Refuse("22003", c, "is out of the field's range");
  return n;
}

double RealNumber(const JetColumn &c, const JetValue &v) {
  if (v.kind == JetValue::Integer) return (double)v.integer;
  if (v.kind == JetValue::Real) return v.real;
  Refuse("22018", c, "is not a number");
}

// A scaled decimal: a sign byte, then the whole number value * 10^scale
// as four 32-bit little-endian words, the most significant first.
void EncodeNumeric(const JetColumn &c, double value, std::string *out) {
  // Example: value -12.345 at scale 2 gives a scaled magnitude of 1234.5. Precision 0 is treated
  // as 28 digits.
  const long double scaled = std::fabs((long double)value) * std::pow(10.0L, (long double)c.scale);
  const long double limit = std::pow(10.0L, (long double)(c.precision ? c.precision : 28));
  if (!(scaled < limit) || std::isnan(value)) Refuse("22003", c, "is out of the field's range");
  // Adding 0.5 before truncating rounds the magnitude half up, so 1234.5 becomes 1235; the sign is
  // stored apart from it.
  const unsigned __int128 whole = (unsigned __int128)(scaled + 0.5L);
  // A value that rounds to zero gets no sign bit, so -0.001 at scale 2 is stored as plain zero.
  out->push_back(value < 0 && whole != 0 ? (char)0x80 : 0);
  for (int word = 3; word >= 0; --word) JetAppendLittle(out, (uint32_t)(whole >> (32 * word)), 4);
}

int HexDigit(char h) {
  if (h >= '0' && h <= '9') return h - '0';
  if (h >= 'a' && h <= 'f') return h - 'a' + 10;
  if (h >= 'A' && h <= 'F') return h - 'A' + 10;
  return -1;
}

// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} (braces optional) as the 16 bytes
// stored: the first three groups little-endian, the rest in order.
void EncodeGuid(const JetColumn &c, const std::string &text, std::string *out) {
  std::string hex;
  const bool braced = !text.empty() && text.front() == '{';
  // Braces must come as a pair, so "{..." without a closing brace is refused.
  if (braced != (!text.empty() && text.back() == '}')) Refuse("22018", c, "is not a GUID");
  const std::string inner = braced ? text.substr(1, text.size() - 2) : text;
  for (size_t i = 0; i < inner.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? inner[i] != '-' : HexDigit(inner[i]) < 0) Refuse("22018", c, "is not a GUID");
    if (!dash) hex += inner[i];
  }
  // The length is checked after the loop, so 36 characters with dashes in their four places leave
  // exactly 32 hex digits.
  if (inner.size() != 36) Refuse("22018", c, "is not a GUID");
  unsigned char g[16];
  for (int i = 0; i < 16; ++i)
    g[i] = (unsigned char)(HexDigit(hex[2 * i]) << 4 | HexDigit(hex[2 * i + 1]));
  // The first four bytes are reversed and the next two pairs are swapped. For example, text
  // beginning "01020304-" is stored as 04 03 02 01.
  const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int i = 0; i < 16; ++i) out->push_back((char)g[order[i]]);
}

}  // namespace

std::string JetTextFromCp1252(int version, const std::string &text, bool compressible) {
  // Jet 3 keeps the Windows-1252 bytes unchanged.
  if (version == 3) return text;
  // With two characters the compressed form, FF FE plus one byte each, is four bytes, the same as
  // UCS-2. With three it is five bytes against six.
  bool oneByte = compressible && text.size() > 2;  // FF FE and a byte each must be shorter
  for (size_t i = 0; oneByte && i < text.size(); ++i) {
    const unsigned code = Cp1252ToCodePoint((unsigned char)text[i]);
    // A character whose code point is 0 or above 0xFF has no one-byte form, and its presence
    // forces UCS-2 for the whole text.
    oneByte = code != 0 && code <= 0xFF;
  }
  std::string out;
  if (oneByte) {
    out = "\xFF\xFE";
    for (char ch : text) out.push_back((char)Cp1252ToCodePoint((unsigned char)ch));
    return out;
  }
  out.reserve(2 * text.size());
  for (char ch : text) JetAppendLittle(&out, Cp1252ToCodePoint((unsigned char)ch), 2);
  return out;
}

bool JetEncodeField(const JetFile &file, const JetColumn &c, const JetValue &v, std::string *out) {
  out->clear();
  const int version = file.header.version;
  if (c.type == kJetBool) {
    if (v.kind == JetValue::Null) return false;
    // Any non-zero whole number counts as true, and nothing is written to out.
    return WholeNumber(c, v, INT64_MIN, INT64_MAX) != 0;
  }
  if (v.kind == JetValue::Null) return false;
  const bool text = v.kind == JetValue::Text, bytes = text || v.kind == JetValue::Blob;
  switch (c.type) {
    case kJetByte:
      JetAppendLittle(out, (uint64_t)WholeNumber(c, v, 0, 255), 1);
      break;
    case kJetInt:
      JetAppendLittle(out, (uint64_t)WholeNumber(c, v, INT16_MIN, INT16_MAX), 2);
      break;
    case kJetLong:
      JetAppendLittle(out, (uint64_t)WholeNumber(c, v, INT32_MIN, INT32_MAX), 4);
      break;
    case kJetMoney:  // ten-thousandths
      JetAppendLittle(out, (uint64_t)WholeNumber(c, v, INT64_MIN, INT64_MAX), 8);
      break;
    case kJetFloat: {
      const double d = RealNumber(c, v);
      // The range is checked before narrowing, so a double too large for a float is refused rather
      // than becoming infinity.
      if (std::fabs(d) > FLT_MAX) Refuse("22003", c, "is out of the field's range");
      const float f = (float)d;
      uint32_t raw;
      memcpy(&raw, &f, 4);
      JetAppendLittle(out, raw, 4);
      break;
    }
    case kJetDouble: {
      const double d = RealNumber(c, v);
      uint64_t raw;
      memcpy(&raw, &d, 8);
      JetAppendLittle(out, raw, 8);
      break;
    }
    case kJetNumeric:
      EncodeNumeric(c, RealNumber(c, v), out);
      break;
    case kJetDateTime: {
      double serial;
      if (!text) Refuse("22018", c, "is not a date");
      // A value marked storedDate already carries its serial in real and skips parsing.
      if (v.storedDate)
        serial = v.real;
      else if (!SerialFromDate(v.bytes, serial))
        Refuse("22007", c, "is not a date");
      uint64_t raw;
      memcpy(&raw, &serial, 8);
      JetAppendLittle(out, raw, 8);
      break;
    }
    case kJetGuid:
      if (!text) Refuse("22018", c, "is not a GUID");
      EncodeGuid(c, v.bytes, out);
      break;
    case kJetText: {
      if (!text) Refuse("22018", c, "is not text");
      // Jet 4 measures length in bytes of UCS-2, so a 20-byte field holds 10 characters.
      const size_t most = version == 3 ? c.length : c.length / 2;
      if (v.bytes.size() > most)
        Refuse("22001", c, "is longer than its " + std::to_string(most) + " characters");
      // A fixed-length text field is filled out with spaces.
      const std::string padded =
          c.Fixed() ? v.bytes + std::string(most - v.bytes.size(), ' ') : v.bytes;
      *out = JetTextFromCp1252(version, padded, c.Compressible() && !c.Fixed());
      break;
    }
    case kJetMemo:
      if (!text) Refuse("22018", c, "is not text");
      // Half the limit is used because UCS-2 doubles the byte count.
      if (v.bytes.size() > 0x3FFFFFFF / 2) Refuse("22001", c, "is longer than a memo holds");
      *out = JetTextFromCp1252(version, v.bytes,
                               c.Compressible() && v.bytes.size() <= kJetMostCompressedMemo);
      break;
    case kJetOle:
      if (!bytes) Refuse("22018", c, "is not binary data");
      if (v.bytes.size() > 0x3FFFFFFF) Refuse("22001", c, "is longer than a field holds");
      *out = v.bytes;
      break;
    default:  // binary, and kinds this writer does not know: the bytes as given
      if (!bytes) Refuse("22018", c, "is not binary data");
      if (v.bytes.size() > c.length)
        Refuse("22001", c, "is longer than its " + std::to_string(c.length) + " bytes");
      *out = v.bytes;
      // A fixed binary field is padded with zero bytes to its full length.
      if (c.Fixed()) out->resize(c.length, '\0');
  }
  return true;
}
