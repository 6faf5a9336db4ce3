#include "mainwindow/search_marks.h"

#include <windows.h>

#include <vector>

#include "codeview/code_view.h"
#include "codeview/scintilla_interface.h"
#include "mainwindow/menus.h"
#include "mainwindow/program_windows.h"
#include "store/search_matches.h"

SearchRequest LastSearch;

// The view's text as its positions count it, one byte a position.
static std::string CodeViewText() {
  const size_t length = (size_t)SendMessageA(hCodeView, SCI_GETLENGTH, 0, 0);
  std::vector<char> text(length + 2);  // room for the NUL whichever way it is counted
  SendMessageA(hCodeView, SCI_GETTEXT, length + 1, (LPARAM)text.data());
  return std::string(text.data(), length);
}

void ConfigureMainCodeView() {
  ConfigureCodeView(hCodeView, HiliteWords);
  CheckDisplaySwitches();
}

void MarkSearchInCodeView() {
  if (!hCodeView) return;
  std::vector<TextSpan> spans;
  if (!LastSearch.text.empty())
    spans = FindSearchMatches(LastSearch.mode, LastSearch.field, LastSearch.text, CodeViewText());
  MarkSearchMatches(hCodeView, spans);
}
