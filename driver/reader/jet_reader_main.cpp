// tallix-jet-reader: reads a genuine Access file for the driver in a
// process of its own (see jet_reader.h). The driver starts it as
//   tallix-jet-reader <file> <file as the user named it> <new SQLite file>
// and reads its report from file descriptor 3.
#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "jet/jet_reader.h"

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s ACCESS-FILE SHOWN-NAME SQLITE-FILE (report on descriptor 3)\n",
            argv[0]);
    return 2;
  }
  const std::string report = ReadJetFile(argv[1], argv[2], argv[3]);
  size_t done = 0;
  while (done < report.size()) {
    ssize_t n = write(3, report.data() + done, report.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 1;
    done += (size_t)n;
  }
  return 0;
}
