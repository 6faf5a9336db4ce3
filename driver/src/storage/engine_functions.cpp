#include "storage/engine_functions.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "common/access_dates.h"
#include "common/access_numbers.h"
#include "storage/access_like.h"
#include "common/codepage.h"
#include "jet/jet_sort_order.h"

namespace {

struct LikeAux {
  LikePattern pattern;
  std::string scratch;  // reused for tx_likecat's concatenation
};

void FreeLikeAux(void *p) { delete static_cast<LikeAux *>(p); }

// The compiled pattern of argument 0: the one SQLite kept from an earlier
// row, or a new one held in fresh, which the caller hands to SQLite with
// KeepPattern once done with it (freed with fresh if the caller throws
// first). nullptr after reporting a bad pattern.
LikeAux *GetPattern(sqlite3_context *ctx, sqlite3_value *pattern, std::unique_ptr<LikeAux> &fresh) {
  if (auto *kept = static_cast<LikeAux *>(sqlite3_get_auxdata(ctx, 0))) return kept;
  fresh.reset(new LikeAux);
  std::string error;
  if (!CompileLikePattern(sqlite3_value_text(pattern), (size_t)sqlite3_value_bytes(pattern),
                          fresh->pattern, error)) {
    std::string message = "[42000] " + error;
    sqlite3_result_error(ctx, message.c_str(), -1);
    return nullptr;
  }
  return fresh.get();
}

// SQLite owns a fresh pattern from here and may free it at once when the
// argument is not constant.
void KeepPattern(sqlite3_context *ctx, std::unique_ptr<LikeAux> &fresh) {
  if (fresh) sqlite3_set_auxdata(ctx, 0, fresh.release(), FreeLikeAux);
}

void LikeFunc(sqlite3_context *ctx, int, sqlite3_value **argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
    return;
  std::unique_ptr<LikeAux> fresh;
  LikeAux *aux = GetPattern(ctx, argv[0], fresh);
  if (!aux) return;
  char buffer[40];
  const unsigned char *text;
  int length;
  ValueAsText(argv[1], buffer, &text, &length);
  sqlite3_result_int(ctx, MatchLike(aux->pattern, text, (size_t)length));
  KeepPattern(ctx, fresh);
}

void LikeCatFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  bool allNull = true;
  for (int i = 1; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) != SQLITE_NULL) allNull = false;
  if (allNull) return;
  std::unique_ptr<LikeAux> fresh;
  LikeAux *aux = GetPattern(ctx, argv[0], fresh);
  if (!aux) return;
  std::string &s = aux->scratch;
  s.clear();
  char buffer[40];
  for (int i = 1; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
    const unsigned char *text;
    int length;
    ValueAsText(argv[i], buffer, &text, &length);
    s.append((const char *)text, (size_t)length);
  }
  sqlite3_result_int(ctx, MatchLike(aux->pattern, (const unsigned char *)s.c_str(), s.size()));
  KeepPattern(ctx, fresh);
}

void CatFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
  std::string s;
  bool allNull = true;
  char buffer[40];
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
    allNull = false;
    const unsigned char *text;
    int length;
    ValueAsText(argv[i], buffer, &text, &length);
    s.append((const char *)text, (size_t)length);
  }
  if (allNull) return;
  sqlite3_result_text(ctx, s.data(), (int)s.size(), SQLITE_TRANSIENT);
}

void Fail(sqlite3_context *ctx, const char *state, const std::string &message) {
  std::string text = std::string("[") + state + "] " + message;
  sqlite3_result_error(ctx, text.c_str(), -1);
}

void FailOverflow(sqlite3_context *ctx) {
  Fail(ctx, "22003", "Overflow: a value does not fit its field");
}

// v as Currency ten-thousandths in *out: an INTEGER as ten-thousandths
// already when integerIsScaled, else as whole units; a REAL in units
// (rounded half to even, as the processor rounds by default); a TEXT read
// exactly. Otherwise fails ctx (22018, or 22003 beyond the type) and
// returns false. v is not NULL.
bool CurrencyOf(sqlite3_context *ctx, sqlite3_value *v, bool integerIsScaled, long long &out) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
      long long n = sqlite3_value_int64(v);
      if (integerIsScaled) {
        out = n;
        return true;
      }
      if (__builtin_mul_overflow(n, kCurrencyScale, &out)) break;
      return true;
    }
    case SQLITE_FLOAT: {
      long double r = nearbyintl((long double)sqlite3_value_double(v) * kCurrencyScale);
      if (!(r >= -9223372036854775808.0L && r <= 9223372036854775807.0L)) break;
      out = (long long)r;
      return true;
    }
    case SQLITE_TEXT: {
      const char *t = (const char *)sqlite3_value_text(v);
      size_t n = (size_t)sqlite3_value_bytes(v);
      CurrencyParse read = ParseCurrency(t, n, out);
      if (read == CurrencyParse::Ok) return true;
      if (read == CurrencyParse::OutOfRange) break;
      Fail(ctx, "22018", "Data type mismatch: '" + std::string(t, n) + "' is not a number");
      return false;
    }
    default:
      Fail(ctx, "22018", "Data type mismatch in criteria expression");
      return false;
  }
  FailOverflow(ctx);
  return false;
}

void NumFunc(sqlite3_context *ctx, int, sqlite3_value **argv) {
  int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) return;
  const char kind = (char)sqlite3_value_text(argv[1])[0];
  if (kind == 'M') {
    long long scaled;
    if (CurrencyOf(ctx, argv[0], false, scaled)) sqlite3_result_int64(ctx, scaled);
    return;
  }
  double d;
  if (type == SQLITE_INTEGER) {
    d = (double)sqlite3_value_int64(argv[0]);
  } else if (type == SQLITE_FLOAT) {
    d = sqlite3_value_double(argv[0]);
  } else {
    const unsigned char *t = sqlite3_value_text(argv[0]);
    int n = sqlite3_value_bytes(argv[0]);
    if (!ParseAccessNumber((const char *)t, (size_t)n, d)) {
      Fail(ctx, "22018",
           "Data type mismatch: '" + std::string((const char *)t, (size_t)n) + "' is not a number");
      return;
    }
  }
  switch (kind) {
    case 'Y':
      sqlite3_result_int(ctx, d != 0);
      return;
    case 'S':
    case 'D': {
      // Beyond a Single the value is refused, as Access does, not stored as
      // a number the field cannot hold.
      const double limit = kind == 'S' ? FLT_MAX : DBL_MAX;
      if (!(std::fabs(d) <= limit)) {
        FailOverflow(ctx);
        return;
      }
      sqlite3_result_double(ctx, d);
      return;
    }
    default: {
      double r = std::nearbyint(d);  // Access rounds half to even
      double lo = kind == 'B' ? 0 : kind == 'I' ? -32768 : -2147483648.0;
      double hi = kind == 'B' ? 255 : kind == 'I' ? 32767 : 2147483647.0;
      if (r < lo || r > hi) {
        FailOverflow(ctx);
        return;
      }
      sqlite3_result_int64(ctx, (sqlite3_int64)r);
    }
  }
}

// A Currency field's stored value as ten-thousandths (see the header).
void MoneyFunc(sqlite3_context *ctx, int, sqlite3_value **argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  long long scaled;
  if (CurrencyOf(ctx, argv[0], true, scaled)) sqlite3_result_int64(ctx, scaled);
}

// Currency ten-thousandths as a plain number of units: an INTEGER when
// whole, else the nearest REAL.
void MoneyNumFunc(sqlite3_context *ctx, int, sqlite3_value **argv) {
  if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER) {
    sqlite3_result_value(ctx, argv[0]);
    return;
  }
  long long scaled = sqlite3_value_int64(argv[0]);
  if (scaled % kCurrencyScale == 0)
    sqlite3_result_int64(ctx, scaled / kCurrencyScale);
  else
    sqlite3_result_double(ctx, (double)((long double)scaled / kCurrencyScale));
}

void MoneyTextFunc(sqlite3_context *ctx, int, sqlite3_value **argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  std::string text = FormatCurrency(sqlite3_value_int64(argv[0]), false);
  sqlite3_result_text(ctx, text.data(), (int)text.size(), SQLITE_TRANSIENT);
}

void FailCurrencyOverflow(sqlite3_context *ctx) {
  Fail(ctx, "22003", "Overflow: a Currency value beyond 922 337 203 685 477.5807");
}

// Currency arithmetic done in SQLite's integers: a REAL there is one that
// overflowed them.
void MoneyCheckFunc(sqlite3_context *ctx, int, sqlite3_value **argv) {
  int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_FLOAT)
    FailCurrencyOverflow(ctx);
  else if (type != SQLITE_NULL)
    sqlite3_result_value(ctx, argv[0]);
}

// a * b of Currency ten-thousandths, rounded half to even to a
// ten-thousandth.
void MoneyMulFunc(sqlite3_context *ctx, int, sqlite3_value **argv) {
  int ta = sqlite3_value_type(argv[0]), tb = sqlite3_value_type(argv[1]);
  if (ta == SQLITE_NULL || tb == SQLITE_NULL) return;
  if (ta != SQLITE_INTEGER || tb != SQLITE_INTEGER) {
    FailCurrencyOverflow(ctx);
    return;
  }
  __int128 p = (__int128)sqlite3_value_int64(argv[0]) * sqlite3_value_int64(argv[1]);
  __int128 q = p / kCurrencyScale, rest = p % kCurrencyScale;
  if (rest < 0) rest = -rest;
  if (2 * rest > kCurrencyScale || (2 * rest == kCurrencyScale && (q & 1))) q += p < 0 ? -1 : 1;
  if (q < INT64_MIN || q > INT64_MAX) {
    FailCurrencyOverflow(ctx);
    return;
  }
  sqlite3_result_int64(ctx, (long long)q);
}

// Compares Currency ten-thousandths with a number of units exactly (a
// REAL as closely as a long double holds it times 10 000): -1, 0 or 1.
void MoneyCompareFunc(sqlite3_context *ctx, int, sqlite3_value **argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
    return;
  long long a;
  if (!CurrencyOf(ctx, argv[0], true, a)) return;
  int order;
  if (sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
    __int128 b = (__int128)sqlite3_value_int64(argv[1]) * kCurrencyScale;
    order = a < b ? -1 : a > b;
  } else {
    long double b = (long double)sqlite3_value_double(argv[1]) * kCurrencyScale;
    order = a < b ? -1 : a > b;
  }
  sqlite3_result_int(ctx, order);
}

// A value as a number for arithmetic: numbers as they are, a text that
// reads as a number (whole numbers exactly), anything else refused.
void NumberFunc(sqlite3_context *ctx, int, sqlite3_value **argv) {
  int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) return;
  if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
    sqlite3_result_value(ctx, argv[0]);
    return;
  }
  const unsigned char *t = sqlite3_value_text(argv[0]);
  int n = sqlite3_value_bytes(argv[0]);
  double d;
  if (type == SQLITE_BLOB || !ParseAccessNumber((const char *)t, (size_t)n, d)) {
    Fail(ctx, "22018", "Data type mismatch in criteria expression");
    return;
  }
  std::string text((const char *)t, (size_t)n);
  char *end;
  errno = 0;
  long long whole = strtoll(text.c_str(), &end, 10);
  while (*end == ' ' || *end == '\t') ++end;
  if (errno == 0 && *end == 0)
    sqlite3_result_int64(ctx, whole);
  else
    sqlite3_result_double(ctx, d);
}

// A date's serial number (days since 1899-12-30, time as the fraction).
void SerialFunc(sqlite3_context *ctx, int, sqlite3_value **argv) {
  int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) return;
  if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
    sqlite3_result_value(ctx, argv[0]);
    return;
  }
  std::string text((const char *)sqlite3_value_text(argv[0]), (size_t)sqlite3_value_bytes(argv[0]));
  double serial;
  if (!SerialFromDate(text, serial)) {
    Fail(ctx, "22018", "Data type mismatch in criteria expression");
    return;
  }
  sqlite3_result_double(ctx, serial);
}

// Access's '/': always in floating point, and x / 0 is an error.
void DivideFunc(sqlite3_context *ctx, int, sqlite3_value **argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
    return;
  double divisor = sqlite3_value_double(argv[1]);
  if (divisor == 0) {
    Fail(ctx, "22012", "Division by zero");
    return;
  }
  sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) / divisor);
}

void DateFunc(sqlite3_context *ctx, int, sqlite3_value **argv) {
  int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) return;
  std::string canonical;
  if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
    if (!DateFromSerial(sqlite3_value_double(argv[0]), canonical)) {
      Fail(ctx, "22008", "Date out of range");
      return;
    }
  } else {
    std::string text((const char *)sqlite3_value_text(argv[0]),
                     (size_t)sqlite3_value_bytes(argv[0]));
    if (!ParseAccessDate(text, canonical)) {
      Fail(ctx, "22018", "Data type mismatch: '" + text + "' is not a date");
      return;
    }
  }
  sqlite3_result_text(ctx, canonical.data(), (int)canonical.size(), SQLITE_TRANSIENT);
}

void TextFunc(sqlite3_context *ctx, int, sqlite3_value **argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  char buffer[40];
  const unsigned char *text;
  int length;
  ValueAsText(argv[0], buffer, &text, &length);
  sqlite3_result_text(ctx, (const char *)text, length, SQLITE_TRANSIENT);
}

// Runs the function F for SQLite, which is C: an exception must not unwind
// through it. A failed allocation is SQLite's out-of-memory error, anything
// else an error of the statement.
template <void (*F)(sqlite3_context *, int, sqlite3_value **)>
void Guarded(sqlite3_context *ctx, int argc, sqlite3_value **argv) noexcept {
  try {
    F(ctx, argc, argv);
  } catch (const std::bad_alloc &) {
    sqlite3_result_error_nomem(ctx);
  } catch (const std::exception &e) {
    sqlite3_result_error(ctx, e.what(), -1);
  } catch (...) {
    sqlite3_result_error(ctx, "[HY000] General error in a function of the driver", -1);
  }
}

int GeneralCollation(void *, int na, const void *a, int nb, const void *b) {
  return CompareGeneral((const unsigned char *)a, (size_t)na, (const unsigned char *)b, (size_t)nb);
}

}  // namespace

void ValueAsText(sqlite3_value *value, char *buffer, const unsigned char **text, int *length) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      *length = snprintf(buffer, 40, "%lld", (long long)sqlite3_value_int64(value));
      *text = (const unsigned char *)buffer;
      return;
    case SQLITE_FLOAT:
      *length = snprintf(buffer, 40, "%.15g", sqlite3_value_double(value));
      *text = (const unsigned char *)buffer;
      return;
    case SQLITE_NULL:
      buffer[0] = 0;
      *text = (const unsigned char *)buffer;
      *length = 0;
      return;
    default:
      *text = sqlite3_value_text(value);
      *length = sqlite3_value_bytes(value);
      if (!*text) {
        buffer[0] = 0;
        *text = (const unsigned char *)buffer;
        *length = 0;
      }
  }
}

int RegisterAccessFunctions(sqlite3 *db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  static const struct {
    const char *name;
    int arguments;  // -1: any number
    void (*function)(sqlite3_context *, int, sqlite3_value **);
  } kFunctions[] = {
      {"tx_like", 2, Guarded<LikeFunc>},
      {"tx_likecat", -1, Guarded<LikeCatFunc>},
      {"tx_cat", -1, Guarded<CatFunc>},
      {"tx_num", 2, Guarded<NumFunc>},
      {"tx_date", 1, Guarded<DateFunc>},
      {"tx_text", 1, Guarded<TextFunc>},
      {"tx_number", 1, Guarded<NumberFunc>},
      {"tx_serial", 1, Guarded<SerialFunc>},
      {"tx_div", 2, Guarded<DivideFunc>},
      {"tx_money", 1, Guarded<MoneyFunc>},
      {"tx_moneynum", 1, Guarded<MoneyNumFunc>},
      {"tx_moneytext", 1, Guarded<MoneyTextFunc>},
      {"tx_moneycheck", 1, Guarded<MoneyCheckFunc>},
      {"tx_moneymul", 2, Guarded<MoneyMulFunc>},
      {"tx_moneycmp", 2, Guarded<MoneyCompareFunc>},
  };
  int rc = SQLITE_OK;
  for (const auto &f : kFunctions)
    if (rc == SQLITE_OK)
      rc = sqlite3_create_function(db, f.name, f.arguments, flags, nullptr, f.function, nullptr,
                                   nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_collation(db, "TXGENERAL", SQLITE_UTF8, nullptr, GeneralCollation);
  return rc;
}
