#include "data/connection_string.h"

// A value as it goes into the string: plain, or braced with each closing
// brace doubled.
static std::string AttributeValue(const std::string &value) {
  if (value.find_first_of(";{}") == std::string::npos) return value;
  std::string braced = "{";
  for (char c : value) {
    braced += c;
    if (c == '}') braced += '}';
  }
  return braced + "}";
}

std::string MakeConnectionString(const std::string &path, const std::string &password) {
  std::string text = "DBQ=" + AttributeValue(path) + ";DRIVER={Microsoft Access Driver (*.mdb)}";
  if (!password.empty()) text += ";PWD=" + AttributeValue(password);
  return text;
}
