// Small text, number and file helpers shared by every subsystem.
#ifndef TALLIX_TOOLKIT_HELPERS_H
#define TALLIX_TOOLKIT_HELPERS_H

#include <cstddef>
#include <string>

// Number as text in the "% .15G" format: a blank before a non-negative
// number, up to 15 significant digits ("5" -> " 5", -1 -> "-1"). Every number
// that goes into a message, status text, statement or list cell passes
// through here, so such texts carry the leading blank.
std::string FormatNumber(double value);

// True for the characters that trimming removes: blank, tab, LF, VT, FF, CR.
bool IsTrimmedChar(char c);

// The text without blanks, tabs, LF, VT, FF and CR at either end.
std::string TrimText(const std::string &text);

// The decimal number at the start of the text after leading blanks, read as
// far as it goes and cut toward zero; 0 when there is none. Values beyond the
// range of long are clamped to it.
long NumberFromText(const std::string &text);

// Writes line and a line break to standard output, at once: the program's
// one trace channel (nothing reads it; a GUI process usually has no visible
// standard output).
void TraceLine(const std::string &line);

// True when the file exists. A path with "*" or "?" exists when any file
// matches it; any other path when its attributes can be read.
bool FileExists(const std::string &path);

// A run of characters in a text: where it starts and how many it holds.
struct TextSpan {
  size_t start;
  size_t length;
};

#endif
