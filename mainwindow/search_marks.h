// The marks of the last search in the code view: every place in the shown
// code where the search matched, whatever its lexical style, kept in step
// with each snippet shown and each switch of the code view's look.
#ifndef TALLIX_MAINWINDOW_SEARCH_MARKS_H
#define TALLIX_MAINWINDOW_SEARCH_MARKS_H

#include <string>

// The search that ran last: its match mode, field and text as the
// selectors and the search box held them. Empty until the first search;
// like HiliteWords it stays through later listings.
struct SearchRequest {
  std::string mode;
  std::string field;
  std::string text;
};
extern SearchRequest LastSearch;

// The main code view in the program's look with the current search words
// (HiliteWords), and the Configure menu's check marks to match.
void ConfigureMainCodeView();

// Marks in the main code view every place where LastSearch matched its
// text (store/search_matches.h), taking away the marks it had; no marks
// unless syntax colouring and search word highlighting are both on.
void MarkSearchInCodeView();

#endif
