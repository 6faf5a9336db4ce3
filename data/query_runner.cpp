#include "data/query_runner.h"

#include "toolkit/helpers.h"
#include "toolkit/message_box.h"

#include <windows.h>

#include <cstring>
#include <vector>

std::string BodyBuffer;

// A column of DoQuery and GetRow is read up to this many characters.
constexpr int cellBufferSize = 1024;

static SQLRETURN FreeStatement(SQLUSMALLINT option) {
  if (!hstmt_1) return SQL_INVALID_HANDLE;
  return SQLFreeStmt(hstmt_1, option);
}

int ExecSQL(const std::string &statement) {
  if (hstmt_1) {
    static const struct {
      SQLUSMALLINT option;
      const char *message;
    } resets[] = {
        {SQL_CLOSE, "Error freeing old statement handle: SQL_CLOSE"},
        {SQL_UNBIND, "Error freeing old statement handle: SQL_UNBIND"},
        {SQL_RESET_PARAMS, "Error freeing old statement handle: SQL_RESET_PARAMS"},
    };
    for (const auto &reset : resets) {
      SQLRETURN rc = SQLFreeStmt(hstmt_1, reset.option);
      if (rc != 0) {
        ReportError(reset.message);
        // A retry that succeeds still leaves the statement unexecuted, so
        // the first failure is what the caller hears.
        SQLRETURN again = SQLFreeStmt(hstmt_1, reset.option);
        return again != 0 ? again : rc;
      }
    }
  }
  SQLRETURN rc = SQL_INVALID_HANDLE;
  if (hstmt_1)
    rc = SQLExecDirect(hstmt_1, (SQLCHAR *)statement.c_str(), (SQLINTEGER)statement.size());
  if (rc == SQL_SUCCESS) return 0;
  ReportError("Error executing Query");
  FreeStatement(SQL_CLOSE);
  return rc;
}

int FetchRow() {
  SQLRETURN rc = hstmt_1 ? SQLFetch(hstmt_1) : SQL_INVALID_HANDLE;
  if (rc != 0 && rc != SQL_NO_DATA) ReportError("Error fetching row");
  return rc;
}

int GetColumn(char *buffer, long length, int column) {
  SQLLEN indicator = 0;
  SQLRETURN rc = SQL_INVALID_HANDLE;
  if (hstmt_1)
    rc = SQLGetData(hstmt_1, (SQLUSMALLINT)column, SQL_C_CHAR, buffer, length, &indicator);
  if (rc != 0) {
    ReportError("Error retrieving column data");
    return rc;
  }
  if (indicator <= 0)
    buffer[0] = '\0';
  else if (indicator < length)
    buffer[indicator] = '\0';
  return 0;
}

// Reads the current row's FieldCount columns, trimmed, into a grid row.
// Trims in place rather than through TrimText: a query must not allocate
// per row. 0, or -1 when the grid had no memory for a cell.
static int ReadRowIntoGrid(int row) {
  char buffer[cellBufferSize];
  for (int k = 1; k <= FieldCount; k++) {
    buffer[0] = '\0';
    GetColumn(buffer, sizeof buffer, k);
    buffer[sizeof buffer - 1] = '\0';
    const char *start = buffer;
    const char *end = buffer + strlen(buffer);
    while (start < end && IsTrimmedChar(*start)) start++;
    while (end > start && IsTrimmedChar(end[-1])) end--;
    if (SetGridCell(row, k, start, (size_t)(end - start)) != 0) {
      ReportError("Out of memory for the result grid");
      return -1;
    }
  }
  return 0;
}

// Steps shared by DoQuery and DoQueryField: execute, count the columns,
// refuse more than MaxFieldCount. 0 or -1.
static int StartQuery(const std::string &statement) {
  if (ExecSQL(statement) != 0) return -1;
  SQLSMALLINT columns = 0;
  if (SQLNumResultCols(hstmt_1, &columns) != SQL_SUCCESS || columns == 0) return -1;
  FieldCount = columns;
  if (FieldCount > MaxFieldCount) {
    // No file stays open while a box waits for the user.
    Disconnect();
    ShowPlainMessage("ERROR DoQuery Exceeded MaxFieldCount");
    return -1;
  }
  return 0;
}

int QueryFoundNoRows;

int DoQuery(const std::string &statement) {
  FetchedRowCount = 0;
  RowLimitReached = 0;
  QueryFoundNoRows = 0;
  if (!ResultGridExists()) return -1;
  if (StartQuery(statement) != 0) return -1;
  int limit = MaxRowCount;
  if (limit > ResultGridRowLimit()) limit = ResultGridRowLimit();
  // The counters change only when rows are returned: a failed query leaves
  // them describing the grid as the last good one filled it.
  int counter = 0;
  for (;;) {
    int rc = FetchRow();
    if (rc == SQL_NO_DATA) {
      if (counter == 0) {
        QueryFoundNoRows = 1;
        return -1;
      }
      RowCount = FetchedRowCount = counter;
      return 0;
    }
    if (rc != 0) {
      FreeStatement(SQL_CLOSE);
      return -1;
    }
    counter++;
    if (ReadRowIntoGrid(counter) != 0) {
      FreeStatement(SQL_CLOSE);
      return -1;
    }
    if (counter > limit - 1) {
      // The last two rows fetched stay in the grid unlisted.
      RowCount = limit - 2 < 0 ? 0 : limit - 2;
      FetchedRowCount = counter;
      RowLimitReached = 1;
      return 0;
    }
  }
}

int DoQueryField(const std::string &statement) {
  if (StartQuery(statement) != 0) return -1;
  int rc = FetchRow();
  if (rc == SQL_NO_DATA) return -1;
  if (rc != 0) {
    FreeStatement(SQL_CLOSE);
    return -1;
  }
  std::vector<char> buffer(BodyReadLimit + 1);
  buffer[0] = '\0';
  int status = GetColumn(buffer.data(), BodyReadLimit + 1, 1);
  buffer[BodyReadLimit] = '\0';
  BodyBuffer = TrimText(buffer.data());
  return status;
}

int GetRow() {
  int rc = FetchRow();
  if (rc == SQL_NO_DATA) return -1;
  if (rc != 0) {
    FreeStatement(SQL_CLOSE);
    return -1;
  }
  if (ReadRowIntoGrid(1) != 0) {
    FreeStatement(SQL_CLOSE);
    return -1;
  }
  return 0;
}

int DeleteRows(const std::string &table, const std::string &field, const std::string &value) {
  if (field.empty() || table.empty()) {
    ReportError("Missing Table and Field Name Parameters.");
    return -1;
  }
  std::string statement = "DELETE * FROM " + table + " WHERE " + field + "=" + value;
  if ((int)statement.size() > DeleteStatementLimit) {
    ReportError("Unable to delete row(s)");
    return -1;
  }
  SQLRETURN rc = SQL_INVALID_HANDLE;
  if (hstmt_1)
    rc = SQLExecDirect(hstmt_1, (SQLCHAR *)statement.c_str(), (SQLINTEGER)statement.size());
  if (rc != 0) ReportError("Unable to delete row(s)");
  return rc;
}
