// Files this user may not change (a read-only folder or medium, a file of
// another user): they open for reading, writes fail with Access's read-only
// message, and nothing is ever created beside them, so that the file's
// owner can still write afterwards.
#include <dirent.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "odbc_session.h"

namespace {

// The names in a folder.
std::set<std::string> Listing(const std::string &folder) {
  std::set<std::string> names;
  if (DIR *dir = opendir(folder.c_str())) {
    while (dirent *e = readdir(dir)) names.insert(e->d_name);
    closedir(dir);
  }
  return names;
}

// Runs check as a user whom the folder and file modes bind: this process
// when it is not root, else a child switched to "nobody" (65534), since
// root may write anything. Returns what check found wrong, "" for nothing.
std::string AsReader(const std::function<std::string()> &check) {
  if (geteuid() != 0) return check();
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::string problems = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0
                               ? check()
                               : "cannot become nobody";
    ssize_t ignored = write(fds[1], problems.data(), problems.size());
    (void)ignored;
    _exit(0);
  }
  close(fds[1]);
  std::string problems;
  char buffer[512];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) problems.append(buffer, (size_t)n);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) problems += "the reader died";
  return problems;
}

struct Case {
  const char *name;
  mode_t folderMode, fileMode;
  const char *fixture;  // an Access file, or nullptr for a file of the driver's own
};

const Case kCases[] = {
    {"read-only folder", 0555, 0644, nullptr},
    {"read-only file in a shared folder", 01777, 0444, nullptr},
    {"read-only folder, Access file", 0555, 0644, "jet3-sample.mdb"},
    {"read-only file, Access file", 01777, 0444, "jet4-sample.mdb"},
};

// A copy of the driver in dir, which "nobody" may run wherever the
// checkout lies; returns the connection string's DRIVER part.
std::string DriverCopyIn(const std::string &dir) {
  const std::string module = dir + "/libtallixodbc.so";
  WriteFile(module, ReadFile(TALLIX_DRIVER_MODULE));
  chmod(module.c_str(), 0755);
  return "DRIVER={" + module + "}";
}

// Reads and tries to write; reports what differs from the expected.
std::string ReadAndTryToWrite(const std::string &driver, const std::string &folder,
                              const std::string &path, const std::set<std::string> &before) {
  std::string problems;
  OdbcSession s;
  Outcome o = s.Connect("DBQ=" + path + ";" + driver);
  if (o.rc != SQL_SUCCESS) return "connect: " + o.state + " " + o.message;
  SQLCHAR readOnly[4] = "";
  SQLGetInfo(s.dbc, SQL_DATA_SOURCE_READ_ONLY, readOnly, sizeof readOnly, nullptr);
  if (std::string((char *)readOnly) != "Y") problems += "SQL_DATA_SOURCE_READ_ONLY is not Y; ";
  const std::string table =
      path.find("jet") != std::string::npos ? "Table1 WHERE A = 'a'" : "Table1";
  o = s.Exec("SELECT COUNT(*) FROM " + table);
  if (o.rc != SQL_SUCCESS) problems += "read: " + o.state + " " + o.message + "; ";
  for (const char *write : {"DELETE FROM Table1", "CREATE TABLE t (x LONG)"}) {
    o = s.Exec(write);
    if (o.rc != SQL_ERROR || o.state != "HY000" ||
        o.message.find("Cannot update. Database or object is read-only.") == std::string::npos)
      problems += std::string(write) + ": " + o.state + " " + o.message + "; ";
  }
  if (Listing(folder) != before) problems += "files appeared beside it while connected; ";
  s.Disconnect();
  return problems;
}

TEST(ReadOnly, FilesThisUserMayNotChangeAreReadAndLeftAsTheyWere) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string folder = dir.File("share");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    const std::string driver = DriverCopyIn(dir.path);
    const std::string path = folder + "/" + (c.fixture ? "jet.mdb" : "snips.mdb");
    if (c.fixture) {
      const std::string fixture = std::string(TALLIX_FIXTURES_DIR) + "/" + c.fixture;
      ASSERT_TRUE(FileExists(fixture)) << "no fixture " << fixture;
      WriteFile(path, ReadFile(fixture));
    } else {
      MakeSnippetDatabase(path);
      OdbcSession s;
      ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
      ASSERT_EQ(s.Exec("INSERT INTO Table1 (subject) VALUES ('kept')").rc, SQL_SUCCESS);
    }
    const std::string bytes = ReadFile(path);
    const std::set<std::string> before = Listing(folder);
    ASSERT_EQ(before, (std::set<std::string>{".", "..", path.substr(folder.size() + 1)}));
    ASSERT_EQ(chmod(path.c_str(), c.fileMode), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
    EXPECT_EQ(AsReader([&] { return ReadAndTryToWrite(driver, folder, path, before); }), "");
    EXPECT_EQ(Listing(folder), before);
    EXPECT_EQ(ReadFile(path), bytes);
    // The owner writes afterwards as before.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    OdbcSession owner;
    ASSERT_EQ(owner.ConnectTo(path).rc, SQL_SUCCESS);
    Outcome o = owner.Exec("INSERT INTO Table1 (" + std::string(c.fixture ? "A" : "subject") +
                           ") VALUES ('new')");
    EXPECT_EQ(o.rc, SQL_SUCCESS) << o.message;
  }
}

// The rows of Table1 as a reader's connection counts them, or what failed.
std::string CountRows(OdbcSession &s) {
  Outcome o = s.Exec("SELECT COUNT(*) FROM Table1");
  if (o.rc != SQL_SUCCESS) return o.state + " " + o.message;
  if (SQLFetch(s.stmt) != SQL_SUCCESS) return "no row";
  char count[32] = "";
  SQLLEN length = 0;
  SQLGetData(s.stmt, 1, SQL_C_CHAR, count, sizeof count, &length);
  // Done reading, as the program is: an open cursor would hold the file
  // and keep the owner's commit waiting.
  SQLCloseCursor(s.stmt);
  return count;
}

// A reader that may not write reads the file as it stood when it connected.
// Once the owner has changed it, the reader's next statement reads it as it
// is now; it read a mix of old and new pages and called the file damaged.
TEST(ReadOnly, AReaderReadsTheFileAsItIsAfterTheOwnerChangedIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to read as another user";
  TempDir dir;
  ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
  const std::string driver = DriverCopyIn(dir.path);
  const std::string path = dir.File("snips.mdb");
  MakeSnippetDatabase(path);
  auto insert = [&](int rows) {
    OdbcSession owner;
    ASSERT_EQ(owner.ConnectTo(path).rc, SQL_SUCCESS);
    SQLSetConnectAttr(owner.dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0);
    for (int k = 0; k < rows; k++)
      ASSERT_EQ(owner
                    .Exec("INSERT INTO Table1 (subject, msgcode) VALUES ('row " +
                          std::to_string(k) + "', '" + std::string(200, 'x') + "')")
                    .rc,
                SQL_SUCCESS);
    ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, owner.dbc, SQL_COMMIT), SQL_SUCCESS);
  };
  insert(100);
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  int ready[2], go[2], report[2];
  ASSERT_EQ(pipe(ready) | pipe(go) | pipe(report), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string seen = "cannot become nobody";
    if (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0) {
      OdbcSession s;
      Outcome o = s.Connect("DBQ=" + path + ";" + driver);
      seen = o.rc != SQL_SUCCESS ? "connect: " + o.message : CountRows(s);
      char c = 'r';
      if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(2);
      if (o.rc == SQL_SUCCESS) seen += ", then " + CountRows(s);
    } else {
      char c = 'r';
      if (write(ready[1], &c, 1) != 1) _exit(2);
    }
    if (write(report[1], seen.data(), seen.size()) < 0) _exit(2);
    _exit(0);
  }
  close(report[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  insert(2000);
  ASSERT_EQ(write(go[1], "g", 1), 1);
  std::string seen;
  char buffer[512];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, (size_t)n);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(seen, "100, then 2100");
  for (int fd : {ready[0], ready[1], go[0], go[1], report[0]}) close(fd);
}

// A reader of a file it may write leaves nothing beside it either, so a
// later writer of another user finds no files it cannot use.
TEST(ReadOnly, ReadingAWritableFileLeavesNothingBesideIt) {
  for (const char *fixture : {"", "jet4-sample.mdb"}) {
    SCOPED_TRACE(*fixture ? fixture : "driver's own file");
    TempDir dir;
    const std::string path = dir.File("snips.mdb");
    if (*fixture) {
      WriteFile(path, ReadFile(std::string(TALLIX_FIXTURES_DIR) + "/" + fixture));
    } else {
      MakeSnippetDatabase(path);
    }
    const std::set<std::string> before = Listing(dir.path);
    {
      OdbcSession s;
      ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
      EXPECT_EQ(s.Query("SELECT COUNT(*) FROM Table1").size(), 1u);
    }
    EXPECT_EQ(Listing(dir.path), before);
  }
}

}  // namespace
