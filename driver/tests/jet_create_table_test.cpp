// Tables made in genuine Access files: the program's template as
// make-template-db makes it, read by outside readers (Debian's mdbtools,
// the npm package mdb-reader) and by the driver, written through the
// driver; CREATE TABLE's refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "snippet_db.h"

namespace fs = std::filesystem;

namespace {

// Makes a fresh, uniquely named folder under /tmp for one test. Its destructor deletes the folder
// with everything in it, so a test leaves no files behind. mkdtemp fills in the XXXXXX in place,
// which is why the name is a writable array and not a literal.
struct TempFolder {
  fs::path path;
  TempFolder() {
    char name[] = "/tmp/tallix-create-XXXXXX";
    path = mkdtemp(name);
  }
  ~TempFolder() { fs::remove_all(path); }
};

// Runs a shell command; returns its standard output, and its exit code in
// *code.
std::string RunCommand(const std::string &command, int *code) {
  std::string out;
  // stderr is redirected into the pipe, so a failing tool's own message ends up in the returned
  // text and shows in the assertion output.
  FILE *p = popen((command + " 2>&1").c_str(), "r");
  // If the process cannot be started, the caller gets empty output and code -1.
  if (!p) {
    *code = -1;
    return out;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  // pclose returns a wait status, not an exit code. A command killed by a signal reports -1, the
  // same as one that could not be started.
  const int status = pclose(p);
  *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// Single quotes make the shell pass a path with spaces as one word.
std::string Quote(const std::string &s) { return "'" + s + "'"; }

// The template as the build makes it, in a folder of its own.
std::string MakeTemplate(const TempFolder &dir) {
  const std::string path = (dir.path / "template.tdb").string();
  int code = 0;
  // This is EXPECT, not ASSERT, so the path comes back even when the tool fails, and the test's
  // later steps report the failure.
  const std::string out = RunCommand(Quote(MAKE_TEMPLATE_DB) + " " + Quote(path), &code);
  EXPECT_EQ(code, 0) << out;
  return path;
}

// The snippet table's fields: name, the type mdb-schema names, the type
// mdb-reader names.
const struct {
  // The schema strings are regex fragments with escaped parentheses, because the test builds a
  // std::regex from them. Each reader string is printed exactly as it appears after "name:".
  const char *name, *schema, *reader;
} kSnippetFields[] = {
    {"ID", "Long Integer", "integer"},     {"date_recvd", "DateTime", "datetime"},
    {"author", "Text \\(255\\)", "text"},  {"email", "Text \\(255\\)", "text"},
    {"subject", "Text \\(255\\)", "text"}, {"revision", "Long Integer", "integer"},
    {"typecode", "Long Integer", "integer"}, {"msgcode", "Memo/Hyperlink \\(255\\)", "text"},
};

TEST(MakeTemplate, IsAJet4FileWithTheSnippetTable) {
  TempFolder dir;
  const std::string path = MakeTemplate(dir);
  std::ifstream in(path, std::ios::binary);
  // The header holds "Standard Jet DB" at offset 4 and the format code at 0x14. A Jet 4 file is
  // made of whole 4096-byte pages, hence the size check.
  char head[0x18] = {};
  in.read(head, sizeof head);
  EXPECT_EQ(std::string(head + 4, 15), "Standard Jet DB");
  EXPECT_EQ(head[0x14], 1) << "the format code of Jet 4";
  EXPECT_EQ(fs::file_size(path) % 4096, 0u);

  int code = 0;
  std::string out = RunCommand("mdb-tables -1 " + Quote(path), &code);
  ASSERT_EQ(code, 0) << "mdb-tables (Debian's mdbtools) must be installed: " << out;
  // With -1 the tool prints one table per line, so "Table1\n" cannot match a longer table name.
  EXPECT_NE(out.find("Table1\n"), std::string::npos) << out;

  out = RunCommand("mdb-schema --no-relations " + Quote(path) + " access", &code);
  ASSERT_EQ(code, 0) << out;
  // For ID the pattern is \[ID\]\s+Long Integer[,\s]. The trailing class stops a type from
  // matching as the prefix of a longer one.
  for (const auto &f : kSnippetFields)
    EXPECT_TRUE(std::regex_search(
        out, std::regex("\\[" + std::string(f.name) + "\\]\\s+" + f.schema + "[,\\s]")))
        << f.name << " in\n"
        << out;
  // (Its Access form prints no indexes.)
  out = RunCommand("mdb-schema --indexes " + Quote(path) + " postgres", &code);
  // The postgres form is the one that prints the primary key, and it spells the field name "id" in
  // lowercase.
  EXPECT_NE(out.find("PRIMARY KEY (\"id\")"), std::string::npos) << out;
}

// Table1 of path as mdb-reader reads it, in the canonical form of the
// project's reader comparison (jet_compare/print.mjs): a line naming the
// fields and their kinds, then a line a row.
std::string ReadWithMdbReader(const std::string &path, int *code) {
  return RunCommand(std::string("node ") + Quote(TALLIX_PRINT_SCRIPT) +
                        " --reader=mdb-reader --modules=" + Quote(TALLIX_NODE_MODULES) + " " +
                        Quote(path) + " Table1",
                    code);
}

TEST(MakeTemplate, MdbReaderReadsTheTable) {
  TempFolder dir;
  const std::string path = MakeTemplate(dir);
  int code = 0;
  const std::string out = ReadWithMdbReader(path, &code);
  ASSERT_EQ(code, 0) << "Node.js and mdb-reader (scripts/install-deps.sh) must be installed: "
                     << out;
  std::string expected = "# Table1";
  for (const auto &f : kSnippetFields) expected += std::string("\t") + f.name + ":" + f.reader;
  // Exact equality means the template must hold no rows: any row would add a line after the
  // header.
  EXPECT_EQ(out, expected + "\n");
}

TEST(MakeTemplate, TheDriverWritesRowsOutsideReadersRead) {
  TempFolder dir;
  const std::string path = MakeTemplate(dir);
  OdbcLink link;
  std::string error;
  ASSERT_TRUE(OpenLink(link, path, &error)) << error;
  // Inserts rows 1 to 3 with times 14:03:01 to :03, revision i, and a 3000-character msgcode, well
  // past the 255 that mdb-schema prints for it.
  for (int i = 1; i <= 3; ++i)
    ASSERT_TRUE(ExecSql(link,
                        "INSERT INTO Table1 (date_recvd, author, email, subject, revision, "
                        "typecode, msgcode) VALUES (#05/17/08 14:03:0" +
                            std::to_string(i) + "#, 'ann', 'a@b', 'subject " + std::to_string(i) +
                            "', " + std::to_string(i) + ", 2, '" + std::string(3000, 'x') + "')",
                        &error))
        << error;
  // ID 2 relies on the counter numbering the inserts 1, 2, 3 in order.
  ASSERT_TRUE(ExecSql(link, "UPDATE Table1 SET author = 'bob' WHERE ID = 2", &error)) << error;
  ASSERT_TRUE(ExecSql(link, "DELETE FROM Table1 WHERE ID = 3", &error)) << error;
  // The link is closed and reopened so the query reads what reached the file, not the first link's
  // state.
  CloseLink(link);

  ASSERT_TRUE(OpenLink(link, path, &error)) << error;
  std::vector<OdbcRow> rows;
  ASSERT_TRUE(QueryRows(link, "SELECT ID, author, subject, revision FROM Table1 ORDER BY ID", &rows,
                        &error))
      << error;
  CloseLink(link);
  // Row 3 was deleted, so ID 1 and ID 2 (now bob) remain.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].text, "1");
  EXPECT_EQ(rows[1][1].text, "bob");

  int code = 0;
  const std::string exported = RunCommand("mdb-export " + Quote(path) + " Table1", &code);
  ASSERT_EQ(code, 0) << exported;
  // The mdb-export line for row 2 lists ID, date, author, email, subject, revision and typecode,
  // followed by the memo.
  EXPECT_NE(exported.find("2,\"05/17/08 14:03:02\",\"bob\",\"a@b\",\"subject 2\",2,2,"),
            std::string::npos)
      << exported;
  EXPECT_EQ(exported.find("subject 3"), std::string::npos) << exported;
  const std::string read = ReadWithMdbReader(path, &code);
  ASSERT_EQ(code, 0) << read;
  EXPECT_NE(read.find("\tbob\t"), std::string::npos) << read;
}

// A copy of a genuine fixture to write to.
std::string CopyFixture(const TempFolder &dir, const std::string &name) {
  const fs::path to = dir.path / name;
  // copy_file refuses a target that already exists, so each fixture is copied into a folder once.
  fs::copy_file(fs::path(TALLIX_FIXTURES_DIR) / "jet" / name, to);
  return to.string();
}

// What CREATE TABLE answers on a genuine file: its SQLSTATE ("" when it
// succeeds).
std::string CreateState(const std::string &path, const std::string &sql) {
  OdbcLink link;
  std::string error;
  EXPECT_TRUE(OpenLink(link, path, &error)) << error;
  std::string state;
  // Anything but SQL_SUCCESS, SQL_SUCCESS_WITH_INFO included, yields a SQLSTATE. A warning would
  // therefore count as a refusal here.
  if (SQLExecDirect(link.stmt, (SQLCHAR *)sql.c_str(), SQL_NTS) != SQL_SUCCESS)
    state = GetDiagState(SQL_HANDLE_STMT, link.stmt);
  CloseLink(link);
  return state;
}

TEST(CreateTable, RefusalsLeaveTheFileAsItWas) {
  TempFolder dir;
  const std::string jet4 = CopyFixture(dir, "adox_jet4.mdb");
  const std::string jet3 = CopyFixture(dir, "delTestV1997.mdb");
  const std::string withTable = CopyFixture(dir, "indexTestV2000.mdb");
  const struct {
    const std::string *path;
    const char *sql, *state;
  } cases[] = {
      {&jet3, "CREATE TABLE t (a LONG)", "HY000"},                       // Access 97: refused
      {&withTable, "CREATE TABLE table1 (a LONG)", "42S01"},             // a name in any case
      {&jet4, "CREATE TABLE t (a LONG NOT NULL, b TEXT(10))", "HY000"},  // required: not yet
      {&jet4, "CREATE TABLE [a.b] (a LONG)", "42000"},                   // a name Access refuses
      {&withTable, "DROP TABLE Table2", "HY000"},
  };
  int code = 0;
  for (const auto &c : cases) {
    // md5sum reads the file from stdin, so its output carries no file name and two runs over the
    // same bytes print the same line.
    const std::string before = RunCommand("md5sum < " + Quote(*c.path), &code);
    EXPECT_EQ(CreateState(*c.path, c.sql), c.state) << c.sql;
    // A refusal must leave every byte as it was, checked by comparing the hash before and after.
    EXPECT_EQ(RunCommand("md5sum < " + Quote(*c.path), &code), before) << c.sql;
  }
}

TEST(CreateTable, EveryFieldTypeReadsBackThroughEachReader) {
  TempFolder dir;
  const std::string path = CopyFixture(dir, "emptyV2000.mdb");
  // An empty state means CREATE TABLE returned SQL_SUCCESS.
  ASSERT_EQ(CreateState(path,
                        "CREATE TABLE kinds (k COUNTER PRIMARY KEY, b BYTE, i SHORT, l LONG, "
                        "s SINGLE, d DOUBLE, c CURRENCY, t DATETIME, y YESNO, x TEXT(10), m MEMO, "
                        "o LONGBINARY)"),
            "");
  int code = 0;
  const std::string schema = RunCommand("mdb-schema " + Quote(path) + " access", &code);
  ASSERT_EQ(code, 0) << schema;
  // mdb-schema names SHORT "Integer", COUNTER "Long Integer", YESNO "Boolean" and LONGBINARY
  // "OLE".
  for (const char *field : {"\\[k\\]\\s+Long Integer", "\\[b\\]\\s+Byte", "\\[i\\]\\s+Integer",
                            "\\[l\\]\\s+Long Integer", "\\[s\\]\\s+Single", "\\[d\\]\\s+Double",
                            "\\[c\\]\\s+Currency", "\\[t\\]\\s+DateTime", "\\[y\\]\\s+Boolean",
                            "\\[x\\]\\s+Text \\(10\\)", "\\[m\\]\\s+Memo", "\\[o\\]\\s+OLE"})
    EXPECT_TRUE(std::regex_search(schema, std::regex(field))) << field << " in\n" << schema;

  OdbcLink link;
  std::string error;
  ASSERT_TRUE(OpenLink(link, path, &error)) << error;
  // k is left out, so the counter gives this first row 1. -1 is Access's true for the YESNO field.
  ASSERT_TRUE(ExecSql(link,
                      "INSERT INTO kinds (b, i, l, s, d, c, t, y, x, m) VALUES (200, -3, 70000, "
                      "1.5, 2.25, 3.5, #01/02/03 04:05:06#, -1, 'ten chars!', 'memo')",
                      &error))
      << error;
  std::vector<OdbcRow> rows;
  // Only k, b, i, l, x and m are read back here. The other kinds are checked through mdb-schema
  // and mdb-export.
  ASSERT_TRUE(QueryRows(link, "SELECT k, b, i, l, x, m FROM kinds", &rows, &error)) << error;
  CloseLink(link);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].text, "1");
  EXPECT_EQ(rows[0][3].text, "70000");
  EXPECT_EQ(rows[0][4].text, "ten chars!");
  const std::string exported = RunCommand("mdb-export " + Quote(path) + " kinds", &code);
  // The export line starts with k, b, i and l in field order: 1, 200, -3, 70000.
  EXPECT_NE(exported.find("1,200,-3,70000,"), std::string::npos) << exported;
}

}  // namespace
