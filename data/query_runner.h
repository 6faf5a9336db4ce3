// Runs SQL statements on hstmt_1 of the open connection and turns results
// into text: whole results into the result grid (DoQuery), one large field
// into BodyBuffer (DoQueryField). Failures go to ReportError with fixed
// messages; results are 0 for success, else -1 or the failing ODBC code.
#ifndef TALLIX_DATA_QUERY_RUNNER_H
#define TALLIX_DATA_QUERY_RUNNER_H

#include "data/error_report.h"
#include "data/odbc_connection.h"
#include "data/result_grid.h"

#include <string>

// A snippet body while it is read or saved. DoQueryField reads at most
// BodyReadLimit characters of a stored value into it.
extern std::string BodyBuffer;
constexpr int BodyReadLimit = 65533;

// Longest statement DeleteRows runs; a longer one is refused.
constexpr int DeleteStatementLimit = 2047;

// Resets hstmt_1 (close cursor, unbind, reset parameters) and executes the
// statement directly. Returns 0 only when it executed with SQL_SUCCESS;
// otherwise reports, closes the cursor and returns the non-zero code. A
// failing reset step is retried once and the statement is not executed.
int ExecSQL(const std::string &statement);

// Fetches the next row: 0 (a row), 100 (SQL_NO_DATA) or the failing code
// (reported as "Error fetching row").
int FetchRow();

// Reads 1-based column of the current row as text into buffer (length
// bytes with the terminator). On success a NULL or empty value gives "".
// A value longer than the buffer is reported and returns
// SQL_SUCCESS_WITH_INFO with its first length - 1 characters kept.
int GetColumn(char *buffer, long length, int column);

// Runs a SELECT of at most MaxFieldCount columns and stores every row,
// trimmed, in the grid from row 1. Returns 0 when at least one row was
// stored, -1 otherwise (failure, no columns, too many columns - shown in a
// message box "ERROR DoQuery Exceeded MaxFieldCount" after the connection is
// released, so the caller's CloseDB then has nothing to do - or no rows).
// Stops at MaxRowCount rows (see RowCount and RowLimitReached).
int DoQuery(const std::string &statement);

// 1 when the last DoQuery ran and found no row (it then returned -1 all the
// same), so that callers can tell an empty result from a failure.
extern int QueryFoundNoRows;

// Runs a SELECT and reads the first column of its first row into
// BodyBuffer, trimmed, as stored (the snippet store decodes bodies).
// Returns 0; -1 when the statement fails or has no row;
// or the non-zero status of the column read (1 when the stored value is
// longer than BodyReadLimit and was cut).
int DoQueryField(const std::string &statement);

// Fetches one row into grid row 1 (FieldCount columns of the last query).
// Returns 0 or -1. After INSERT, UPDATE and DELETE it only closes the cursor.
int GetRow();

// Executes "DELETE * FROM " + table + " WHERE " + field + "=" + value on
// hstmt_1 as it stands (no reset). Reports "Missing Table and Field Name
// Parameters." when table or field is empty, "Unable to delete row(s)" when
// it fails or the statement would exceed DeleteStatementLimit. Returns 0,
// -1 when refused, or the failing code.
int DeleteRows(const std::string &table, const std::string &field, const std::string &value);

#endif
