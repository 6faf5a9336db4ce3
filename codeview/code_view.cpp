#include "codeview/code_view.h"

#include <algorithm>

#include "codeview/basic_keywords.h"
#include "codeview/scintilla_interface.h"
#include "settings/settings_file.h"
#include "toolkit/forms.h"

namespace {

const char kCodeFont[] = "Courier New";
const int kCodeFontSize = 10;
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);

// Foreground of each lexical style of the BASIC lexer (SCE_B_*), all on
// white; style 12 (the search words) is set apart, as it depends on hilite.
const COLORREF kStyleFore[] = {
    RGB(0, 0, 0),        // 0 default
    RGB(0, 127, 0),      // 1 comment
    RGB(0, 128, 128),    // 2 number
    RGB(0, 0, 220),      // 3 keyword, list 0 (bold)
    RGB(0, 128, 128),    // 4 string
    RGB(220, 0, 0),      // 5 preprocessor
    RGB(220, 0, 220),    // 6 operator
    RGB(0, 0, 0),        // 7 identifier
    RGB(0, 0, 0),        // 8 date
    RGB(110, 110, 110),  // 9 unterminated string
    RGB(220, 0, 0),      // 10 keyword, list 1 (bold)
    RGB(255, 0, 16),     // 11 keyword, list 2 (bold)
    RGB(0, 0, 0),        // 12 search word
    RGB(0, 0, 0),        // 13 constant
    RGB(110, 110, 110),  // 14 asm
    RGB(220, 0, 0),      // 15 label
    RGB(220, 0, 220),    // 16 error
    RGB(0, 0, 0),        // 17 hex number
    RGB(0, 0, 0),        // 18 binary number
};

LRESULT Send(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageA(view, message, wParam, lParam);
}

void SetLexicalStyle(HWND view, int style) {
  SetSciStyle(view, style, kStyleFore[style], kWhite, 0, "");
}

void SetBold(HWND view, int style) { Send(view, SCI_STYLESETBOLD, style, 1); }

// Keyword lists and styles of steps taken only with syntax colouring on. The lexer tries the lists
// in the order 0, 1, 2, 3, so a search word that is also a keyword keeps its keyword style.
void ConfigureSyntaxColoring(HWND view, const std::string &searchWords) {
  Send(view, SCI_SETKEYWORDS, 0, (LPARAM)KeywordList0);
  SetSciStyle(view, SCE_B_DEFAULT, kStyleFore[SCE_B_DEFAULT], kWhite, kCodeFontSize, kCodeFont);
  for (int style = SCE_B_COMMENT; style <= SCE_B_STRINGEOL; style++) {
    SetLexicalStyle(view, style);
    if (style == SCE_B_KEYWORD) SetBold(view, SCE_B_KEYWORD);
  }
  Send(view, SCI_SETKEYWORDS, 1, (LPARAM)KeywordList1);
  SetLexicalStyle(view, SCE_B_KEYWORD2);
  SetBold(view, SCE_B_KEYWORD2);
  Send(view, SCI_SETKEYWORDS, 2, (LPARAM)KeywordList2);
  SetLexicalStyle(view, SCE_B_KEYWORD3);
  SetBold(view, SCE_B_KEYWORD3);
  Send(view, SCI_SETKEYWORDS, 3, (LPARAM)searchWords.c_str());
  if (IniSettings.hilite) {
    SetSciStyle(view, SCE_B_KEYWORD4, kBlack, ProgramColour, 0, "");
    SetBold(view, SCE_B_KEYWORD4);
  } else {
    SetSciStyle(view, SCE_B_KEYWORD4, kBlack, kWhite, 0, "");
  }
  for (int style = SCE_B_CONSTANT; style <= SCE_B_BINNUMBER; style++) SetLexicalStyle(view, style);
}

// The search words' look for the places the search matched, whatever their
// lexical style: keywords of the earlier lists, comments and strings win
// over the fourth list.
void ConfigureMatchIndicators(HWND view) {
  Send(view, SCI_INDICSETSTYLE, kMatchBackIndicator, INDIC_FULLBOX);
  Send(view, SCI_INDICSETFORE, kMatchBackIndicator, ProgramColour);
  Send(view, SCI_INDICSETALPHA, kMatchBackIndicator, 255);
  Send(view, SCI_INDICSETOUTLINEALPHA, kMatchBackIndicator, 255);
  Send(view, SCI_INDICSETUNDER, kMatchBackIndicator, 1);
  Send(view, SCI_INDICSETSTYLE, kMatchTextIndicator, INDIC_TEXTFORE);
  Send(view, SCI_INDICSETFORE, kMatchTextIndicator, kBlack);
}

}  // namespace

void MarkSearchMatches(HWND view, const std::vector<TextSpan> &spans) {
  const size_t length = (size_t)Send(view, SCI_GETLENGTH, 0, 0);
  for (int indicator : {kMatchBackIndicator, kMatchTextIndicator}) {
    Send(view, SCI_SETINDICATORCURRENT, indicator, 0);
    Send(view, SCI_INDICATORCLEARRANGE, 0, length);
  }
  if (!IniSettings.syntax || !IniSettings.hilite) return;
  for (int indicator : {kMatchBackIndicator, kMatchTextIndicator}) {
    Send(view, SCI_SETINDICATORCURRENT, indicator, 0);
    for (const TextSpan &span : spans)
      if (span.start < length)
        Send(view, SCI_INDICATORFILLRANGE, span.start, std::min(span.length, length - span.start));
  }
}

void SetSciStyle(HWND view, int style, COLORREF fore, COLORREF back, int size,
                 const std::string &font) {
  Send(view, SCI_STYLESETFORE, style, fore);
  Send(view, SCI_STYLESETBACK, style, back);
  if (size >= 1) Send(view, SCI_STYLESETSIZE, style, size);
  if (!font.empty()) Send(view, SCI_STYLESETFONT, style, (LPARAM)font.c_str());
}

void ConfigureCodeView(HWND view, const std::string &searchWords) {
  if (!view) return;
  SetSciStyle(view, STYLE_DEFAULT, kBlack, kWhite, kCodeFontSize, kCodeFont);
  Send(view, SCI_STYLECLEARALL, 0, 0);
  Send(view, SCI_SETLEXER, SCLEX_VB, 0);
  Send(view, SCI_SETSTYLEBITS, 5, 0);
  // With syntax colouring off every lexical style keeps the plain look that
  // SCI_STYLECLEARALL gave it.
  if (IniSettings.syntax) ConfigureSyntaxColoring(view, searchWords);
  Send(view, SCI_SETWRAPMODE, IniSettings.wrap ? SC_WRAP_WORD : SC_WRAP_NONE, 0);
  Send(view, SCI_SETZOOM, IniSettings.zoom, 0);
  Send(view, SCI_SETPROPERTY, (WPARAM) "styling.within.preprocessor", (LPARAM) "1");
  Send(view, SCI_SETMARGINTYPEN, 0, SC_MARGIN_NUMBER);
  Send(view, SCI_SETMARGINWIDTHN, 0, 25);
  Send(view, SCI_SETSELFORE, 1, RGB(255, 255, 255));
  Send(view, SCI_SETSELBACK, 1, RGB(225, 0, 0));
  Send(view, SCI_SETCARETLINEBACK, RGB(248, 252, 216), 0);
  Send(view, SCI_SETCARETLINEVISIBLE, 1, 0);
  Send(view, SCI_SETINDENTATIONGUIDES, 1, 0);
  ConfigureMatchIndicators(view);
}
