/*
 * Reads decimal text as Access does, either as a double or exactly as Currency ten-thousandths,
 * and writes Currency back as text. ParseCurrency first runs ParseAccessNumber only to validate
 * the form. It then re-scans the same text digit by digit, so no binary rounding enters.
 * FormatCurrency is its text inverse.
 */
#include "common/access_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseAccessNumber(const char *text, size_t length, double &out) {
  size_t i = 0, end = length;
  while (i < end && IsBlank(text[i])) ++i;
  while (end > i && IsBlank(text[end - 1])) --end;
  // [sign] digits [. digits] [e [sign] digits], with a digit before or after the point.
  size_t p = i;
  if (p < end && (text[p] == '+' || text[p] == '-')) ++p;
  size_t digits = 0;
  while (p < end && IsDigit(text[p])) ++p, ++digits;
  if (p < end && text[p] == '.') {
    ++p;
    while (p < end && IsDigit(text[p])) ++p, ++digits;
  }
  // At least one digit in the mantissa: "5." and ".5" pass, while "." and "e3" fail.
  if (digits == 0) return false;
  if (p < end && (text[p] == 'e' || text[p] == 'E')) {
    ++p;
    if (p < end && (text[p] == '+' || text[p] == '-')) ++p;
    if (p == end || !IsDigit(text[p])) return false;
    while (p < end && IsDigit(text[p])) ++p;
  }
  if (p != end) return false;
  const std::string number(text + i, end - i);
  out = strtod(number.c_str(), nullptr);
  // An overflowing exponent such as 1e400 gives infinity and is refused.
  return std::isfinite(out);
}

CurrencyParse ParseCurrency(const char *text, size_t length, long long &scaled, bool *rounded) {
  if (rounded) *rounded = false;
  double ignored;
  if (!ParseAccessNumber(text, length, ignored)) return CurrencyParse::NotANumber;
  // The form is known good: sign, digits with a point, exponent.
  size_t p = 0;
  while (IsBlank(text[p])) ++p;
  bool negative = text[p] == '-';
  if (text[p] == '+' || text[p] == '-') ++p;
  std::string digits;                      // significant digits, no leading zeros
  // Each fraction digit lowers the exponent by one: "12.34567" gives digits 1234567 and exponent
  // 4-5 = -1, so 123456 is kept and 7 dropped.
  long long exponent = kCurrencyDecimals;  // of the last digit, in tenths of ten-thousandths
  bool fraction = false;
  for (; p < length && (IsDigit(text[p]) || text[p] == '.'); ++p) {
    if (text[p] == '.') {
      fraction = true;
      continue;
    }
    if (fraction) --exponent;
    // Leading zeros are dropped, so the 20-digit limit counts only significant digits.
    if (!digits.empty() || text[p] != '0') digits += text[p];
  }
  if (p < length && (text[p] == 'e' || text[p] == 'E')) {
    // Bounded so the sum cannot overflow; a finite number has no larger one.
    long long e = strtoll(text + p + 1, nullptr, 10);
    exponent += std::max(-(1LL << 40), std::min(1LL << 40, e));
  }
  scaled = 0;
  if (digits.empty()) return CurrencyParse::Ok;
  // value = digits * 10^exponent ten-thousandths; digits beyond the point
  // of a ten-thousandth are rounded half to even.
  std::string kept = digits, dropped;
  if (exponent < 0) {
    long long keep = (long long)digits.size() + exponent;
    // E.g. "0.000001": one digit, exponent -2, keep -1.
    if (keep < 0) {  // below half a ten-thousandth: 0
      if (rounded) *rounded = true;
      return CurrencyParse::Ok;
    }
    kept = digits.substr(0, (size_t)keep);
    dropped = digits.substr((size_t)keep);
  } else {
    if ((long long)digits.size() + exponent > 20) return CurrencyParse::OutOfRange;
    kept += std::string((size_t)exponent, '0');
  }
  // Twenty digits fit the 128-bit accumulator; anything longer cannot fit in 64 bits anyway.
  if (kept.size() > 20) return CurrencyParse::OutOfRange;
  if (rounded) *rounded = dropped.find_first_not_of('0') != std::string::npos;
  unsigned __int128 value = 0;
  for (char c : kept) value = value * 10 + (unsigned)(c - '0');
  // Half to even: "0.00015" keeps 1 and drops 5, and 1 is odd so it becomes 2; "0.00005" keeps
  // nothing, and 0 is even so it stays 0.
  if (!dropped.empty() && dropped[0] >= '5') {
    bool above = dropped[0] > '5' || dropped.find_first_not_of('0', 1) != std::string::npos;
    if (above || (value & 1)) ++value;
  }
  // A negative value may reach one more than INT64_MAX, which the unsigned negation below turns
  // into INT64_MIN.
  const unsigned __int128 limit = (unsigned __int128)INT64_MAX + (negative ? 1 : 0);
  if (value > limit) return CurrencyParse::OutOfRange;
  scaled = negative ? (long long)(0 - (unsigned long long)value) : (long long)value;
  return CurrencyParse::Ok;
}

std::string FormatCurrency(long long scaled, bool fourDecimals) {
  // Negating in unsigned arithmetic keeps INT64_MIN representable.
  unsigned long long magnitude =
      scaled < 0 ? 0ULL - (unsigned long long)scaled : (unsigned long long)scaled;
  std::string text = std::to_string(magnitude / kCurrencyScale);
  std::string decimals = std::to_string(magnitude % kCurrencyScale);
  decimals.insert(0, (size_t)kCurrencyDecimals - decimals.size(), '0');
  // E.g. 125000 gives "12.5000" or "12.5"; 120000 gives "12", since all of its decimals are
  // erased.
  if (!fourDecimals) decimals.erase(decimals.find_last_not_of('0') + 1);
  if (!decimals.empty()) text += "." + decimals;
  return (scaled < 0 ? "-" : "") + text;
}
