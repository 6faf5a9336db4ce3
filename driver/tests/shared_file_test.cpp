// Connections of one process to one file: making or ending one never takes
// away what another holds. POSIX locks belong to the process, and closing
// any descriptor of the file drops them all; a connection whose lock on the
// file was dropped looks absent to other processes, whose last connection
// then removes the write-ahead log under it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "odbc_session.h"

namespace {

// Whether another process sees a read lock on the file's shared-lock bytes
// (where SQLite marks a connection that has the database open).
bool AnotherProcessSeesAReader(const std::string &path) {
  pid_t child = fork();
  if (child == 0) {
    int fd = open(path.c_str(), O_RDWR);
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0x40000002;  // SQLite's SHARED_FIRST
    probe.l_len = 510;
    bool locked = fd >= 0 && fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    _exit(locked ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The first connection reads (a cursor open on its first row holds the
// file's shared lock) while a second connects and disconnects.
TEST(SharedFile, ASecondConnectionKeepsTheFirstOnesLock) {
  TempDir dir;
  const std::string path = dir.File("snips.mdb");
  MakeSnippetDatabase(path);
  OdbcSession first;
  ASSERT_EQ(first.ConnectTo(path).rc, SQL_SUCCESS);
  ASSERT_EQ(first.Exec("INSERT INTO Table1 (subject) VALUES ('a')").rc, SQL_SUCCESS);
  ASSERT_EQ(first.Exec("INSERT INTO Table1 (subject) VALUES ('b')").rc, SQL_SUCCESS);
  ASSERT_EQ(first.Exec("SELECT subject FROM Table1").rc, SQL_SUCCESS);
  ASSERT_TRUE(AnotherProcessSeesAReader(path));
  for (const char *what : {"connect", "disconnect"}) {
    SCOPED_TRACE(what);
    OdbcSession second;
    ASSERT_EQ(second.ConnectTo(path).rc, SQL_SUCCESS);
    if (what == std::string("disconnect")) second.Disconnect();
    EXPECT_TRUE(AnotherProcessSeesAReader(path));
  }
  EXPECT_TRUE(AnotherProcessSeesAReader(path));
}

}  // namespace
