// Windows-1252 ("ANSI") helpers. Text is kept as the bytes the program sends;
// these tables fold letter case and convert between it and Unicode.
#ifndef TALLIX_DRIVER_SRC_COMMON_CODEPAGE_H
#define TALLIX_DRIVER_SRC_COMMON_CODEPAGE_H
#include <cstddef>
#include <string>

// kFoldCp1252[b] is the lower-case form of byte b in Windows-1252; every
// other byte maps to itself.
extern const unsigned char kFoldCp1252[256];

// Compares two byte strings without case (Windows-1252 letters); returns
// <0, 0 or >0 like memcmp, a shorter prefix ordering first.
int CompareNoCase(const unsigned char *a, size_t na, const unsigned char *b, size_t nb);

// The Unicode code point of a Windows-1252 byte; the five unassigned bytes
// keep their Latin-1 meaning, as Windows maps them.
unsigned Cp1252ToCodePoint(unsigned char byte);

// The Windows-1252 byte of a Unicode code point; false (byte '?') when the
// code page has no place for it.
bool CodePointToCp1252(unsigned codePoint, char &byte);

// Converts Windows-1252 bytes to UTF-8 (the five unassigned bytes keep
// their Latin-1 meaning, as Windows maps them).
std::string Cp1252ToUtf8(const std::string &text);

// Appends a character of the Basic Multilingual Plane as UTF-8.
void AppendUtf8(std::string &out, unsigned codePoint);

// Converts UTF-8 text to Windows-1252 bytes. Characters the code page lacks
// and malformed sequences become '?'.
std::string Utf8ToCp1252(const char *text, size_t length);

#endif
