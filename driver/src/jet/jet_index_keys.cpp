#include "jet/jet_index_keys.h"

#include <cstring>

#include "common/access_dates.h"
#include "common/driver_error.h"
#include "jet/jet_sort_order.h"

namespace {

constexpr char kFlagValue = 0x7F, kFlagNull = 0x00;
constexpr uint32_t kGeneral = 0x409;
// The engine keeps this much of a key whole; a longer one ends in a digest.
constexpr size_t kMostKeyBytes = 510;

const JetColumn *ColumnOf(const JetTable &table, unsigned number, size_t *at) {
  for (size_t i = 0; i < table.columns.size(); ++i)
    if (table.columns[i].number == number) {
      if (at) *at = i;
      return &table.columns[i];
    }
  return nullptr;
}

void AppendBigEndian(std::string &key, uint64_t bits, size_t bytes) {
  for (size_t i = bytes; i-- > 0;) key += (char)(bits >> (8 * i));
}

// A real number's bytes sort as the numbers do once a positive one has its
// sign bit turned over and a negative one every bit.
uint64_t SortableReal(uint64_t bits, unsigned width) {
  const uint64_t sign = 1ull << (width - 1);
  const uint64_t all = width == 64 ? ~0ull : (1ull << width) - 1;
  return (bits & sign) ? ~bits & all : bits ^ sign;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The 16 bytes of a GUID in the order it is written,
// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} (braces optional).
bool GuidBytes(const std::string &text, unsigned char out[16]) {
  std::string s = text;
  if (s.size() == 38 && s.front() == '{' && s.back() == '}') s = s.substr(1, 36);
  if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return false;
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) continue;
    const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[n++] = (unsigned char)(hi << 4 | lo);
    ++i;
  }
  return n == 16;
}

// The key of one non-null field, ascending; false with *why set when the
// driver cannot form it exactly.
bool FieldKey(const JetFile &file, const JetColumn &c, const JetValue &v, bool ascending,
              std::string &out, std::string &why) {
  const bool number = v.kind == JetValue::Integer || v.kind == JetValue::Real;
  auto wrongKind = [&] {
    why = "the value of field '" + c.name + "' is not of its type";
    return false;
  };
  out.assign(1, kFlagValue);
  switch (c.type) {
    case kJetBool:
      if (!number) return wrongKind();
      // Yes sorts before No.
      out += (char)((v.kind == JetValue::Integer ? v.integer != 0 : v.real != 0) ? 0x00 : 0xFF);
      return true;
    case kJetByte:
    case kJetInt:
    case kJetLong:
      if (v.kind != JetValue::Integer) return wrongKind();
      if (!JetEncodeWholeNumberKey(c, true, v.integer, out)) {
        why = "the value of field '" + c.name + "' does not fit its type";
        return false;
      }
      return true;
    case kJetMoney:
      if (v.kind != JetValue::Integer) return wrongKind();
      AppendBigEndian(out, (uint64_t)v.integer ^ (1ull << 63), 8);
      return true;
    case kJetFloat: {
      if (!number) return wrongKind();
      const float f = (float)(v.kind == JetValue::Real ? v.real : (double)v.integer);
      uint32_t bits;
      memcpy(&bits, &f, 4);
      AppendBigEndian(out, SortableReal(bits, 32), 4);
      return true;
    }
    case kJetDouble:
    case kJetDateTime: {
      double d;
      if (c.type == kJetDateTime) {
        if (v.kind != JetValue::Text || !SerialFromDate(v.bytes, d)) return wrongKind();
      } else {
        if (!number) return wrongKind();
        d = v.kind == JetValue::Real ? v.real : (double)v.integer;
      }
      uint64_t bits;
      memcpy(&bits, &d, 8);
      AppendBigEndian(out, SortableReal(bits, 64), 8);
      return true;
    }
    case kJetGuid: {
      unsigned char g[16];
      if (v.kind != JetValue::Text || !GuidBytes(v.bytes, g)) return wrongKind();
      // Two runs of eight bytes, each followed by a byte saying whether
      // more follow (9) or how many bytes the last one held (8); the 9 is
      // not turned over in a descending key.
      out.append((const char *)g, 8);
      out += '\x09';
      out.append((const char *)g + 8, 8);
      out += ascending ? '\x08' : (char)~0x08;
      if (!ascending)
        for (size_t i = 0; i < out.size() - 1; ++i)
          if (i != 9) out[i] = (char)~out[i];
      return true;
    }
    case kJetText:
    case kJetMemo:
      if (v.kind != JetValue::Text) return wrongKind();
      if (c.sortOrder != kGeneral) {
        why = "field '" + c.name + "' sorts in an order other than General";
        return false;
      }
      if (!JetEncodeTextKeyCp1252(file.header.version, v.bytes, true, out)) {
        why = "the text of field '" + c.name +
              "' holds a character whose index key the driver cannot form, or is too long";
        return false;
      }
      return true;
    default:
      why = "the driver forms no index keys for the type of field '" + c.name + "'";
      return false;
  }
}

}  // namespace

bool JetMakeIndexKey(const JetFile &file, const JetTable &table, const JetRealIndex &index,
                     const std::vector<JetValue> &values, std::string &key, std::string *why) {
  key.clear();
  std::string reason, field;
  for (const JetRealIndex::Key &k : index.keys) {
    size_t at = 0;
    const JetColumn *c = ColumnOf(table, k.columnNumber, &at);
    if (!c || at >= values.size()) {
      reason = "the index names a field the table does not have";
      break;
    }
    const JetValue &v = values[at];
    if (v.kind == JetValue::Null && c->type != kJetBool) {
      field.assign(1, kFlagNull);
    } else if (!FieldKey(file, *c, v, k.ascending, field, reason)) {
      break;
    }
    // A GUID turns its own bytes over.
    if (!k.ascending && !(c->type == kJetGuid && v.kind != JetValue::Null))
      for (char &b : field) b = (char)~b;
    key += field;
  }
  if (reason.empty() && key.size() > kMostKeyBytes)
    reason = "its key would be longer than the engine keeps whole";
  if (reason.empty()) return true;
  key.clear();
  if (why) *why = reason;
  return false;
}

bool JetIndexLeavesOut(const JetTable &table, const JetRealIndex &index,
                       const std::vector<JetValue> &values) {
  if (!(index.flags & 0x02)) return false;
  for (const JetRealIndex::Key &k : index.keys) {
    size_t at = 0;
    const JetColumn *c = ColumnOf(table, k.columnNumber, &at);
    if (!c || at >= values.size() || c->type == kJetBool || values[at].kind != JetValue::Null)
      return false;
  }
  return true;
}

bool JetIndexKeyHasNull(const JetFile &file, const JetTable &table, const JetRealIndex &index,
                        const std::string &key) {
  auto bad = [&]() -> bool {
    ThrowJetDamaged(file, table.definitionPage, "an index key does not match its fields");
  };
  size_t at = 0;
  for (const JetRealIndex::Key &k : index.keys) {
    const JetColumn *c = ColumnOf(table, k.columnNumber, nullptr);
    if (!c || at >= key.size()) return bad();
    const unsigned char flip = k.ascending ? 0x00 : 0xFF;
    auto byte = [&](size_t i) { return (unsigned char)(key[i] ^ flip); };
    if (byte(at) == (unsigned char)kFlagNull) return true;
    ++at;
    size_t size = 0;
    switch (c->type) {
      case kJetBool:
      case kJetByte:
        size = 1;
        break;
      case kJetInt:
        size = 2;
        break;
      case kJetLong:
      case kJetFloat:
        size = 4;
        break;
      case kJetMoney:
      case kJetDouble:
      case kJetDateTime:
        size = 8;
        break;
      case kJetGuid:
        size = 18;
        break;
      case kJetText:
      case kJetMemo:
        if (file.header.version == 3) {
          // The codes (each byte 0x10 or more), then four-bit accents
          // between a zero and a zero, filled out to a whole byte.
          size_t i = at;
          while (i < key.size() && byte(i) >= 0x10) ++i;
          if (i >= key.size()) return bad();
          for (unsigned nibble = 1;; ++nibble) {
            if (i + nibble / 2 >= key.size()) return bad();
            const unsigned b = byte(i + nibble / 2);
            if (((nibble % 2) ? b & 0x0F : b >> 4) == 0) {
              size = i + nibble / 2 + 1 - at;
              break;
            }
          }
        } else {
          // The codes (no byte below 2), then 01 00.
          size_t i = at;
          while (i < key.size() && byte(i) != 0x01) ++i;
          size = i + 2 - at;
        }
        break;
      default:
        return bad();
    }
    if (size > key.size() - at) return bad();
    at += size;
  }
  if (at != key.size()) return bad();
  return false;
}

bool JetEncodeWholeNumberKey(const JetColumn &column, bool ascending, int64_t value,
                             std::string &key) {
  size_t size;
  switch (column.type) {
    case kJetByte:
      size = 1;
      if (value < 0 || value > 255) return false;
      break;
    case kJetInt:
      size = 2;
      if (value < -32768 || value > 32767) return false;
      break;
    case kJetLong:
      size = 4;
      if (value < INT32_MIN || value > INT32_MAX) return false;
      break;
    default:
      return false;
  }
  key.assign(1, (char)0x7F);
  uint64_t bits = (uint64_t)value;
  for (size_t i = size; i-- > 0;) key += (char)(bits >> (8 * i));
  // A byte is unsigned already; the signed types sort negatives first.
  if (column.type != kJetByte) key[1] = (char)(key[1] ^ 0x80);
  if (!ascending)
    for (char &c : key) c = (char)~c;
  return true;
}

bool JetEncodeTextSeekKey(const JetFile &file, const JetColumn &column, bool ascending,
                          const std::string &text, std::string &key) {
  key.clear();
  constexpr uint32_t kGeneral = 0x409;
  const int version = file.header.version;
  if ((column.type != kJetText && column.type != kJetMemo) || column.sortOrder != kGeneral)
    return false;
  if (version != 3 && text.find('?') != std::string::npos) return false;
  return JetEncodeTextKeyCp1252(version, text, ascending, key);
}
