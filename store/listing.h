// Database files turned into rows of the results list: the listing of one
// file, newest first, and the search over every file marked for searching.
// Every row carries in column 7 the database-list index of its file, which
// is how every later operation on the row finds its file again.
#ifndef TALLIX_STORE_LISTING_H
#define TALLIX_STORE_LISTING_H

#include <windows.h>

#include <string>
#include <vector>

#include "store/search_statement.h"

// The database-list index of the file whose rows are being added: set by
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

// Adds grid rows 1 to RowCount to list as rows 0 to RowCount - 1, above the
// rows already there; with replace non-zero the list is emptied first.
// Columns 0 to 6 take grid fields 1 to 7 (a listing's FieldCount is 7;
// columns past FieldCount stay empty), column DatabaseColumn
// FormatNumber(CurrentDBIndex). list is a virtual list with its rows held
// by the program (AttachListRows); the control is told once, so adding
// costs the same at any row count.
void AddGridToList(HWND list, int replace);

// Lists every snippet of the file at path into the results list, replacing
// its rows. Returns 0, showing nothing, when no file exists at path;
// otherwise 1, whatever the query did. A file without snippets empties the
// list; a query that fails shows "Read Database Failed." (after the file
// is closed) and leaves the list as it was.
int ListDB(const std::string &path);

// On the open database: runs the search statement of mode, field and text
// and puts its rows above those of the results list. Returns 1 when rows
// were added; 0 when the statement was refused (a search beyond the limits
// of store/search_statement.h is never run), failed or found nothing.
int SearchDB(const std::string &mode, const std::string &field, const std::string &text);

// A checked database that a search could not search: its path, and whether
// no file was there at all (else it could not be opened or queried).
struct UnsearchedFile {
  std::string path;
  bool missing;
};

// Empties the results list and fills it with the matches of every DBList
// entry that is checked and whose file exists: the databases in list order,
// each file's rows in its statement's order. The status bar shows each
// file's progress as it is searched; ListReady is 1 at the end, and
// RowLimitReached (data/result_grid.h) is 1 when the row limit cut the
// result of any file searched (FetchedRowCount then from the file of the
// lowest list index that was cut). Returns
// SearchOK; a search beyond the limits of store/search_statement.h is run
// on no file and leaves the list and the status bar as they were, and the
// refusal is returned so that the caller can tell the user. The checked
// files that were not searched go into *unsearched when it is given, in
// list order: those missing from disk, and those that could not be opened
// or queried (damaged, in use, unreadable, not a snippet database), so that
// the caller can tell the user that the list holds nothing from them.
SearchRefusal SearchDatabases(const std::string &mode, const std::string &field,
                              const std::string &text,
                              std::vector<UnsearchedFile> *unsearched = nullptr);

#endif
