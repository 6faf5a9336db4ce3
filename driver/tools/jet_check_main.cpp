// Checks a genuine Access file for consistency (jet_check.h): prints
// "clean" with what it counted and exits 0, or one line per problem and
// exits 1; exits 2 when the file cannot be read.
// Usage: jet-check FILE.mdb
#include <cstdio>

#include "common/driver_error.h"
#include "jet/jet_check.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: jet-check FILE.mdb\n");
    return 2;
  }
  JetCheckReport report;
  try {
    report = CheckJetFile(*OpenJetFile(argv[1], argv[1]));
  } catch (const DriverError &e) {
    fprintf(stderr, "jet-check: %s\n", e.what());
    return 2;
  }
  for (const std::string &problem : report.problems) printf("%s\n", problem.c_str());
  if (!report.problems.empty()) return 1;
  printf("clean: %zu tables, %zu rows, %zu pages, %zu index entries (%zu keys not checked)\n",
         report.tables, report.rows, report.pages, report.indexEntries, report.entriesNotChecked);
  return 0;
}
