// make-sample-db [--format=access|driver] OUTPUT COUNT [SEED]: writes a
// database of COUNT invented BASIC snippets through the driver, with the
// statements and the body encoding the program itself uses when it adds a
// snippet; a genuine Access file unless --format=driver asks for the
// driver's own format.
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
  long count = 0, seed = 1;
  DatabaseFormat format = DatabaseFormat::Access;
  if (argc > 1 && std::strncmp(argv[1], "--format=", 9) == 0) {
    const std::string name = argv[1] + 9;
    if (name == "driver") format = DatabaseFormat::Driver;
    argc = name == "driver" || name == "access" ? argc - 1 : 0;  // else the usage below
    ++argv;
  }
  if (argc < 3 || argc > 4 || !parseCount(argv[2], 0, 10000000, &count) ||
      (argc == 4 && !parseCount(argv[3], 0, 2147483647, &seed))) {
    std::fprintf(stderr,
                 "usage: make-sample-db [--format=access|driver] OUTPUT COUNT [SEED]\n"
                 "  COUNT: 0 to 10000000 snippets; SEED: a whole number (default 1)\n");
    return 2;
  }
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
  if (!MakeDatabaseFile(argv[1], fill, &error, format)) {
    std::fprintf(stderr, "make-sample-db: %s\n", error.c_str());
    return 1;
  }
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("make-sample-db: %ld snippets in %s, %.2f s (%s)\n", count, argv[1], seconds,
              transactions ? "transactions" : "one statement at a time");
  return 0;
}
