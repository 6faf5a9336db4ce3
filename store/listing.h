// Database files turned into rows of the results list: the listing of one
// file, newest first, and the search over every file marked for searching.
// Every row carries in DatabaseColumn the database-list index of its file,
// which is how every later operation on the row finds its file again. The
// rows are returned; the main window puts them into its list.
#ifndef TALLIX_STORE_LISTING_H
#define TALLIX_STORE_LISTING_H

#include <string>
#include <vector>

#include "store/search_statement.h"
#include "toolkit/list_rows.h"  // ListRow

// The database-list index of the file whose rows are being made: set by
// SearchDatabases for each file, and by the caller of ListDB before it.
extern int CurrentDBIndex;

// The trimmed path of DBList entry index; for an index outside the list the
// text "Error in GetDBPathNameFromID index = " + FormatNumber(index) +
// " of " + FormatNumber(DBCount()), which names no existing file.
std::string GetDBPathNameFromID(int index);

// The statement ListDB runs: every snippet of a file, newest first.
std::string ListingStatement();

// The results list's columns: the fields of ListingStatement and of every
// search statement, in their order, then the row's database-list index.
enum ResultColumn {
  IdColumn,
  DateColumn,
  AuthorColumn,
  EmailColumn,
  SubjectColumn,
  RevisionColumn,
  TypeColumn,
  DatabaseColumn,
  ResultColumnCount
};

// Grid rows 1 to RowCount as results-list rows 0 to RowCount - 1: columns
// 0 to 6 take grid fields 1 to 7 (a listing's FieldCount is 7; columns past
// FieldCount stay empty), column DatabaseColumn FormatNumber(CurrentDBIndex).
// One allocation a row, so that 50 000 rows cost less than their query.
std::vector<ListRow> GridRows();

// Lists every snippet of the file at path into *rows, replacing them.
// Returns 0, showing nothing, when no file exists at path; otherwise 1,
// whatever the query did. A file without snippets empties *rows; a query
// that fails shows "Read Database Failed." (after the file is closed) and
// leaves *rows as they were.
int ListDB(const std::string &path, std::vector<ListRow> *rows);

// On the open database: runs the search statement of mode, field and text
// and puts its rows above those of *rows. Returns 1 when rows were added; 0
// when the statement was refused (a search beyond the limits of
// store/search_statement.h is never run), failed or found nothing.
int SearchDB(const std::string &mode, const std::string &field, const std::string &text,
             std::vector<ListRow> *rows);

// A checked database that a search could not search: its path, and whether
// no file was there at all (else it could not be opened or queried).
struct UnsearchedFile {
  std::string path;
  bool missing;
};

// What a search says as it reaches each file, for the status bar.
typedef void (*SearchProgress)(const std::string &text);

// Replaces *rows with the matches of every DBList entry that is checked and
// whose file exists: the databases in list order, each file's rows in its
// statement's order. progress, when given, hears "Searching Database No:"
// and the file's number and path as each file is searched, the last file
// first. RowLimitReached (data/result_grid.h) is 1 when the row limit cut
// the result of any file searched (FetchedRowCount then from the file of
// the lowest list index that was cut). Returns SearchOK; a search beyond
// the limits of store/search_statement.h is run on no file, leaves *rows
// as they were and says nothing, and the refusal is returned so that the
// caller can tell the user. The checked files that were not searched go
// into *unsearched when it is given, in list order: those missing from
// disk, and those that could not be opened or queried (damaged, in use,
// unreadable, not a snippet database), so that the caller can tell the
// user that the list holds nothing from them.
SearchRefusal SearchDatabases(const std::string &mode, const std::string &field,
                              const std::string &text, std::vector<ListRow> *rows,
                              std::vector<UnsearchedFile> *unsearched = nullptr,
                              SearchProgress progress = nullptr);

#endif
