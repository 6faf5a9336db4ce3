// The Orvo BASIC dialect's keyword lists for the code view's BASIC lexer.
#ifndef TALLIX_CODEVIEW_BASIC_KEYWORDS_H
#define TALLIX_CODEVIEW_BASIC_KEYWORDS_H

// Blank-separated lower-case words, passed to the lexer unchanged.
extern const char KeywordList0[];  // 370 words, keyword set 0 (style 3)
extern const char KeywordList1[];  // 97 words, keyword set 1 (style 10)
extern const char KeywordList2[];  // 52 words, keyword set 2 (style 11)

#endif
