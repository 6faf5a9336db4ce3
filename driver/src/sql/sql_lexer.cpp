/*
 * Splits one SQL statement into tokens for the parser: quoted text, bracketed or backquoted names,
 * #...# dates, numbers, words and one- or two-character symbols, each tagged with its starting
 * offset. Whitespace is skipped, and an unclosed quote, bracket or date, a malformed number or an
 * unknown character throws DriverError 42000. The list always ends with an End token.
 */
#include "sql/sql_lexer.h"

#include <cctype>

#include "common/driver_error.h"

namespace {

// Bytes 0x80 and above count as name characters, so non-ASCII bytes such as parts of a multibyte
// character stay inside a word.
bool IsNameStart(unsigned char c) { return isalpha(c) || c == '_' || c >= 0x80; }
bool IsNameChar(unsigned char c) { return isalnum(c) || c == '_' || c >= 0x80; }

}  // namespace

std::vector<Token> TokenizeSql(const std::string &sql) {
  std::vector<Token> out;
  const size_t n = sql.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = (unsigned char)sql[i];
    if (isspace(c)) {
      ++i;
      continue;
    }
    size_t start = i;
    if (c == '\'' || c == '"') {
      // Access takes "..." as a text literal too.
      char quote = (char)c;
      std::string value;
      ++i;
      for (;;) {
        if (i >= n)
          throw DriverError("42000", "Syntax error: text literal not closed (starts at offset " +
                                         std::to_string(start) + ")");
        if (sql[i] == quote) {
          // A doubled quote stands for one quote character, so 'it''s' yields it's.
          if (i + 1 < n && sql[i + 1] == quote) {
            value += quote;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += sql[i++];
      }
      out.push_back({TokenKind::String, value, start});
    } else if (c == '[') {
      // Brackets neither nest nor escape; the name is everything up to the first ']'.
      size_t close = sql.find(']', i + 1);
      if (close == std::string::npos)
        throw DriverError("42000", "Syntax error: '[' without ']' in a name");
      out.push_back({TokenKind::Bracketed, sql.substr(i + 1, close - i - 1), start});
      i = close + 1;
    } else if (c == '`') {
      size_t close = sql.find('`', i + 1);
      if (close == std::string::npos)
        throw DriverError("42000", "Syntax error: '`' without closing '`' in a name");
      out.push_back({TokenKind::Bracketed, sql.substr(i + 1, close - i - 1), start});
      i = close + 1;
    } else if (c == '#') {
      size_t close = sql.find('#', i + 1);
      if (close == std::string::npos)
        throw DriverError("42000", "Syntax error in date: '#' without closing '#'");
      // The date text is passed on raw, without checking its form.
      out.push_back({TokenKind::Date, sql.substr(i + 1, close - i - 1), start});
      i = close + 1;
    } else if (isdigit(c) || (c == '.' && i + 1 < n && isdigit((unsigned char)sql[i + 1]))) {
      while (i < n && isdigit((unsigned char)sql[i])) ++i;
      if (i < n && sql[i] == '.') {
        ++i;
        while (i < n && isdigit((unsigned char)sql[i])) ++i;
      }
      // An exponent is taken only if a digit follows the e and its optional sign; otherwise i
      // stays on the e and the check below rejects it, so 1e5 is one token while 1e throws.
      if (i < n && (sql[i] == 'e' || sql[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (sql[j] == '+' || sql[j] == '-')) ++j;
        if (j < n && isdigit((unsigned char)sql[j])) {
          i = j;
          while (i < n && isdigit((unsigned char)sql[i])) ++i;
        }
      }
      // A letter right after a number, as in 12ab, is an error rather than a number then a word.
      if (i < n && IsNameStart((unsigned char)sql[i]))
        throw DriverError("42000", "Syntax error: malformed number near '" +
                                       sql.substr(start, i - start + 1) + "'");
      out.push_back({TokenKind::Number, sql.substr(start, i - start), start});
    } else if (IsNameStart(c)) {
      while (i < n && IsNameChar((unsigned char)sql[i])) ++i;
      out.push_back({TokenKind::Word, sql.substr(start, i - start), start});
    } else {
      static const char *const kTwo[] = {"<>", "<=", ">="};
      std::string sym(1, (char)c);
      for (const char *two : kTwo)
        if (i + 1 < n && sql[i] == two[0] && sql[i + 1] == two[1]) sym = two;
      if (sym.size() == 1 && std::string(",()*=<>&+-/;.").find((char)c) == std::string::npos)
        throw DriverError("42000", std::string("Syntax error: unexpected character '") + (char)c +
                                       "' at offset " + std::to_string(start));
      i += sym.size();
      out.push_back({TokenKind::Symbol, sym, start});
    }
  }
  // Its offset is the text length, so the last token carries the position just past the statement.
  out.push_back({TokenKind::End, "", n});
  return out;
}
