// Numbers as Access reads them from text.
#ifndef TALLIX_DRIVER_SRC_COMMON_ACCESS_NUMBERS_H
#define TALLIX_DRIVER_SRC_COMMON_ACCESS_NUMBERS_H
#include <cstddef>

// Reads text[0..length) as a decimal number: blanks around it, an optional
// sign, digits with an optional fraction, an optional exponent ("1.5E3").
// Returns false for anything else, hexadecimal, infinity and NaN included
// (which strtod would take), and for a number beyond a double.
bool ParseAccessNumber(const char *text, size_t length, double &out);

#endif
