// Where a search matched in the code a snippet shows: the places the code
// view marks, worked out with the same words and the same Access LIKE rules
// as the search statement (store/search_statement.h), so that what is marked
// is what the search looked for.
#ifndef TALLIX_STORE_SEARCH_MATCHES_H
#define TALLIX_STORE_SEARCH_MATCHES_H

#include <string>
#include <vector>

#include "toolkit/helpers.h"  // TextSpan

// The places in code (a body as shown, apostrophes as typed) where the
// search of mode, field and text matched, in order of their start; spans of
// different words may overlap. Only a field that searches the body
// ("Entire message", "Body only", or any other text, as the statement reads
// it) has places; "Author only", "Subject only" and "Date only" give none.
//
// Exact match: every place the trimmed text matches as the statement's
// pattern does, anywhere. All and any words: every place a word (not one
// excluded with a leading "-") matches as a whole word: what comes before
// and after it is no letter, digit or "_". That is every place the
// statement's word condition matched (its delimiters are such characters)
// and also a word between quotes or after an apostrophe. A pattern's "*"
// and "%" stand for any run of characters (the shortest that ends a word is
// taken), "_" for one character, [list], [!list] and ranges for one of a
// set; letters compare without case. A word or text of wildcards alone
// matches everything and marks nothing; a pattern the database would refuse
// (a "[" without "]") marks nothing.
std::vector<TextSpan> FindSearchMatches(const std::string &mode, const std::string &field,
                                        const std::string &text, const std::string &code);

#endif
