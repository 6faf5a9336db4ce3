#include "store/listing.h"

#include <cstring>
#include <iterator>

#include "data/odbc_connection.h"
#include "data/query_runner.h"
#include "settings/db_list.h"
#include "store/search_statement.h"
#include "toolkit/helpers.h"
#include "toolkit/list_rows.h"
#include "toolkit/message_box.h"

int CurrentDBIndex;

std::string ListingStatement() {
  return std::string(SnippetSelect) + "Table1" + " ORDER BY ID DESC";
}

std::string GetDBPathNameFromID(int index) {
  if (index >= 0 && index < DBCount()) return DBEntryPath(DBList[index]);
  return "Error in GetDBPathNameFromID index = " + FormatNumber(index) + " of " +
         FormatNumber(DBCount());
}

std::vector<ListRow> GridRows() {
  const std::string database = FormatNumber(CurrentDBIndex);
  std::vector<ListRow> rows((size_t)RowCount);
  for (int r = 1; r <= RowCount; r++) {
    const char *cells[DatabaseColumn];
    size_t length = database.size() + 1;
    for (int column = 0; column < DatabaseColumn; column++) {
      cells[column] = column < FieldCount ? GridCell(r, column + 1) : "";
      length += std::strlen(cells[column]) + 1;
    }
    ListRow &row = rows[(size_t)r - 1];
    row.reserve(length);
    for (const char *cell : cells) AppendListCell(row, cell);
    AppendListCell(row, database.c_str());
  }
  return rows;
}

int ListDB(const std::string &path, std::vector<ListRow> *rows) {
  if (!FileExists(path)) return 0;
  OpenDB(path);
  int result = DoQuery(ListingStatement());
  bool failed = result != 0 && !QueryFoundNoRows;
  if (result == 0)
    *rows = GridRows();
  else if (QueryFoundNoRows)
    rows->clear();
  CloseDB(result);
  // The box waits with the file closed.
  if (failed) ShowPlainMessage("Read Database Failed.");
  return 1;
}

int SearchDB(const std::string &mode, const std::string &field, const std::string &text,
             std::vector<ListRow> *rows) {
  std::string statement = BuildSearchStatement(mode, field, text);
  if (statement.empty()) return 0;
  if (DoQuery(statement) != 0) return 0;
  std::vector<ListRow> found = GridRows();
  rows->insert(rows->begin(), std::make_move_iterator(found.begin()),
               std::make_move_iterator(found.end()));
  return 1;
}

SearchRefusal SearchDatabases(const std::string &mode, const std::string &field,
                              const std::string &text, std::vector<ListRow> *rows,
                              std::vector<UnsearchedFile> *unsearched, SearchProgress progress) {
  // The statement is the same for every file: a search that cannot be built
  // is refused once, before anything changes.
  SearchRefusal refusal = SearchOK;
  BuildSearchStatement(mode, field, text, &refusal);
  if (refusal != SearchOK) return refusal;
  rows->clear();
  // Each DoQuery resets the row-limit counters; a file whose rows the limit
  // cut must still be known after the files searched after it.
  int cutFetched = 0;
  bool cut = false;
  RowLimitReached = FetchedRowCount = 0;
  // From the last file to the first, each file's rows going on top, so the
  // finished rows hold the files in list order.
  for (int i = DBCount() - 1; i >= 0; i--) {
    std::string path = GetDBPathNameFromID(i);
    if (!DBList[i].Checked) continue;
    // A file gone from disk is named too, or it would pass for one without
    // matches.
    if (!FileExists(path)) {
      if (unsearched) unsearched->insert(unsearched->begin(), {path, true});
      continue;
    }
    if (progress)
      progress("Searching Database No:" + FormatNumber(i + 1) + " of " + FormatNumber(DBCount()) +
               " Databases - " + "Database Path: " + path);
    OpenDB(path);
    CurrentDBIndex = i;
    int result = SearchDB(mode, field, text, rows);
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
  return SearchOK;
}
