#include "store/search_statement.h"
#include "store/snippet_body.h"
#include "store/sql_text.h"

#include "toolkit/helpers.h"

const char *const SnippetSelect =
    "SELECT ID, date_recvd, author, email, subject, revision, typecode FROM ";

// A word counts only between delimiter characters, the same class on both
// sides: bodies are stored with LF line ends, so a word at a line's end is
// followed by LF. The star becomes a percent sign with the user's stars, an
// ordinary character inside a class.
static const char wordDelimiters[] = "[\r\t\n. ,/?!@#$%^&*()]";

std::vector<std::string> SplitText(const std::string &text, const std::string &delimiters) {
  std::vector<std::string> pieces;
  bool inQuotes = false;
  bool started = false;
  std::string piece;
  for (char c : text) {
    if (!inQuotes && delimiters.find(c) != std::string::npos) {
      pieces.push_back(started ? piece : std::string());
      piece.clear();
      started = false;
      continue;
    }
    if (c == '"')
      inQuotes = !inQuotes;
    else
      piece += c;
    started = true;
  }
  if (started) pieces.push_back(piece);
  return pieces;
}

// Word conditions compare against the column with a blank at each end, so
// that a word at the start or end of a field has delimiters around it too.
static std::string PaddedColumn(const std::string &column) {
  return "(' ' & " + column + " & ' ')";
}

struct Word {
  std::string text;  // what goes between the delimiter classes
  bool excluded;
};

// A body is stored with every apostrophe as the character 180
// (EncodeSnippetCode), so it is searched for in that form: a word such as
// can't would otherwise never be found in the code that shows it.
static std::string AsStoredIn(const std::string &column, std::string text) {
  if (column == "msgcode") EncodeSnippetCode(text);
  return text;
}

static std::string Condition(const std::string &column, const Word &word) {
  return PaddedColumn(column) + (word.excluded ? " NOT LIKE " : " LIKE ") +
         SqlTextLiteral(AsStoredIn(column, "%" + std::string(wordDelimiters) + word.text +
                                               wordDelimiters + "%"));
}

// One column's conditions: the first word, then each further word after the
// join word. No words: the single condition LIKE '%%'.
static std::string Group(const std::string &column, const std::vector<Word> &words,
                         const char *join) {
  if (words.empty()) return PaddedColumn(column) + " LIKE '%%'";
  std::string group;
  for (size_t i = 0; i < words.size(); i++) {
    if (i > 0) group += std::string(" ") + join + " ";
    group += Condition(column, words[i]);
  }
  return group;
}

// Blanks around a word are the user's spacing ("sort, list"), never part of
// the word: kept, they would ask for a delimiter and a blank before it.
static Word MakeWord(const std::string &piece) {
  std::string trimmed = TrimText(piece);
  if (trimmed.empty() || trimmed[0] != '-') return {trimmed, false};
  // Excluded: the untrimmed word's first character goes, then every dash.
  std::string rest;
  for (size_t i = 1; i < piece.size(); i++)
    if (piece[i] != '-') rest += piece[i];
  return {rest, true};
}

std::string BuildSearchStatement(const std::string &mode, const std::string &field,
                                 const std::string &text, SearchRefusal *refusal) {
  SearchRefusal ignored;
  if (!refusal) refusal = &ignored;
  *refusal = SearchOK;

  // The columns an "Entire message" search looks in, in this order.
  static const std::vector<std::string> entireMessage = {"subject", "msgcode", "author"};
  std::vector<std::string> columns = entireMessage;
  if (field == "Author only")
    columns = {"author"};
  else if (field == "Subject only")
    columns = {"subject"};
  else if (field == "Body only")
    columns = {"msgcode"};
  else if (field == "Date only")
    columns = {"date_recvd"};

  std::string statement = SnippetSelect + std::string("Table1 WHERE ");
  if (mode == "Find exact match") {
    for (size_t i = 0; i < columns.size(); i++) {
      if (i > 0) statement += " OR ";
      statement +=
          columns[i] + " LIKE " + SqlTextLiteral(AsStoredIn(columns[i], "%" + TrimText(text) + "%"));
    }
    statement += " ORDER BY ID";
  } else {
    const char *join = mode == "Find any words" ? "OR" : "AND";
    std::vector<std::string> pieces = SplitText(text, ",");
    if ((int)pieces.size() > SearchWordLimit) {
      *refusal = SearchTooManyWords;
      return "";
    }
    std::vector<Word> words;
    for (const std::string &piece : pieces) {
      if ((int)piece.size() > SearchWordCharLimit) {
        *refusal = SearchWordTooLong;
        return "";
      }
      words.push_back(MakeWord(piece));
    }
    for (size_t i = 0; i < columns.size(); i++) {
      if (i > 0) statement += " OR ";
      statement += Group(columns[i], words, join);
    }
    statement += " ORDER BY ID DESC";
  }
  if ((int)statement.size() > SearchStatementLimit) {
    *refusal = SearchStatementTooLong;
    return "";
  }
  for (char &c : statement)
    if (c == '*') c = '%';
  return statement;
}
