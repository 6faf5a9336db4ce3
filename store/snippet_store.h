// Reading and writing one snippet, the record of Table1: its body read and
// saved, deletion, and adding or editing from the Add/Edit Snippet dialog.
// Each operation opens the snippet's file, runs its statements on hstmt_1
// and releases the connection before it returns. The callers take the
// snippet from the results list and the body from a code view.
//
// Table1: ID (assigned by the database), date_recvd (set on insert only),
// author, email, subject, revision (1, set on insert only), typecode and
// msgcode (the body, stored encoded: store/snippet_body.h).
#ifndef TALLIX_STORE_SNIPPET_STORE_H
#define TALLIX_STORE_SNIPPET_STORE_H

#include <string>

// Longest code text that can be saved or added: what the body buffer holds
// and the reader reads back (BodyReadLimit). A longer one is refused with a
// message, never cut.
constexpr int SnippetCodeLimit = 65533;

// Longest statement that saves a body; a longer one is refused.
constexpr int SaveStatementLimit = 64999;

// Longest statement that reads a body.
constexpr int BodyStatementLimit = 2047;

// Room beyond the encoded body for the rest of an add or edit statement
// (its buffer holds the encoded body's length plus this); a longer
// statement, from a very long subject, author or e-mail, is refused.
constexpr int SnippetStatementRoom = 4192;

// A snippet of Table1 as a results-list row names it: its record ID (0 for
// none, as for no row or an ID that is not a number) and its file.
struct SnippetRef {
  int ID;
  std::string path;
};

// Reads the body of record ID of table in the file at path, decodes it and
// puts it into *code. Returns 0 then. When the read fails (no such record, a
// failed query: status -1) or the stored body is longer than BodyReadLimit
// (status 1), shows "Read Message Code Failed." followed by
// FormatNumber(status), leaves *code as it was and returns the status. The
// caller checks that the file exists.
int GetSnippetCode(const std::string &path, const std::string &table, int ID, std::string *code);

// Writes code, encoded, as the body of snippet. Nothing happens when its ID
// is 0. A code longer than SnippetCodeLimit, or a statement longer than
// SaveStatementLimit, is refused with a message; an UPDATE that fails or
// changes no row (the file or the record has gone) shows "Save Message Code
// Failed.". Returns 0 when the body was written, else 1 (also when there was
// nothing to save).
int SaveSnippetCode(const SnippetRef &snippet, const std::string &code);

// Deletes snippet; nothing happens when its ID is 0. A DELETE that fails,
// for example because the file has gone, shows "Delete Record Failed.".
// Returns 0 when the statement ran, else 1.
int DeleteSnippet(const SnippetRef &snippet);

// Adds a snippet to table of the file at path (recordID -1) or sets subject,
// author, email, typecode and body of record recordID in one UPDATE. Edit
// mode turns into add mode when editedPath, the file of the snippet being
// edited, is not path: a snippet edited with another database chosen is
// added there and the old one stays. An empty author or email is stored as
// "-"; author, email and subject are stored exactly as given; an insert
// stores the local date and time and revision 1. A body longer than
// SnippetCodeLimit, or a statement longer than its buffer, is refused with a
// message; a statement that fails or changes no row shows " Add Snippet
// FAILED". Returns 0 when the snippet was written, 1 when not, so that the
// dialog can keep what the user typed. Writes trace lines to standard output.
int PutSnippetinDB(const std::string &path, const std::string &table, const std::string &subject,
                   const std::string &author, const std::string &email, int typecode,
                   const std::string &body, const std::string &editedPath, int recordID);

#endif
