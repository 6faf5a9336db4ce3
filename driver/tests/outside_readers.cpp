/*
 * Runs the outside comparison script under Node and the jet-check tool as shell commands,
 * capturing what each prints. OutsideReadersDisagree returns "" only when both exit with status 0;
 * otherwise it returns the output of each failing command under its label.
 */
#include "outside_readers.h"

#include <cstdio>
#include <sys/wait.h>

namespace {

// The file name as one shell word.
std::string Quoted(const std::string &text) {
  std::string out = "'";
  // Each quote closes the word, adds an escaped quote and reopens it, so a'b becomes 'a'\''b'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// What command printed (standard output and errors), and whether it
// exited 0.
bool Run(const std::string &command, std::string &output) {
  // Appending 2>&1 merges error output into what is read.
  FILE *p = popen((command + " 2>&1").c_str(), "r");
  if (!p) {
    output = "cannot run " + command;
    return false;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
  const int status = pclose(p);
  // A nonzero status or an exit by signal counts as failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string OutsideReadersDisagree(const std::string &path, const std::string &fixture,
                                   const std::string &password) {
  std::string compared, checked;
  // The path and fixture travel as one argument joined by '='. The password is passed only when it
  // is non-empty.
  const bool same =
      Run(std::string(TALLIX_NODE) + " " + TALLIX_COMPARE_SCRIPT + " --file=" +
              Quoted(path + "=" + fixture) + " --modules=" + TALLIX_NODE_MODULES +
              " --dump=" + TALLIX_ODBC_DUMP + (password.empty() ? "" : " --password=" + Quoted(password)),
          compared);
  // Both commands always run, so each one's output can be reported.
  const bool clean = Run(std::string(TALLIX_JET_CHECK) + " " + Quoted(path), checked);
  if (same && clean) return "";
  return (same ? "" : "readers disagree:\n" + compared) + (clean ? "" : "jet-check:\n" + checked);
}
