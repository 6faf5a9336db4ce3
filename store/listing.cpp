#include "store/listing.h"

#include <commctrl.h>

#include <cstring>

#include "data/odbc_connection.h"
#include "data/query_runner.h"
#include "settings/db_list.h"
#include "store/search_statement.h"
#include "toolkit/helpers.h"
#include "toolkit/list_rows.h"
#include "toolkit/list_view.h"
#include "toolkit/message_box.h"
#include "toolkit/program_windows.h"

int CurrentDBIndex;

std::string ListingStatement() {
  return std::string(SnippetSelect) + "Table1" + " ORDER BY ID DESC";
}

std::string GetDBPathNameFromID(int index) {
  if (index >= 0 && index < DBCount()) return DBEntryPath(DBList[index]);
  return "Error in GetDBPathNameFromID index = " + FormatNumber(index) + " of " +
         FormatNumber(DBCount());
}

void AddGridToList(HWND list, int replace) {
  if (replace) ClearRows(list);
  const std::string database = FormatNumber(CurrentDBIndex);
  std::vector<ListRow> rows((size_t)RowCount);
  for (int r = 1; r <= RowCount; r++) {
    const char *cells[DatabaseColumn];
    size_t length = database.size() + 1;
    for (int column = 0; column < DatabaseColumn; column++) {
      cells[column] = column < FieldCount ? GridCell(r, column + 1) : "";
      length += std::strlen(cells[column]) + 1;
    }
    // One allocation a row: at 50 000 rows the growing strings cost more
    // than the query.
    ListRow &row = rows[(size_t)r - 1];
    row.reserve(length);
    for (const char *cell : cells) AppendListCell(row, cell);
    AppendListCell(row, database.c_str());
  }
  InsertListRows(list, 0, rows);
}

int ListDB(const std::string &path) {
  if (!FileExists(path)) return 0;
  OpenDB(path);
  int result = DoQuery(ListingStatement());
  bool failed = result != 0 && !QueryFoundNoRows;
  if (result == 0)
    AddGridToList(hResultsList, 1);
  else if (QueryFoundNoRows)
    ClearRows(hResultsList);
  CloseDB(result);
  // The box waits with the file closed.
  if (failed) ShowPlainMessage("Read Database Failed.");
  return 1;
}

int SearchDB(const std::string &mode, const std::string &field, const std::string &text) {
  std::string statement = BuildSearchStatement(mode, field, text);
  if (statement.empty()) return 0;
  if (DoQuery(statement) != 0) return 0;
  AddGridToList(hResultsList, 0);
  return 1;
}

SearchRefusal SearchDatabases(const std::string &mode, const std::string &field,
                              const std::string &text, std::vector<UnsearchedFile> *unsearched) {
  // The statement is the same for every file: a search that cannot be built
  // is refused once, before anything changes.
  SearchRefusal refusal = SearchOK;
  BuildSearchStatement(mode, field, text, &refusal);
  if (refusal != SearchOK) {
    ListReady = 1;
    return refusal;
  }
  ClearRows(hResultsList);
  // Each DoQuery resets the row-limit counters; a file whose rows the limit
  // cut must still be known after the files searched after it.
  int cutFetched = 0;
  bool cut = false;
  RowLimitReached = FetchedRowCount = 0;
  // From the last file to the first, each file's rows going on top, so the
  // finished list holds the files in list order.
  for (int i = DBCount() - 1; i >= 0; i--) {
    std::string path = GetDBPathNameFromID(i);
    if (!DBList[i].Checked) continue;
    // A file gone from disk is named too, or it would pass for one without
    // matches.
    if (!FileExists(path)) {
      if (unsearched) unsearched->insert(unsearched->begin(), {path, true});
      continue;
    }
    std::string progress = "Searching Database No:" + FormatNumber(i + 1) + " of " +
                           FormatNumber(DBCount()) + " Databases - " + "Database Path: " + path;
    SetWindowTextA(hStatusBar, progress.c_str());
    OpenDB(path);
    CurrentDBIndex = i;
    int result = SearchDB(mode, field, text);
    // A file that did not open, or opened but could not be queried, is not
    // one without matches.
    if (result == 0 && !QueryFoundNoRows && unsearched)
      unsearched->insert(unsearched->begin(), {path, false});
    if (RowLimitReached) {
      cut = true;
      cutFetched = FetchedRowCount;
    }
    CloseDB(result);
  }
  if (cut) {
    RowLimitReached = 1;
    FetchedRowCount = cutFetched;
  }
  ListReady = 1;
  return SearchOK;
}
