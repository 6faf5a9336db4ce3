// The text codec of a stored snippet body (column msgcode): line ends are
// single LF characters and every apostrophe is the character 180 (acute
// accent), so that a body never needs its apostrophes doubled in a statement.
#ifndef TALLIX_STORE_SNIPPET_BODY_H
#define TALLIX_STORE_SNIPPET_BODY_H

#include <string>

// The acute accent that stands for an apostrophe in a stored body.
const char kStoredApostrophe = (char)180;

// In place: every CR LF becomes LF, then every apostrophe the character 180.
// A lone CR stays as it is.
void EncodeSnippetCode(std::string &text);

// In place, the whole read-side conversion: DecodeSnippetLines, then
// DecodeSnippetMarks. The result always ends in CR LF.
void DecodeSnippetCode(std::string &text);

// The first half of the decoder, which the body reader applies as it reads:
// trims blanks, tabs, CR, LF, VT and FF from both ends, turns every LF into
// CR LF and every character 180 into an apostrophe. A body stored with CR LF
// therefore comes out with CR CR LF.
void DecodeSnippetLines(std::string &text);

// The second half: "}" becomes ")", "&#43;" "+", "&#49;" "1"; the characters
// 255, VT, FF and ACK are removed; CR LF is appended. These forms come only
// from bodies written by other programs; EncodeSnippetCode never makes them.
void DecodeSnippetMarks(std::string &text);

#endif
