// Numbers as Access reads them from text, and its Currency: a 64-bit
// integer of ten-thousandths, from -922 337 203 685 477.5808 to
// 922 337 203 685 477.5807.
#ifndef TALLIX_DRIVER_SRC_COMMON_ACCESS_NUMBERS_H
#define TALLIX_DRIVER_SRC_COMMON_ACCESS_NUMBERS_H
#include <cstddef>
#include <string>

// Reads text[0..length) as a decimal number: blanks around it, an optional
// sign, digits with an optional fraction, an optional exponent ("1.5E3").
// Returns false for anything else, hexadecimal, infinity and NaN included
// (which strtod would take), and for a number beyond a double.
bool ParseAccessNumber(const char *text, size_t length, double &out);

constexpr long long kCurrencyScale = 10000;  // ten-thousandths in a unit
constexpr int kCurrencyDecimals = 4;

enum class CurrencyParse { Ok, NotANumber, OutOfRange };

// Reads text[0..length) in ParseAccessNumber's forms as a Currency value,
// exactly: *scaled gets it in ten-thousandths, further decimals rounded
// half to even as Access rounds (*rounded, when given, tells whether a
// digit other than 0 was rounded away). OutOfRange when it does not fit.
CurrencyParse ParseCurrency(const char *text, size_t length, long long &scaled,
                            bool *rounded = nullptr);

// A Currency value (ten-thousandths) as decimal text: with all four
// decimals ("12.5000", as values are read out), or without trailing zeros
// and a point ("12.5", "12", as Access turns one into text).
std::string FormatCurrency(long long scaled, bool fourDecimals);

#endif
