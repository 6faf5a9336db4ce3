/*
 * Converts between Access date literals, the canonical "YYYY-MM-DD HH:MM:SS" text and Access
 * serial numbers. ParseAccessDate checks a literal and rebuilds it in canonical form;
 * SerialFromDate reuses that parse, and DateFromSerial goes the other way. Both serial conversions
 * count days from 1970-01-01 through DaysFromCivil and CivilFromDays, and apply the 1899-12-30
 * epoch as an offset.
 */
#include "common/access_dates.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads an unsigned number of at most maxDigits digits.
bool ReadNumber(const char *&p, int maxDigits, int &value, int &digits) {
  value = 0;
  digits = 0;
  while (isdigit((unsigned char)*p) && digits < maxDigits) {
    value = value * 10 + (*p - '0');
    ++p;
    ++digits;
  }
  // Fails when no digit was read or when a digit follows past the limit, so "12345" is refused
  // rather than split into 1234 and 5.
  return digits > 0 && !isdigit((unsigned char)*p);
}

void SkipBlanks(const char *&p) {
  while (*p == ' ' || *p == '\t') ++p;
}

// Days from 1970-01-01 (civil calendar).
long long DaysFromCivil(int y, int m, int d) {
  // Years start in March here, so the leap day falls last and January and February count towards
  // the year before.
  y -= m <= 2;
  long long era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = (unsigned)(y - era * 400);
  unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + (long long)doe - 719468;
}

void CivilFromDays(long long z, int &y, int &m, int &d) {
  z += 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = (unsigned)(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long yy = (long long)yoe + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  d = (int)(doy - (153 * mp + 2) / 5 + 1);
  m = (int)(mp < 10 ? mp + 3 : mp - 9);
  y = (int)(yy + (m <= 2));
}

}  // namespace

bool ParseAccessDate(const std::string &text, std::string &canonical) {
  const char *p = text.c_str();
  SkipBlanks(p);
  // The defaults give a time alone the day 1899-12-30 and a date alone midnight.
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
  bool haveDate = false, haveTime = false;
  const char *save = p;
  int a, b, c, da, db, dc;
  // Four leading digits mean y-m-d and fewer mean m/d/y; when no separator follows, p goes back
  // and the text is read as a time alone, e.g. "14:03".
  if (ReadNumber(p, 4, a, da) && (*p == '/' || *p == '-')) {
    char sep = *p++;
    if (!ReadNumber(p, 2, b, db) || *p != sep) return false;
    ++p;
    if (!ReadNumber(p, 4, c, dc)) return false;
    if (da == 4) {  // y-m-d
      year = a;
      month = b;
      day = c;
      if (dc > 2) return false;
    } else {  // m/d/y
      month = a;
      day = b;
      year = c;
      if (da > 2 || (dc != 2 && dc != 4 && dc != 1)) return false;
      // E.g. 5/17/08 gives 2008 and 5/17/45 gives 1945; a four-digit year is kept as written.
      if (dc <= 2) year += year < 30 ? 2000 : 1900;
    }
    // Checked after the form is chosen, so both forms share the range and real-day test; February
    // 29 passes only in leap years.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
      return false;
    haveDate = true;
    SkipBlanks(p);
  } else {
    p = save;
  }
  if (*p) {
    if (!ReadNumber(p, 2, hour, da) || *p != ':') return false;
    ++p;
    if (!ReadNumber(p, 2, minute, db)) return false;
    if (*p == ':') {
      ++p;
      if (!ReadNumber(p, 2, second, dc)) return false;
    }
    SkipBlanks(p);
    if (strncasecmp(p, "AM", 2) == 0 || strncasecmp(p, "PM", 2) == 0) {
      bool pm = toupper((unsigned char)*p) == 'P';
      // hour % 12 then maps 12 AM to 0, 12 PM to 12 and 7 PM to 19.
      if (hour < 1 || hour > 12) return false;
      hour = hour % 12 + (pm ? 12 : 0);
      p += 2;
      SkipBlanks(p);
    }
    if (hour > 23 || minute > 59 || second > 59) return false;
    haveTime = true;
  }
  if (*p || (!haveDate && !haveTime)) return false;
  char buffer[32];
  snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
           second);
  canonical = buffer;
  return true;
}

bool DateFromSerial(double serial, std::string &canonical) {
  // Years 100 to 9999 lie within some 3 million days of 1899-12-30; a
  // number far beyond (a damaged file's) must not reach the conversion to
  // a whole number of days, which it would overflow.
  if (!std::isfinite(serial) || std::fabs(serial) > 1.0e7) return false;
  // Access counts the fraction as the time of day on either side of zero.
  double whole = std::trunc(serial);
  // The fraction's magnitude is the time on both sides of zero: -1.25 gives day -1 at 06:00, i.e.
  // 1899-12-29 06:00:00.
  long long seconds = std::llround(std::fabs(serial - whole) * 86400.0);
  long long days = (long long)whole;
  // A fraction that rounds to a full day carries one day away from zero.
  if (seconds >= 86400) {
    seconds -= 86400;
    days += serial < 0 ? -1 : 1;
  }
  int y, m, d;
  CivilFromDays(days + DaysFromCivil(1899, 12, 30), y, m, d);
  // Years outside 100 to 9999 fail, as ParseAccessDate would refuse them.
  if (y < 100 || y > 9999) return false;
  // By hand: this runs for every date of every row a statement reads.
  char text[19];
  auto put = [&text](int at, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value /= 10) text[at + i] = (char)('0' + value % 10);
  };
  put(0, y, 4);
  text[4] = '-';
  put(5, m, 2);
  text[7] = '-';
  put(8, d, 2);
  text[10] = ' ';
  put(11, (int)(seconds / 3600), 2);
  text[13] = ':';
  put(14, (int)(seconds / 60 % 60), 2);
  text[16] = ':';
  put(17, (int)(seconds % 60), 2);
  // Exactly 19 characters, so no terminator is needed.
  canonical.assign(text, sizeof text);
  return true;
}

bool SerialFromDate(const std::string &text, double &serial) {
  std::string canonical;
  if (!ParseAccessDate(text, canonical)) return false;
  int y, m, d, h, mi, se;
  if (sscanf(canonical.c_str(), "%d-%d-%d %d:%d:%d", &y, &m, &d, &h, &mi, &se) != 6) return false;
  long long days = DaysFromCivil(y, m, d) - DaysFromCivil(1899, 12, 30);
  double time = (h * 3600 + mi * 60 + se) / 86400.0;
  // Inverse of DateFromSerial: 1899-12-29 06:00:00 gives days -1 and time 0.25, so -1.25.
  serial = days < 0 ? (double)days - time : (double)days + time;
  return true;
}
