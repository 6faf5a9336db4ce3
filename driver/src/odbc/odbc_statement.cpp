// ODBC entry points for statements: execution, result description,
// fetching and SQLGetData conversions.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/access_dates.h"
#include "common/access_numbers.h"
#include "common/codepage.h"
#include "odbc/entry_guard.h"

SQLSMALLINT SqlTypeOf(AccessType t, bool odbc3) {
  const SQLSMALLINT type = (SQLSMALLINT)FactsOf(t).sqlType;
  return type == SQL_TYPE_TIMESTAMP && !odbc3 ? SQL_TIMESTAMP : type;
}

SQLSMALLINT VerboseTypeOf(AccessType t) {
  const SQLSMALLINT type = (SQLSMALLINT)FactsOf(t).sqlType;
  return type == SQL_TYPE_TIMESTAMP ? SQL_DATETIME : type;
}

SQLULEN ColumnSizeOf(const ResultColumn &c) {
  const TypeFacts &f = FactsOf(c.type);
  return f.sizedByField ? (SQLULEN)c.size : (SQLULEN)f.columnSize;
}

SQLLEN TransferLengthOf(const ResultColumn &c) {
  const TypeFacts &f = FactsOf(c.type);
  return f.transferLength == kNone ? (SQLLEN)ColumnSizeOf(c) : (SQLLEN)f.transferLength;
}

SQLLEN DisplaySizeOf(const ResultColumn &c) {
  const TypeFacts &f = FactsOf(c.type);
  return f.sizedByField ? (SQLLEN)c.size : (SQLLEN)f.displaySize;
}

const char *TypeNameOf(AccessType t) { return FactsOf(t).typeName; }

namespace {

// The columns a statement describes: those of its executed SELECT, else
// those its prepared statement will return (none for other statements).
const std::vector<ResultColumn> &ResultColumnsOf(StmtHandle *s) {
  static const std::vector<ResultColumn> kNone;
  if (s->exec.isQuery) return s->exec.columns;
  return s->prepared ? s->preparedColumns : kNone;
}

// Whether the application asked for ODBC 3 behaviour.
bool Odbc3(StmtHandle *s) { return s->dbc->env->odbcVersion >= (SQLINTEGER)SQL_OV_ODBC3; }

// Forgets how far SQLGetData got; done whenever the row changes.
void ResetGetData(StmtHandle *s) {
  s->getDataColumn = 0;
  s->getDataOffset = 0;
  s->getDataDone = false;
}

// Decimal digits of v at the end of a buffer that ends at end; returns the
// first character. Faster than printf on the listing's hot path.
char *FormatInteger(long long v, char *end) {
  unsigned long long u = v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v;
  char *p = end;
  do {
    *--p = (char)('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) *--p = '-';
  return p;
}

// Text of column col (1-based, of storage class storage, not NULL) of the
// current row as the driver returns it for SQL_C_CHAR. The bytes stay valid
// until the cursor moves or the next call; s->number or s->scratch may hold
// them.
void ColumnText(StmtHandle *s, int col, int storage, const char **text, size_t *length) {
  sqlite3_stmt *st = s->exec.stmt;
  int i = col - 1;
  const ResultColumn &c = s->exec.columns[(size_t)i];
  if (storage == SQLITE_INTEGER && (c.type != AccessType::Currency &&
                                    c.type != AccessType::Single && c.type != AccessType::YesNo)) {
    char *end = s->number + sizeof s->number;
    char *p = FormatInteger((long long)sqlite3_column_int64(st, i), end);
    *text = p;
    *length = (size_t)(end - p);
    return;
  }
  if (storage == SQLITE_INTEGER && c.type == AccessType::Currency) {  // ten-thousandths
    s->scratch = FormatCurrency((long long)sqlite3_column_int64(st, i), true);
    *text = s->scratch.data();
    *length = s->scratch.size();
    return;
  }
  if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
    double d = sqlite3_column_double(st, i);
    int n;
    switch (c.type) {
      case AccessType::Currency:
        n = snprintf(s->number, sizeof s->number, "%.4f", d);
        break;
      case AccessType::Single:
        n = snprintf(s->number, sizeof s->number, "%.7g", d);
        break;
      case AccessType::YesNo:
        n = snprintf(s->number, sizeof s->number, "%d", d != 0 ? 1 : 0);
        break;
      default:
        n = snprintf(s->number, sizeof s->number, "%.15g", d);
    }
    *text = s->number;
    *length = (size_t)n;
    return;
  }
  if (storage == SQLITE_BLOB) {
    // Binary data reads as hexadecimal text, as ODBC converts it.
    const unsigned char *p = (const unsigned char *)sqlite3_column_blob(st, i);
    int bytes = sqlite3_column_bytes(st, i);
    static const char kHex[] = "0123456789ABCDEF";
    s->scratch.resize((size_t)bytes * 2);
    for (int k = 0; k < bytes; ++k) {
      s->scratch[(size_t)k * 2] = kHex[p[k] >> 4];
      s->scratch[(size_t)k * 2 + 1] = kHex[p[k] & 15];
    }
    *text = s->scratch.data();
    *length = s->scratch.size();
    return;
  }
  *text = (const char *)sqlite3_column_text(st, i);
  *length = (size_t)sqlite3_column_bytes(st, i);
  if (!*text) *text = "";
}

// Hands out the next piece of a value of total characters read over
// repeated calls, s->getDataOffset of them out already: at most room
// characters, passed to write(first, count) when the application gave a
// buffer (none go out without one). The indicator gets the bytes that
// remained before this piece, unitSize to a character. Returns
// SQL_SUCCESS_WITH_INFO (01004) while characters remain; SQL_SUCCESS once
// the last went out, the value then done.
template <class Write>
SQLRETURN HandOutPiece(StmtHandle *s, size_t total, size_t room, bool hasBuffer, size_t unitSize,
                       SQLLEN *indicator, Write write) {
  const size_t remaining = total - s->getDataOffset;
  size_t n = remaining < room ? remaining : room;
  if (hasBuffer) {
    write(s->getDataOffset, n);
  } else {
    n = 0;
  }
  if (indicator) *indicator = (SQLLEN)(remaining * unitSize);
  s->getDataOffset += n;
  if (n < remaining) {
    AddDiag(s->diags, "01004", "String data, right truncated");
    return SQL_SUCCESS_WITH_INFO;
  }
  s->getDataDone = true;
  return SQL_SUCCESS;
}

// The next piece of text[0..total) as stored, into target of capacity
// bytes: SQL_C_CHAR when terminated (a zero byte ends every piece and takes
// a byte of the room; nothing at all is written when capacity is 0), else
// SQL_C_BINARY. Contract as HandOutPiece's, a byte to a character.
SQLRETURN GetCharOrBinaryPiece(StmtHandle *s, const char *text, size_t total, bool terminated,
                               SQLPOINTER target, SQLLEN capacity, SQLLEN *indicator) {
  const size_t room = capacity > 0 ? (size_t)capacity - (terminated ? 1 : 0) : 0;
  return HandOutPiece(s, total, room, target != nullptr, 1, indicator, [&](size_t from, size_t n) {
    memcpy(target, text + from, n);
    if (terminated && capacity > 0) ((char *)target)[n] = 0;
  });
}

// The next piece of the Windows-1252 text[0..total) as SQL_C_WCHAR, into
// target of capacity bytes: a UTF-16 unit for each byte, a zero unit ending
// every piece (an odd last byte of capacity stays unused; with room for no
// unit nothing is written). Contract as HandOutPiece's, two bytes to a
// character.
SQLRETURN GetWidePiece(StmtHandle *s, const char *text, size_t total, SQLPOINTER target,
                       SQLLEN capacity, SQLLEN *indicator) {
  static_assert(sizeof(SQLWCHAR) == 2, "SQL_C_WCHAR is UTF-16");
  const size_t unit = sizeof(SQLWCHAR);
  SQLWCHAR *out = (SQLWCHAR *)target;
  const size_t room = capacity >= (SQLLEN)unit ? (size_t)capacity / unit - 1 : 0;
  return HandOutPiece(s, total, room, out != nullptr, unit, indicator, [&](size_t from, size_t n) {
    for (size_t k = 0; k < n; ++k)
      out[k] = (SQLWCHAR)Cp1252ToCodePoint((unsigned char)text[from + k]);
    if (capacity >= (SQLLEN)unit) out[n] = 0;
  });
}

// 22018 for a value that reads as no number or date of the C type asked.
SQLRETURN FailCast(StmtHandle *s, const std::string &value) {
  return Fail(s->diags, "22018", "Invalid character value for cast specification: '" + value + "'");
}

// A value's text (as ColumnText gives it) as SQL_C_DATE or SQL_C_TYPE_DATE
// (cType), or else as SQL_C_TIMESTAMP or SQL_C_TYPE_TIMESTAMP, read as
// Access reads dates (ParseAccessDate). Writes the structure to target when
// there is one, its size to the indicator. Returns SQL_SUCCESS, or 22018
// writing nothing when the text is no date; SQL_SUCCESS_WITH_INFO (01S07)
// when a date is asked for a value with a time, which is left out. A date
// has no time, a time alone the day 1899-12-30; fractions of seconds are
// always 0.
SQLRETURN GetDateValue(StmtHandle *s, const std::string &value, SQLSMALLINT cType,
                       SQLPOINTER target, SQLLEN *indicator) {
  std::string canonical;
  if (!ParseAccessDate(value, canonical)) return FailCast(s, value);
  int y, mo, d, h, mi, se;
  sscanf(canonical.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &se);
  if (cType == SQL_C_DATE || cType == SQL_C_TYPE_DATE) {
    SQL_DATE_STRUCT ds = {(SQLSMALLINT)y, (SQLUSMALLINT)mo, (SQLUSMALLINT)d};
    if (target) memcpy(target, &ds, sizeof ds);
    if (indicator) *indicator = sizeof ds;
    if (h || mi || se) {
      AddDiag(s->diags, "01S07", "Fractional truncation: the time of day was left out");
      return SQL_SUCCESS_WITH_INFO;
    }
  } else {
    SQL_TIMESTAMP_STRUCT ts = {(SQLSMALLINT)y,
                               (SQLUSMALLINT)mo,
                               (SQLUSMALLINT)d,
                               (SQLUSMALLINT)h,
                               (SQLUSMALLINT)mi,
                               (SQLUSMALLINT)se,
                               0};
    if (target) memcpy(target, &ts, sizeof ts);
    if (indicator) *indicator = sizeof ts;
  }
  return SQL_SUCCESS;
}

// 22003 for a number beyond the C type asked.
SQLRETURN OutOfRange(StmtHandle *s) {
  return Fail(s->diags, "22003", "Numeric value out of range");
}

// Column col (1-based, of storage class storage, not NULL) of the current
// row as the number cType names, value being its text (as ColumnText
// gives it). Writes the number to target when there is one, its size to
// the indicator. Fractions are cut towards zero, with SQL_SUCCESS_WITH_INFO
// (01S07) for the whole-number types (SQL_C_BIT is 1 for anything but 0,
// Access's True being -1); a whole number the column stores converts
// exactly, not through a double, which holds only 53 bits. Returns
// SQL_SUCCESS; 22018 for text that is no number, 22003 for a number beyond
// the type (nothing written for either); HY003 for a cType that is no
// number, which clears s->getDataDone so the value can be asked for again
// in another type.
SQLRETURN GetNumberValue(StmtHandle *s, int col, int storage, const std::string &value,
                         SQLSMALLINT cType, SQLPOINTER target, SQLLEN *indicator) {
  char *end;
  double d = strtod(value.c_str(), &end);
  if (end == value.c_str() || *end) return FailCast(s, value);
  const AccessType type = s->exec.columns[(size_t)col - 1].type;
  // A Currency is an integer of ten-thousandths: whole when they make units.
  const long long stored =
      storage == SQLITE_INTEGER ? sqlite3_column_int64(s->exec.stmt, col - 1) : 0;
  const bool currency = type == AccessType::Currency;
  const bool whole = storage == SQLITE_INTEGER && type != AccessType::YesNo &&
                     (!currency || stored % kCurrencyScale == 0);
  const long long w = !whole ? 0 : currency ? stored / kCurrencyScale : stored;
  auto put = [&](auto v) {
    if (target) memcpy(target, &v, sizeof v);
    if (indicator) *indicator = sizeof v;
  };
  auto putWhole = [&](auto v) { put(whole ? (decltype(v))w : v); };
  // lo <= the value < end. A limit one past the largest value is a power of
  // two, which a double holds exactly where the largest 64-bit value is not.
  auto fits = [&](double lo, double end) {
    if (whole) return (double)w >= lo && (double)w < end;
    return std::trunc(d) >= lo && std::trunc(d) < end;
  };
  switch (cType) {
    case SQL_C_DOUBLE:
      put((SQLDOUBLE)d);
      break;
    case SQL_C_FLOAT:
      if (std::fabs(d) > FLT_MAX) return OutOfRange(s);
      put((SQLREAL)d);
      break;
    case SQL_C_SLONG:
    case SQL_C_LONG:
      if (!fits(-2147483648.0, 2147483648.0)) return OutOfRange(s);
      putWhole((SQLINTEGER)d);
      break;
    case SQL_C_ULONG:
      if (!fits(0, 4294967296.0)) return OutOfRange(s);
      putWhole((SQLUINTEGER)d);
      break;
    case SQL_C_SSHORT:
    case SQL_C_SHORT:
      if (!fits(-32768, 32768)) return OutOfRange(s);
      putWhole((SQLSMALLINT)d);
      break;
    case SQL_C_USHORT:
      if (!fits(0, 65536)) return OutOfRange(s);
      putWhole((SQLUSMALLINT)d);
      break;
    case SQL_C_SBIGINT:
      if (!whole && !fits(-9223372036854775808.0, 9223372036854775808.0)) return OutOfRange(s);
      putWhole((SQLBIGINT)d);
      break;
    case SQL_C_UBIGINT:
      if (whole ? w < 0 : !fits(0, 18446744073709551616.0)) return OutOfRange(s);
      putWhole((SQLUBIGINT)d);
      break;
    case SQL_C_UTINYINT:
      if (!fits(0, 256)) return OutOfRange(s);
      putWhole((SQLCHAR)d);
      break;
    case SQL_C_TINYINT:
    case SQL_C_STINYINT:
      if (!fits(-128, 128)) return OutOfRange(s);
      putWhole((SQLSCHAR)d);
      break;
    case SQL_C_BIT:
      put((unsigned char)(d != 0));
      break;
    default:
      s->getDataDone = false;
      return Fail(s->diags, "HY003", "Program type out of range: " + std::to_string(cType));
  }
  const bool wholeType = cType != SQL_C_DOUBLE && cType != SQL_C_FLOAT && cType != SQL_C_BIT;
  if (wholeType && !whole && std::trunc(d) != d) {
    AddDiag(s->diags, "01S07", "Fractional truncation: " + value + " was cut to a whole number");
    return SQL_SUCCESS_WITH_INFO;
  }
  return SQL_SUCCESS;
}

// Converts column col (1-based) of the current row into an application
// buffer, for SQLGetData and bound columns. Character, binary and wide
// values come in pieces over repeated calls on one column; another column
// or row starts over, and a value handed out whole answers SQL_NO_DATA
// until then. NULL goes to the indicator, which it requires (22002).
SQLRETURN GetColumnData(StmtHandle *s, int col, SQLSMALLINT cType, SQLPOINTER target,
                        SQLLEN capacity, SQLLEN *indicator) {
  if (s->getDataColumn != col) {
    s->getDataColumn = col;
    s->getDataOffset = 0;
    s->getDataDone = false;
  } else if (s->getDataDone) {
    return SQL_NO_DATA;
  }
  if (cType == SQL_C_DEFAULT)
    cType = (SQLSMALLINT)FactsOf(s->exec.columns[(size_t)col - 1].type).cType;
  sqlite3_stmt *st = s->exec.stmt;
  const int storage = sqlite3_column_type(st, col - 1);
  if (storage == SQLITE_NULL) {
    if (!indicator) return Fail(s->diags, "22002", "Indicator variable required but not supplied");
    *indicator = SQL_NULL_DATA;
    s->getDataDone = true;
    return SQL_SUCCESS;
  }
  const char *text = "";
  size_t total = 0;
  if (cType == SQL_C_BINARY && storage == SQLITE_BLOB) {
    text = (const char *)sqlite3_column_blob(st, col - 1);
    total = (size_t)sqlite3_column_bytes(st, col - 1);
  } else {
    ColumnText(s, col, storage, &text, &total);
  }
  switch (cType) {
    case SQL_C_CHAR:
    case SQL_C_BINARY:
      return GetCharOrBinaryPiece(s, text, total, cType == SQL_C_CHAR, target, capacity, indicator);
    case SQL_C_WCHAR:
      return GetWidePiece(s, text, total, target, capacity, indicator);
  }
  // A date or number goes out whole or not at all: either way, it is done.
  s->getDataDone = true;
  const std::string value(text, total);
  switch (cType) {
    case SQL_C_DATE:
    case SQL_C_TYPE_DATE:
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_TIMESTAMP:
      return GetDateValue(s, value, cType, target, indicator);
    default:
      return GetNumberValue(s, col, storage, value, cType, target, indicator);
  }
}

// Executes on a statement without an open cursor (24000 otherwise). A
// SELECT leaves its cursor open; an ODBC 3 searched change of no row gives
// SQL_NO_DATA.
SQLRETURN ExecuteText(StmtHandle *s, const std::string &sql) {
  if (s->cursorOpen)
    return Fail(s->diags, "24000", "Invalid cursor state: close the cursor before executing");
  s->rowCount = -1;
  s->fetched = 0;
  try {
    const auto &stmts = s->dbc->stmts;
    ReopenIfChanged(s->dbc->db,
                    std::any_of(stmts.begin(), stmts.end(),
                                [](const StmtHandle *other) { return other->cursorOpen; }));
    ExecuteSql(s->dbc->db, sql, s->exec);
  } catch (const DriverError &e) {
    s->exec = Execution();
    return Fail(s->diags, e);
  } catch (...) {  // no memory: no cursor is left half made
    if (s->exec.stmt) sqlite3_finalize(s->exec.stmt);
    s->exec = Execution();
    throw;
  }
  if (s->exec.isQuery) {
    s->cursorOpen = true;
    s->onRow = false;
    s->atEnd = !s->exec.pendingRow;
    ResetGetData(s);
    return SQL_SUCCESS;
  }
  s->rowCount = s->exec.rowCount;
  s->diags.rowCount = s->rowCount;
  // ODBC 3: a searched UPDATE or DELETE that touched no row.
  if (s->exec.searchedChange && s->rowCount == 0 && Odbc3(s)) return SQL_NO_DATA;
  return SQL_SUCCESS;
}

// Converts every bound column of the new row into its buffer.
SQLRETURN FillBound(StmtHandle *s) {
  SQLRETURN result = SQL_SUCCESS;
  for (size_t col = 1; col < s->bound.size() && col <= s->exec.columns.size(); ++col) {
    BoundColumn &b = s->bound[col];
    if (!b.target && !b.indicator) continue;
    ResetGetData(s);
    SQLRETURN rc = GetColumnData(s, (int)col, b.cType, b.target, b.length, b.indicator);
    if (rc == SQL_ERROR) return SQL_ERROR;
    if (rc == SQL_SUCCESS_WITH_INFO) result = rc;
  }
  ResetGetData(s);
  return result;
}

// Moves the cursor one row forward (24000 without a cursor; SQL_NO_DATA at
// the end or past SQL_ATTR_MAX_ROWS).
SQLRETURN Fetch(StmtHandle *s) {
  if (!s->cursorOpen) return Fail(s->diags, "24000", "Invalid cursor state: no open cursor");
  ResetGetData(s);
  if (s->rowsFetchedPtr) *s->rowsFetchedPtr = 0;
  bool row = false;
  if (s->exec.pendingRow) {
    s->exec.pendingRow = false;
    row = true;
  } else if (!s->atEnd) {
    int rc = sqlite3_step(s->exec.stmt);
    if (rc == SQLITE_ROW) {
      row = true;
    } else if (rc != SQLITE_DONE) {
      s->onRow = false;
      s->atEnd = true;
      try {
        ThrowSqliteError(s->dbc->db, rc);
      } catch (const DriverError &e) {
        return Fail(s->diags, e);
      }
    }
  }
  if (row && s->maxRows > 0 && (SQLULEN)s->fetched >= s->maxRows) row = false;
  s->onRow = row;
  if (!row) {
    s->atEnd = true;
    return SQL_NO_DATA;
  }
  ++s->fetched;
  if (s->rowsFetchedPtr) *s->rowsFetchedPtr = 1;
  if (s->rowStatusPtr) *s->rowStatusPtr = SQL_ROW_SUCCESS;
  if (s->bound.size() > 1) return FillBound(s);
  return SQL_SUCCESS;
}

// Statement attributes. Keyset-driven, static and forward-only cursors and
// read-only or value concurrency are taken as asked (a cursor's rows are
// fixed when it opens); dynamic and lock/rowver are changed with 01S02.
SQLRETURN SetStmtAttr(StmtHandle *s, SQLINTEGER attr, SQLPOINTER value) {
  SQLULEN v = (SQLULEN)value;
  switch (attr) {
    case SQL_ATTR_CURSOR_TYPE:
      if (s->cursorOpen) return Fail(s->diags, "24000", "Invalid cursor state");
      if (v == SQL_CURSOR_DYNAMIC) {
        s->cursorType = SQL_CURSOR_KEYSET_DRIVEN;
        AddDiag(s->diags, "01S02",
                "Option value changed: dynamic cursors are served keyset-driven");
        return SQL_SUCCESS_WITH_INFO;
      }
      if (v != SQL_CURSOR_FORWARD_ONLY && v != SQL_CURSOR_KEYSET_DRIVEN && v != SQL_CURSOR_STATIC)
        return Fail(s->diags, "HY024", "Invalid attribute value");
      s->cursorType = v;
      return SQL_SUCCESS;
    case SQL_ATTR_CONCURRENCY:
      if (s->cursorOpen) return Fail(s->diags, "24000", "Invalid cursor state");
      if (v == SQL_CONCUR_LOCK || v == SQL_CONCUR_ROWVER) {
        s->concurrency = SQL_CONCUR_VALUES;
        AddDiag(s->diags, "01S02", "Option value changed: concurrency is by values");
        return SQL_SUCCESS_WITH_INFO;
      }
      if (v != SQL_CONCUR_READ_ONLY && v != SQL_CONCUR_VALUES)
        return Fail(s->diags, "HY024", "Invalid attribute value");
      s->concurrency = v;
      return SQL_SUCCESS;
    case SQL_ATTR_MAX_ROWS:
      s->maxRows = v;
      return SQL_SUCCESS;
    case SQL_ATTR_QUERY_TIMEOUT:
      s->queryTimeout = v;
      return SQL_SUCCESS;
    case SQL_ATTR_MAX_LENGTH:
      s->maxLength = v;
      return SQL_SUCCESS;
    case SQL_ATTR_ROW_ARRAY_SIZE:
    case SQL_ROWSET_SIZE:
      if (v == 1) return SQL_SUCCESS;
      AddDiag(s->diags, "01S02", "Option value changed: rows are fetched one at a time");
      return SQL_SUCCESS_WITH_INFO;
    case SQL_ATTR_ROWS_FETCHED_PTR:
      s->rowsFetchedPtr = (SQLULEN *)value;
      return SQL_SUCCESS;
    case SQL_ATTR_ROW_STATUS_PTR:
      s->rowStatusPtr = (SQLUSMALLINT *)value;
      return SQL_SUCCESS;
    case SQL_ATTR_NOSCAN:
    case SQL_ATTR_RETRIEVE_DATA:
    case SQL_ATTR_ASYNC_ENABLE:
    case SQL_ATTR_ROW_BIND_TYPE:
    case SQL_ATTR_CURSOR_SENSITIVITY:
    case SQL_ATTR_CURSOR_SCROLLABLE:
    case SQL_ATTR_PARAM_BIND_TYPE:
    case SQL_ATTR_PARAMSET_SIZE:
    case SQL_ATTR_METADATA_ID:
      return SQL_SUCCESS;
    case SQL_ATTR_USE_BOOKMARKS:
      if (v == SQL_UB_OFF) return SQL_SUCCESS;
      return Fail(s->diags, "HYC00", "Optional feature not implemented: bookmarks");
    default:
      return Fail(s->diags, "HY092", "Invalid attribute/option identifier " + std::to_string(attr));
  }
}

// The attributes SetStmtAttr keeps, and fixed answers for the rest.
SQLRETURN GetStmtAttr(StmtHandle *s, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER *length) {
  SQLULEN v;
  switch (attr) {
    case SQL_ATTR_CURSOR_TYPE:
      v = s->cursorType;
      break;
    case SQL_ATTR_CONCURRENCY:
      v = s->concurrency;
      break;
    case SQL_ATTR_MAX_ROWS:
      v = s->maxRows;
      break;
    case SQL_ATTR_QUERY_TIMEOUT:
      v = s->queryTimeout;
      break;
    case SQL_ATTR_MAX_LENGTH:
      v = s->maxLength;
      break;
    case SQL_ATTR_ROW_ARRAY_SIZE:
    case SQL_ROWSET_SIZE:
      v = 1;
      break;
    case SQL_ATTR_ROW_NUMBER:
      v = s->onRow ? (SQLULEN)s->fetched : 0;
      break;
    case SQL_ATTR_CURSOR_SCROLLABLE:
      v = SQL_NONSCROLLABLE;
      break;
    case SQL_ATTR_CURSOR_SENSITIVITY:
      v = SQL_INSENSITIVE;
      break;
    case SQL_ATTR_USE_BOOKMARKS:
      v = SQL_UB_OFF;
      break;
    case SQL_ATTR_NOSCAN:
      v = SQL_NOSCAN_OFF;
      break;
    case SQL_ATTR_RETRIEVE_DATA:
      v = SQL_RD_ON;
      break;
    case SQL_ATTR_ASYNC_ENABLE:
      v = SQL_ASYNC_ENABLE_OFF;
      break;
    case SQL_ATTR_ROW_BIND_TYPE:
      v = SQL_BIND_BY_COLUMN;
      break;
    case SQL_ATTR_APP_ROW_DESC:
    case SQL_ATTR_APP_PARAM_DESC:
    case SQL_ATTR_IMP_ROW_DESC:
    case SQL_ATTR_IMP_PARAM_DESC:
      // Descriptors are not exposed; a null handle says so.
      if (value) *(SQLPOINTER *)value = nullptr;
      if (length) *length = sizeof(SQLPOINTER);
      return SQL_SUCCESS;
    default:
      return Fail(s->diags, "HY092", "Invalid attribute/option identifier " + std::to_string(attr));
  }
  if (value) *(SQLULEN *)value = v;
  if (length) *length = sizeof v;
  return SQL_SUCCESS;
}

// The text of a descriptor field of column c whose type has facts f; false
// when field names no text field.
bool ColumnTextField(const ResultColumn &c, const TypeFacts &f, SQLUSMALLINT field,
                     std::string *out) {
  switch (field) {
    case SQL_DESC_NAME:
    case SQL_COLUMN_NAME:
    case SQL_DESC_LABEL:
    case SQL_DESC_BASE_COLUMN_NAME:
      *out = c.name;
      return true;
    case SQL_DESC_TABLE_NAME:
    case SQL_DESC_BASE_TABLE_NAME:
      *out = c.table;
      return true;
    case SQL_DESC_TYPE_NAME:
      *out = f.typeName;
      return true;
    case SQL_DESC_LITERAL_PREFIX:
      *out = f.literalPrefix ? f.literalPrefix : "";
      return true;
    case SQL_DESC_LITERAL_SUFFIX:
      *out = f.literalSuffix ? f.literalSuffix : "";
      return true;
    case SQL_DESC_CATALOG_NAME:
    case SQL_DESC_SCHEMA_NAME:
    case SQL_DESC_LOCAL_TYPE_NAME:
      out->clear();
      return true;
    default:
      return false;
  }
}

// The number of a descriptor field of column c whose type has facts f, as
// the statement's ODBC version spells types; false when field names no
// number field.
bool ColumnNumberField(StmtHandle *s, const ResultColumn &c, const TypeFacts &f, SQLUSMALLINT field,
                       SQLLEN *n) {
  switch (field) {
    case SQL_DESC_CONCISE_TYPE:
      *n = SqlTypeOf(c.type, Odbc3(s));
      return true;
    case SQL_DESC_TYPE:
      *n = VerboseTypeOf(c.type);
      return true;
    case SQL_DESC_LENGTH:
    case SQL_COLUMN_PRECISION:
    case SQL_DESC_PRECISION:
      *n = (SQLLEN)ColumnSizeOf(c);
      return true;
    case SQL_DESC_OCTET_LENGTH:
    case SQL_COLUMN_LENGTH:
      *n = TransferLengthOf(c);
      return true;
    case SQL_DESC_DISPLAY_SIZE:
      *n = DisplaySizeOf(c);
      return true;
    case SQL_DESC_SCALE:
    case SQL_COLUMN_SCALE:
      *n = f.decimalDigits == kNone ? 0 : f.decimalDigits;
      return true;
    case SQL_DESC_NULLABLE:
    case SQL_COLUMN_NULLABLE:
      *n = c.nullable ? SQL_NULLABLE : SQL_NO_NULLS;
      return true;
    case SQL_DESC_UNSIGNED:  // SQL_TRUE for what is no number
      *n = f.isUnsigned == kNone ? SQL_TRUE : f.isUnsigned;
      return true;
    case SQL_DESC_AUTO_UNIQUE_VALUE:
      *n = f.autoUnique ? SQL_TRUE : SQL_FALSE;
      return true;
    case SQL_DESC_CASE_SENSITIVE:
      *n = SQL_FALSE;  // text compares without case
      return true;
    case SQL_DESC_SEARCHABLE:
      *n = f.searchable;
      return true;
    case SQL_DESC_UPDATABLE:
      *n = c.table.empty() || f.autoUnique ? SQL_ATTR_READONLY : SQL_ATTR_WRITE;
      return true;
    case SQL_DESC_FIXED_PREC_SCALE:
      *n = f.fixedPrecScale ? SQL_TRUE : SQL_FALSE;
      return true;
    case SQL_DESC_NUM_PREC_RADIX:
      *n = f.radix == kNone ? 0 : f.radix;
      return true;
    case SQL_DESC_UNNAMED:
      *n = c.name.empty() ? SQL_UNNAMED : SQL_NAMED;
      return true;
    default:
      return false;
  }
}

// One descriptor field of a result column (ODBC 2 and 3 identifiers).
SQLRETURN ColAttribute(StmtHandle *s, SQLUSMALLINT col, SQLUSMALLINT field, SQLPOINTER text,
                       SQLSMALLINT capacity, SQLSMALLINT *length, SQLLEN *number) {
  const std::vector<ResultColumn> &columns = ResultColumnsOf(s);
  if (field == SQL_DESC_COUNT || field == SQL_COLUMN_COUNT) {
    if (number) *number = (SQLLEN)columns.size();
    return SQL_SUCCESS;
  }
  if (columns.empty())
    return Fail(s->diags, "07005", "Prepared statement not a cursor-specification");
  if (col < 1 || col > columns.size()) return Fail(s->diags, "07009", "Invalid descriptor index");
  const ResultColumn &c = columns[col - 1];
  const TypeFacts &f = FactsOf(c.type);
  std::string out;
  SQLLEN n = 0;
  if (ColumnTextField(c, f, field, &out)) {
    if (!CopyOut(out, (SQLCHAR *)text, capacity, length)) {
      AddDiag(s->diags, "01004", "String data, right truncated");
      return SQL_SUCCESS_WITH_INFO;
    }
    return SQL_SUCCESS;
  }
  if (!ColumnNumberField(s, c, f, field, &n))
    return Fail(s->diags, "HY091", "Invalid descriptor field identifier " + std::to_string(field));
  if (number) *number = n;
  return SQL_SUCCESS;
}

}  // namespace

void CloseCursor(StmtHandle *s) {
  if (s->exec.stmt) sqlite3_finalize(s->exec.stmt);
  s->exec = Execution();
  s->cursorOpen = false;
  s->onRow = false;
  s->atEnd = false;
  ResetGetData(s);
}

SQLRETURN OpenCursor(StmtHandle *s, sqlite3_stmt *st, std::vector<ResultColumn> columns,
                     Database &d) {
  int rc = sqlite3_step(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    sqlite3_finalize(st);
    s->exec = Execution();
    try {
      ThrowSqliteError(d, rc);
    } catch (const DriverError &e) {
      return Fail(s->diags, e);
    }
  }
  s->exec = Execution();
  s->exec.columns = std::move(columns);
  s->exec.stmt = st;
  s->exec.isQuery = true;
  s->exec.pendingRow = rc == SQLITE_ROW;
  s->cursorOpen = true;
  s->onRow = false;
  s->atEnd = !s->exec.pendingRow;
  s->fetched = 0;
  s->rowCount = -1;
  ResetGetData(s);
  return SQL_SUCCESS;
}

ODBC_EXPORT SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT h, SQLINTEGER attr, SQLPOINTER value,
                                             SQLINTEGER) {
  return OnStmt(h, [&](StmtHandle *s) -> SQLRETURN { return SetStmtAttr(s, attr, value); });
}

ODBC_EXPORT SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT h, SQLINTEGER attr, SQLPOINTER value,
                                             SQLINTEGER, SQLINTEGER *length) {
  return OnStmt(h, [&](StmtHandle *s) -> SQLRETURN { return GetStmtAttr(s, attr, value, length); });
}

ODBC_EXPORT SQLRETURN SQL_API SQLSetStmtOption(SQLHSTMT h, SQLUSMALLINT option, SQLULEN value) {
  return OnStmt(
      h, [&](StmtHandle *s) -> SQLRETURN { return SetStmtAttr(s, option, (SQLPOINTER)value); });
}

ODBC_EXPORT SQLRETURN SQL_API SQLGetStmtOption(SQLHSTMT h, SQLUSMALLINT option, SQLPOINTER value) {
  return OnStmt(h, [&](StmtHandle *s) -> SQLRETURN {
    SQLULEN v = 0;
    SQLRETURN rc = GetStmtAttr(s, option, &v, nullptr);
    // ODBC 2 options are 32-bit values.
    if (SQL_SUCCEEDED(rc) && value) *(SQLUINTEGER *)value = (SQLUINTEGER)v;
    return rc;
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLExecDirect(SQLHSTMT h, SQLCHAR *text, SQLINTEGER length) {
  return OnStmt(h, [&](StmtHandle *s) -> SQLRETURN {
    if (!text) return Fail(s->diags, "HY009", "Invalid use of null pointer");
    s->prepared = false;
    return ExecuteText(s, InputText(text, length));
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLPrepare(SQLHSTMT h, SQLCHAR *text, SQLINTEGER length) {
  return OnStmt(h, [&](StmtHandle *s) -> SQLRETURN {
    if (!text) return Fail(s->diags, "HY009", "Invalid use of null pointer");
    if (s->cursorOpen) return Fail(s->diags, "24000", "Invalid cursor state");
    s->prepared = false;
    s->preparedSql = InputText(text, length);
    try {
      // Syntax and names are reported here already, and a SELECT can be
      // described before it runs.
      DescribeSql(s->dbc->db, s->preparedSql, s->preparedColumns);
    } catch (const DriverError &e) {
      return Fail(s->diags, e);
    }
    s->prepared = true;
    return SQL_SUCCESS;
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLExecute(SQLHSTMT h) {
  return OnStmt(h, [&](StmtHandle *s) -> SQLRETURN {
    if (!s->prepared)
      return Fail(s->diags, "HY010", "Function sequence error: no prepared statement");
    return ExecuteText(s, s->preparedSql);
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT h, SQLSMALLINT *count) {
  return OnStmt(h, [&](StmtHandle *s) -> SQLRETURN {
    if (count) *count = (SQLSMALLINT)ResultColumnsOf(s).size();
    return SQL_SUCCESS;
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT h, SQLUSMALLINT col, SQLCHAR *name,
                                             SQLSMALLINT capacity, SQLSMALLINT *nameLength,
                                             SQLSMALLINT *type, SQLULEN *size, SQLSMALLINT *digits,
                                             SQLSMALLINT *nullable) {
  return OnStmt(h, [&](StmtHandle *s) -> SQLRETURN {
    const std::vector<ResultColumn> &columns = ResultColumnsOf(s);
    if (columns.empty())
      return Fail(s->diags, "07005", "Prepared statement not a cursor-specification");
    if (col < 1 || col > columns.size()) return Fail(s->diags, "07009", "Invalid descriptor index");
    const ResultColumn &c = columns[col - 1];
    if (type) *type = SqlTypeOf(c.type, Odbc3(s));
    if (size) *size = ColumnSizeOf(c);
    const int scale = FactsOf(c.type).decimalDigits;
    if (digits) *digits = scale == kNone ? 0 : (SQLSMALLINT)scale;
    if (nullable) *nullable = c.nullable ? SQL_NULLABLE : SQL_NO_NULLS;
    if (!CopyOut(c.name, name, capacity, nameLength)) {
      AddDiag(s->diags, "01004", "String data, right truncated");
      return SQL_SUCCESS_WITH_INFO;
    }
    return SQL_SUCCESS;
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLColAttribute(SQLHSTMT h, SQLUSMALLINT col, SQLUSMALLINT field,
                                              SQLPOINTER text, SQLSMALLINT capacity,
                                              SQLSMALLINT *length, SQLLEN *number) {
  return OnStmt(h, [&](StmtHandle *s) -> SQLRETURN {
    return ColAttribute(s, col, field, text, capacity, length, number);
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLColAttributes(SQLHSTMT h, SQLUSMALLINT col, SQLUSMALLINT field,
                                               SQLPOINTER text, SQLSMALLINT capacity,
                                               SQLSMALLINT *length, SQLLEN *number) {
  return OnStmt(h, [&](StmtHandle *s) -> SQLRETURN {
    return ColAttribute(s, col, field, text, capacity, length, number);
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLRowCount(SQLHSTMT h, SQLLEN *count) {
  return OnStmt(h, [&](StmtHandle *s) -> SQLRETURN {
    if (count) *count = (SQLLEN)s->rowCount;
    return SQL_SUCCESS;
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLFetch(SQLHSTMT h) {
  return OnStmt(h, [&](StmtHandle *s) -> SQLRETURN { return Fetch(s); });
}

ODBC_EXPORT SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT h, SQLSMALLINT orientation, SQLLEN) {
  return OnStmt(h, [&](StmtHandle *s) -> SQLRETURN {
    if (orientation != SQL_FETCH_NEXT)
      return Fail(s->diags, "HY106", "Fetch type out of range: cursors move forward only");
    return Fetch(s);
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLGetData(SQLHSTMT h, SQLUSMALLINT col, SQLSMALLINT cType,
                                         SQLPOINTER target, SQLLEN capacity, SQLLEN *indicator) {
  return OnStmt(h, [&](StmtHandle *s) -> SQLRETURN {
    if (!s->cursorOpen || !s->onRow)
      return Fail(s->diags, "24000", "Invalid cursor state: no current row");
    if (col < 1 || col > s->exec.columns.size())
      return Fail(s->diags, "07009", "Invalid descriptor index");
    if (capacity < 0) return Fail(s->diags, "HY090", "Invalid string or buffer length");
    return GetColumnData(s, col, cType, target, capacity, indicator);
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLBindCol(SQLHSTMT h, SQLUSMALLINT col, SQLSMALLINT cType,
                                         SQLPOINTER target, SQLLEN capacity, SQLLEN *indicator) {
  return OnStmt(h, [&](StmtHandle *s) -> SQLRETURN {
    if (col < 1)
      return Fail(s->diags, "07009", "Invalid descriptor index: bookmarks are not supported");
    if (s->bound.size() <= col) s->bound.resize((size_t)col + 1);
    s->bound[col] = {cType, target, capacity, indicator};
    return SQL_SUCCESS;
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT h, SQLUSMALLINT option) {
  return OnStmt(h, [&](StmtHandle *s) -> SQLRETURN {
    switch (option) {
      case SQL_CLOSE:
        CloseCursor(s);
        return SQL_SUCCESS;
      case SQL_UNBIND:
        s->bound.clear();
        return SQL_SUCCESS;
      case SQL_RESET_PARAMS:
        return SQL_SUCCESS;  // parameters are never bound
      case SQL_DROP:
        DropStatement(s);
        return SQL_SUCCESS;
      default:
        return Fail(s->diags, "HY092", "Invalid attribute/option identifier");
    }
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT h) {
  return OnStmt(h, [&](StmtHandle *s) -> SQLRETURN {
    if (!s->cursorOpen) return Fail(s->diags, "24000", "Invalid cursor state: no open cursor");
    CloseCursor(s);
    return SQL_SUCCESS;
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLCancel(SQLHSTMT h) {
  // Statements run synchronously; nothing is in flight.
  return OnStmt(h, [](StmtHandle *) -> SQLRETURN { return SQL_SUCCESS; });
}

ODBC_EXPORT SQLRETURN SQL_API SQLMoreResults(SQLHSTMT h) {
  return OnStmt(h, [&](StmtHandle *s) -> SQLRETURN {
    CloseCursor(s);
    return SQL_NO_DATA;
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLNumParams(SQLHSTMT h, SQLSMALLINT *count) {
  return OnStmt(h, [&](StmtHandle *) -> SQLRETURN {
    if (count) *count = 0;
    return SQL_SUCCESS;
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLNativeSql(SQLHDBC dbc, SQLCHAR *in, SQLINTEGER inLength,
                                           SQLCHAR *out, SQLINTEGER capacity,
                                           SQLINTEGER *outLength) {
  return OnDbc(dbc, [&](DbcHandle *d) -> SQLRETURN {
    std::string text = InputText(in, inLength);
    SQLSMALLINT n;
    bool whole = CopyOut(text, out, capacity, &n);
    if (outLength) *outLength = (SQLINTEGER)text.size();
    if (!whole) {
      AddDiag(d->diags, "01004", "String data, right truncated");
      return SQL_SUCCESS_WITH_INFO;
    }
    return SQL_SUCCESS;
  });
}

ODBC_EXPORT SQLRETURN SQL_API SQLGetFunctions(SQLHDBC dbc, SQLUSMALLINT function,
                                              SQLUSMALLINT *supported) {
  return OnDbc(dbc, [&](DbcHandle *) -> SQLRETURN {
    static const SQLUSMALLINT kExported[] = {
        SQL_API_SQLALLOCHANDLE,      SQL_API_SQLALLOCENV,
        SQL_API_SQLALLOCCONNECT,     SQL_API_SQLALLOCSTMT,
        SQL_API_SQLFREEHANDLE,       SQL_API_SQLFREEENV,
        SQL_API_SQLFREECONNECT,      SQL_API_SQLFREESTMT,
        SQL_API_SQLSETENVATTR,       SQL_API_SQLGETENVATTR,
        SQL_API_SQLSETCONNECTATTR,   SQL_API_SQLGETCONNECTATTR,
        SQL_API_SQLSETCONNECTOPTION, SQL_API_SQLGETCONNECTOPTION,
        SQL_API_SQLDRIVERCONNECT,    SQL_API_SQLCONNECT,
        SQL_API_SQLDISCONNECT,       SQL_API_SQLSETSTMTATTR,
        SQL_API_SQLGETSTMTATTR,      SQL_API_SQLSETSTMTOPTION,
        SQL_API_SQLGETSTMTOPTION,    SQL_API_SQLEXECDIRECT,
        SQL_API_SQLPREPARE,          SQL_API_SQLEXECUTE,
        SQL_API_SQLNUMRESULTCOLS,    SQL_API_SQLDESCRIBECOL,
        SQL_API_SQLCOLATTRIBUTE,     SQL_API_SQLCOLATTRIBUTES,
        SQL_API_SQLROWCOUNT,         SQL_API_SQLFETCH,
        SQL_API_SQLFETCHSCROLL,      SQL_API_SQLGETDATA,
        SQL_API_SQLBINDCOL,          SQL_API_SQLCLOSECURSOR,
        SQL_API_SQLCANCEL,           SQL_API_SQLMORERESULTS,
        SQL_API_SQLNUMPARAMS,        SQL_API_SQLNATIVESQL,
        SQL_API_SQLGETFUNCTIONS,     SQL_API_SQLGETINFO,
        SQL_API_SQLGETTYPEINFO,      SQL_API_SQLENDTRAN,
        SQL_API_SQLTRANSACT,         SQL_API_SQLGETDIAGREC,
        SQL_API_SQLGETDIAGFIELD,     SQL_API_SQLERROR,
        SQL_API_SQLTABLES,           SQL_API_SQLCOLUMNS};
    if (!supported) return SQL_ERROR;
    if (function == SQL_API_ODBC3_ALL_FUNCTIONS) {
      memset(supported, 0, sizeof(SQLUSMALLINT) * SQL_API_ODBC3_ALL_FUNCTIONS_SIZE);
      for (SQLUSMALLINT f : kExported) supported[f >> 4] |= (SQLUSMALLINT)(1 << (f & 15));
      return SQL_SUCCESS;
    }
    if (function == SQL_API_ALL_FUNCTIONS) {
      memset(supported, 0, sizeof(SQLUSMALLINT) * 100);
      for (SQLUSMALLINT f : kExported)
        if (f < 100) supported[f] = SQL_TRUE;
      return SQL_SUCCESS;
    }
    *supported = SQL_FALSE;
    for (SQLUSMALLINT f : kExported)
      if (f == function) *supported = SQL_TRUE;
    return SQL_SUCCESS;
  });
}
