// The program's look for a code view (a "Scintilla" window of the editing
// component): fixed-pitch font, the BASIC lexer with the dialect's keyword
// lists and the search words, a colour and weight per lexical style, line
// numbers, selection and caret-line colours, indentation guides, word wrap
// and zoom.
#ifndef TALLIX_CODEVIEW_CODE_VIEW_H
#define TALLIX_CODEVIEW_CODE_VIEW_H

#include <windows.h>

#include <string>
#include <vector>

#include "toolkit/helpers.h"  // TextSpan

// Puts view into the program's look from syntax, wrap, hilite and zoom of
// IniSettings, with searchWords (lower case, each followed by one blank) as
// the search words' keyword list, sending the whole configuration again
// each time (no state is kept). The zoom is always IniSettings.zoom, undoing
// any zoom step made since. A null view changes nothing.
void ConfigureCodeView(HWND view, const std::string &searchWords);

// The indicators that mark where the search matched (MarkSearchMatches):
// the program's colour behind the text, and black text.
const int kMatchBackIndicator = 8;  // INDICATOR_CONTAINER, the first the lexer leaves free
const int kMatchTextIndicator = 9;

// Marks spans of view's text with both match indicators, after taking away
// every mark it had. The marks show only with syntax colouring and search
// word highlighting on (the switches of the search words' style); with
// either off the view is left without marks. Spans past the text's end are
// cut to it.
void MarkSearchMatches(HWND view, const std::vector<TextSpan> &spans);

// Sets style's colours (Win32 colour values); its size only when size is 1
// or more, its font only when font is not empty.
void SetSciStyle(HWND view, int style, COLORREF fore, COLORREF back, int size,
                 const std::string &font);

#endif
