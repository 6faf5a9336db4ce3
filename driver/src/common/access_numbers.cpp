#include "common/access_numbers.h"

#include <cmath>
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
  return std::isfinite(out);
}
