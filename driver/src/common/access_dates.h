// Dates as the Access engine reads them in literals (#5/17/08 14:03:09#)
// and as the driver stores and returns them ("2008-05-17 14:03:09").
#ifndef TALLIX_DRIVER_SRC_COMMON_ACCESS_DATES_H
#define TALLIX_DRIVER_SRC_COMMON_ACCESS_DATES_H
#include <string>

// Reads a date, a time or both: m/d/yy, m/d/yyyy, yyyy-mm-dd (also with '/'
// or '-' as separators), then optionally h:mm[:ss] [AM|PM]. A time alone
// gives the day 1899-12-30, as in Access. Two-digit years 00-29 are
// 2000-2029, 30-99 are 1930-1999. Returns false for anything else or for a
// day that does not exist.
bool ParseAccessDate(const std::string &text, std::string &canonical);

// The date of an Access date serial number (days since 1899-12-30,
// fraction = time of day). Returns false outside years 100 to 9999.
bool DateFromSerial(double serial, std::string &canonical);

// The serial number of a date as ParseAccessDate reads it (the inverse of
// DateFromSerial: before 1899-12-30 the time of day counts away from zero).
// Returns false when text is no date.
bool SerialFromDate(const std::string &text, double &serial);

#endif
