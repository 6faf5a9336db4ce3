/*
 * Lowers ASCII letters byte by byte and quotes names, doubling each embedded quote: a"b becomes
 * "a""b".
 */
#include "common/sql_names.h"

std::string Lower(const std::string &text) {
  std::string out = text;
  for (char &c : out)
    if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
  return out;
}

std::string QuoteName(const std::string &name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}
