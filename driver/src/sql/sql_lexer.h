// Tokenizer for the Access SQL dialect. Keywords are ordinary words here;
// the parser recognises them without case. A [bracketed] name is never a
// keyword.
#ifndef TALLIX_DRIVER_SRC_SQL_SQL_LEXER_H
#define TALLIX_DRIVER_SRC_SQL_SQL_LEXER_H
#include <string>
#include <vector>

enum class TokenKind {
  Word,       // name or keyword
  Bracketed,  // [name]
  String,     // '...' with '' for an apostrophe (text holds the value)
  Number,     // 12, 1.5, 1e3
  Date,       // #...# (text holds what is between the hashes)
  Symbol,     // , ( ) * = <> < > <= >= & + - / ; .
  End
};

struct Token {
  TokenKind kind;
  std::string text;
  size_t offset;  // byte offset in the statement, for messages
};

// Splits a statement into tokens ending with an End token. Throws
// DriverError 42000 for an unterminated string, name or date literal, or a
// character that starts no token.
std::vector<Token> TokenizeSql(const std::string &sql);

#endif
