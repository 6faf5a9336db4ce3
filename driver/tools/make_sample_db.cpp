// make-sample-db [--format=access|driver] OUTPUT COUNT [SEED]: writes a
// database of COUNT invented BASIC snippets through the driver, with the
// statements and the body encoding the program itself uses when it adds a
// snippet. The file is a genuine Access 2000 file, as the program's new
// databases are, or with --format=driver the driver's own format (an
// SQLite file, which SQLite alone can read beside the driver).
#include "sample_snippets.h"
#include "snippet_db.h"
#include "store/snippet_body.h"
#include "store/sql_text.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Rows per transaction when the driver offers transactions: large enough
// that commits cost little, small enough that a commit stays quick.
static const int kRowsPerCommit = 2000;

// The INSERT the program sends for a new snippet, but with the sample's
// own date and revision.
static std::string makeInsert(const SampleSnippet &s) {
  std::string sql =
      "INSERT INTO Table1 (date_recvd, author, email, subject, revision, typecode, msgcode) VALUES "
      "(";
  sql += FormatDateLiteral(s.year, s.month, s.day, s.hour, s.minute, s.second);
  sql += ", " + SqlTextLiteral(s.author);
  sql += ", " + SqlTextLiteral(s.email);
  sql += ", " + SqlTextLiteral(s.subject);
  sql += ", " + std::to_string(s.revision);
  sql += ",  " + std::to_string(s.typecode);  // the program's number format: a blank first
  std::string body = s.body;
  EncodeSnippetCode(body);
  sql += ", " + SqlTextLiteral(body) + ")";
  return sql;
}

// Parses a whole decimal number in [low, high]; false for anything else.
static bool parseCount(const char *text, long low, long high, long *value) {
  char *end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  *value = v;
  return true;
}

int main(int argc, char **argv) {
  DatabaseFormat format = DatabaseFormat::Access;
  int first = 1;
  if (argc > 1 && std::strncmp(argv[1], "--format=", 9) == 0) {
    const std::string name = argv[1] + 9;
    first = name == "access" || name == "driver" ? 2 : argc + 1;  // anything else: the usage
    if (name == "driver") format = DatabaseFormat::Driver;
  }
  const int args = argc - first;
  long count = 0, seed = 1;
  if (args < 2 || args > 3 || !parseCount(argv[first + 1], 0, 10000000, &count) ||
      (args == 3 && !parseCount(argv[first + 2], 0, 2147483647, &seed))) {
    std::fprintf(stderr,
                 "usage: make-sample-db [--format=access|driver] OUTPUT COUNT [SEED]\n"
                 "  access (the default): a genuine Access 2000 file; driver: the driver's own\n"
                 "  format; COUNT: 0 to 10000000 snippets; SEED: a whole number (default 1)\n");
    return 2;
  }
  const char *output = argv[first];
  bool transactions = false;
  auto started = std::chrono::steady_clock::now();
  auto fill = [&](OdbcLink &link, std::string *error) {
    transactions = SetAutoCommit(link, false);
    SampleRandom random{static_cast<uint64_t>(seed)};
    SampleSnippet snippet;
    for (long i = 0; i < count; ++i) {
      MakeSampleSnippet(random, static_cast<int>(i), static_cast<int>(count), &snippet);
      if (!ExecSql(link, makeInsert(snippet), error)) {
        if (transactions) EndWork(link, false, nullptr);
        return false;
      }
      if (transactions && (i + 1) % kRowsPerCommit == 0 && !EndWork(link, true, error))
        return false;
    }
    return !transactions || EndWork(link, true, error);
  };
  std::string error;
  if (!MakeDatabaseFile(output, fill, &error, format)) {
    std::fprintf(stderr, "make-sample-db: %s\n", error.c_str());
    return 1;
  }
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("make-sample-db: %ld snippets in %s, %.2f s (%s)\n", count, output, seconds,
              transactions ? "transactions" : "one statement at a time");
  return 0;
}
