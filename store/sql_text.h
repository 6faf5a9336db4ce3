// How user text enters a statement: statements are sent as text, so every
// value typed by the user goes into an apostrophe-delimited literal.
#ifndef TALLIX_STORE_SQL_TEXT_H
#define TALLIX_STORE_SQL_TEXT_H

#include <string>

// The text as an SQL string literal: between apostrophes, each apostrophe
// written twice, every other byte as it is.
std::string SqlTextLiteral(const std::string &text);

#endif
