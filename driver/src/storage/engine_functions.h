// SQLite functions and the collation that carry Access semantics into the
// SQL the driver generates:
//   tx_like(pattern, value)          Access LIKE; NULL when either is NULL
//   tx_likecat(pattern, a, b, ...)   Access LIKE on a & b & ... without
//                                    building the text in SQLite
//   tx_cat(a, b, ...)                Access '&': NULL counts as empty text,
//                                    NULL only when every operand is NULL
//   tx_num(value, kind)              conversion for a number column; kind is
//                                    one of B I L S D M Y (byte, integer,
//                                    long, single, double, currency, yes/no)
//   tx_money(stored)                 a Currency field's value as it reads
//   tx_moneynum(money)               a Currency value as a plain number
//   tx_moneytext(money)              a Currency value as text ("12.5")
//   tx_moneycheck(money)             22003 when Currency arithmetic done
//                                    in SQLite's integers overflowed
//   tx_moneymul(a, b)                a * b of Currency values
//   tx_moneycmp(money, number)       -1, 0 or 1, exactly
//   tx_date(value)                   conversion for a date column
//   tx_text(value)                   conversion for a text column
//   tx_number(value)                 an operand of arithmetic as a number
//   tx_serial(date)                  a date's day number since 1899-12-30
//   tx_div(a, b)                     Access '/': a real; b = 0 is an error
//   collation TXGENERAL              Access's General sort order (jet_sort_order.h)
// Failing conversions raise errors whose message starts with "[SQLSTATE] ".
//
// A Currency value is a 64-bit INTEGER of ten-thousandths wherever the
// generated SQL computes with it (tx_num(v, 'M') makes one) and in the
// fields the driver writes. A Currency field holds no affinity, so a REAL
// there stays a REAL: one of whole units, as files written before the
// values were exact hold them (and a reader that binds doubles writes
// them); tx_money reads either.
#ifndef TALLIX_DRIVER_SRC_STORAGE_ENGINE_FUNCTIONS_H
#define TALLIX_DRIVER_SRC_STORAGE_ENGINE_FUNCTIONS_H
#include <cstddef>
#include <sqlite3.h>

// Registers everything above on a connection. Returns an SQLite code.
int RegisterAccessFunctions(sqlite3 *db);

// Text of a value as the driver shows it: numbers in their shortest decimal
// form (integral reals without ".0"), text and dates as stored. buffer (at
// least 40 bytes) may hold the result; *text stays valid until the value
// changes.
void ValueAsText(sqlite3_value *value, char *buffer, const unsigned char **text, int *length);

#endif
