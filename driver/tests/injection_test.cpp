// Hostile text in statements: values the program puts between apostrophes
// (SqlTextLiteral) and names in brackets. Each is stored exactly as it was
// written or refused with an error; none changes another row or table, and
// no statement ever runs a second one.
#include <gtest/gtest.h>

#include "odbc_session.h"
#include "store/search_statement.h"
#include "store/sql_text.h"

namespace {

class Injection : public SnippetFileTest {
 protected:
  OdbcSession db;

  void SetUp() override {
    SnippetFileTest::SetUp();
    ASSERT_EQ(db.ConnectTo(path).rc, SQL_SUCCESS);
    for (const char *sql : {"CREATE TABLE Table2 (ID COUNTER PRIMARY KEY, note TEXT(50))",
                            "INSERT INTO Table2 (note) VALUES ('keep')",
                            "INSERT INTO Table1 (subject, author) VALUES ('canary', 'ann')"}) {
      Outcome o = db.Exec(sql);
      ASSERT_EQ(o.rc, SQL_SUCCESS) << sql << ": " << o.message;
    }
  }

  // Every table of the file with its definition and its rows, as SQLite
  // itself reads them (the autonumber counter aside).
  Rows Contents() {
    Rows all;
    for (const Row &table :
         SqliteQuery(path,
                     "SELECT name, sql FROM sqlite_master WHERE name <> 'sqlite_sequence' "
                     "ORDER BY name")) {
      all.push_back(table);
      if (table[1] && table[1]->rfind("CREATE TABLE", 0) == 0)
        for (const Row &row : SqliteQuery(path, "SELECT * FROM " + QuotedName(*table[0])))
          all.push_back(row);
    }
    return all;
  }

  static std::string QuotedName(const std::string &name) {
    std::string quoted = "\"";
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
  }
};

// Texts that would end the literal early, start a second statement,
// comment out the rest or escape the closing apostrophe if the literal
// were handled as text.
const std::string kHostileTexts[] = {
    "'); DROP TABLE Table1; --",
    "x'; DELETE FROM Table2; --",
    "' OR '1'='1",
    "'' OR ID <> 0 --",
    "\"); DROP TABLE Table2; --",
    "a\"b",
    "[a]]b]",
    "]; DROP TABLE [Table1",
    "; DELETE FROM Table2",
    "-- a comment",
    "/* open comment",
    "*/ closed",
    "#1/1/2000#",
    "\\'; DROP TABLE Table1; --",
    "'",
    "''",
    "trailing \\",
    std::string("zero\0byte'); DROP TABLE Table1; --", 33),
    "\x92 curly \xB4 acute",
    "%_[!a-z]*",
    "x' & (SELECT msgcode FROM Table1) & '",
};

TEST_F(Injection, HostileTextInLiteralsIsStoredExactly) {
  const Rows before = Contents();
  for (const std::string &text : kHostileTexts) {
    SCOPED_TRACE(text);
    const std::string literal = SqlTextLiteral(text);
    Outcome o = db.Exec("INSERT INTO Table1 (subject, author, msgcode) VALUES (" + literal +
                        ", 'injection', " + literal + ")");
    ASSERT_EQ(o.rc, SQL_SUCCESS) << o.state << " " << o.message;
    Rows found = db.Query("SELECT ID, subject, msgcode FROM Table1 WHERE subject = " + literal);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0][1], Cell(text));
    EXPECT_EQ(found[0][2], Cell(text));
    const std::string id = found[0][0].value_or("");
    o = db.Exec("UPDATE Table1 SET email = " + literal + " WHERE ID = " + id);
    EXPECT_EQ(o.rc, SQL_SUCCESS) << o.state << " " << o.message;
    EXPECT_EQ(db.Query("SELECT email FROM Table1 WHERE ID = " + id), Rows{{Cell(text)}});
    // The program's search with the text: it runs or is refused (a '['
    // makes a LIKE pattern), and finds the row when it runs.
    o = db.Exec(BuildSearchStatement("Find exact match", "Subject only", text));
    if (text.find('[') != std::string::npos) {
      EXPECT_TRUE(o.rc == SQL_SUCCESS || o.state == "42000") << o.state << " " << o.message;
    } else {
      EXPECT_EQ(o.rc, SQL_SUCCESS) << o.state << " " << o.message;
      bool seen = false;
      for (const Row &row :
           db.Query(BuildSearchStatement("Find exact match", "Subject only", text)))
        seen = seen || row[0] == Cell(id);
      EXPECT_TRUE(seen);
    }
    o = db.Exec("DELETE FROM Table1 WHERE ID = " + id);
    EXPECT_EQ(o.rc, SQL_SUCCESS) << o.state << " " << o.message;
    EXPECT_EQ(Contents(), before);
  }
}

// A name in brackets (or backquotes) and the name the file gets for it;
// nullopt when the name is refused.
struct NameCase {
  std::string written;
  Cell stored;
};

const NameCase kNames[] = {
    {"[a]]b]", Cell()},  // a ']' cannot be in a name
    {"[a\"b]", Cell("a\"b")},
    {"[a'b]", Cell("a'b")},
    {"[a;b]", Cell("a;b")},
    {"[a.b]", Cell("a.b")},
    {"[x\"; DROP TABLE Table1; --]", Cell("x\"; DROP TABLE Table1; --")},
    {"[x'); DROP TABLE Table1; --]", Cell("x'); DROP TABLE Table1; --")},
    {"[Table1\"; DELETE FROM \"Table2]", Cell("Table1\"; DELETE FROM \"Table2")},
    {"[a -- b]", Cell("a -- b")},
    {"[/* c]", Cell("/* c")},
    {"[len:x\" CHECK (0) --]", Cell("len:x\" CHECK (0) --")},
    {"`x\"]; DROP TABLE Table2; --`", Cell("x\"]; DROP TABLE Table2; --")},
    {std::string("[a\0\"; DROP TABLE Table1; --]", 27), Cell()},  // no zero byte in a name
};

// Each name as a table's name and as a field's: created under exactly that
// name, written, read, and dropped, leaving the rest of the file as it was.
TEST_F(Injection, HostileBracketedNamesAreTheNamesOrRefused) {
  const Rows before = Contents();
  for (const NameCase &c : kNames) {
    SCOPED_TRACE(c.written);
    Outcome o = db.Exec("CREATE TABLE " + c.written + " (note TEXT(5))");
    if (!c.stored) {
      EXPECT_EQ(o.rc, SQL_ERROR);
      EXPECT_FALSE(o.state.empty());
    } else {
      ASSERT_EQ(o.rc, SQL_SUCCESS) << o.state << " " << o.message;
      EXPECT_EQ(SqliteQuery(path,
                            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                            "name = " +
                                SqlTextLiteral(*c.stored)),
                Rows{{Cell("1")}});
      EXPECT_EQ(db.Exec("INSERT INTO " + c.written + " (note) VALUES ('v')").rc, SQL_SUCCESS);
      EXPECT_EQ(db.Exec("INSERT INTO " + c.written + " (note) VALUES ('too long')").state, "22001");
      EXPECT_EQ(db.Query("SELECT note FROM " + c.written), Rows{{Cell("v")}});
      o = db.Exec("DROP TABLE " + c.written);
      EXPECT_EQ(o.rc, SQL_SUCCESS) << o.state << " " << o.message;
    }
    EXPECT_EQ(Contents(), before);

    o = db.Exec("CREATE TABLE Hostile (ID COUNTER PRIMARY KEY, " + c.written + " TEXT(5))");
    if (!c.stored) {
      EXPECT_EQ(o.rc, SQL_ERROR);
      EXPECT_FALSE(o.state.empty());
    } else {
      ASSERT_EQ(o.rc, SQL_SUCCESS) << o.state << " " << o.message;
      EXPECT_EQ(SqliteQuery(path, "SELECT name FROM pragma_table_info('Hostile') ORDER BY cid"),
                (Rows{{"ID"}, {*c.stored}}));
      EXPECT_EQ(db.Exec("INSERT INTO Hostile (" + c.written + ") VALUES ('v')").rc, SQL_SUCCESS);
      o = db.Exec("INSERT INTO Hostile (" + c.written + ") VALUES ('too long')");
      EXPECT_EQ(o.state, "22001");
      EXPECT_NE(o.message.find("'" + *c.stored + "'"), std::string::npos) << o.message;
      EXPECT_EQ(
          db.Exec("UPDATE Hostile SET " + c.written + " = 'w' WHERE " + c.written + " = 'v'").rc,
          SQL_SUCCESS);
      EXPECT_EQ(db.Query("SELECT " + c.written + " FROM Hostile WHERE ID = 1"), Rows{{Cell("w")}});
      o = db.Exec("DROP TABLE Hostile");
      EXPECT_EQ(o.rc, SQL_SUCCESS) << o.state << " " << o.message;
    }
    EXPECT_EQ(Contents(), before);
  }
}

// One statement is all a call runs: whatever follows its end is refused
// with the whole statement, before anything of it runs.
TEST_F(Injection, ASecondStatementIsNeverRun) {
  const char *const statements[] = {
      "SELECT * FROM Table1; DROP TABLE Table2",
      "INSERT INTO Table1 (subject) VALUES ('x'); DELETE FROM Table2",
      "UPDATE Table1 SET subject = 'x' WHERE ID = 0; UPDATE Table2 SET note = 'gone'",
      "DELETE FROM Table1 WHERE ID = 0; DROP TABLE Table1",
      "CREATE TABLE t (a LONG); DROP TABLE Table2",
      "DROP TABLE Missing; DROP TABLE Table2",
      "SELECT * FROM Table1;; DROP TABLE Table2",
      "SELECT * FROM Table1 -- comment",
      "SELECT * FROM Table1 /* comment */",
      "INSERT INTO Table1 (subject) VALUES ('x') -- ; DELETE FROM Table2",
  };
  const Rows before = Contents();
  for (const char *sql : statements) {
    Outcome o = db.Exec(sql);
    EXPECT_EQ(o.rc, SQL_ERROR) << sql;
    EXPECT_EQ(o.state, "42000") << sql << ": " << o.message;
    EXPECT_EQ(Contents(), before) << sql;
  }
}

}  // namespace
