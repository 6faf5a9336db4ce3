// make-template-db OUTPUT: writes the empty snippet database that the
// program copies for every new database file.
#include "snippet_db.h"

#include <cstdio>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-template-db OUTPUT\n");
    return 2;
  }
  std::string error;
  auto nothing = [](OdbcLink &, std::string *) { return true; };
  if (!MakeDatabaseFile(argv[1], nothing, &error)) {
    std::fprintf(stderr, "make-template-db: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
