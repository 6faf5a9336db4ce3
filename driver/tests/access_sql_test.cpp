// Access SQL semantics beyond the program's own statements, as another
// ODBC client meets them: date arithmetic, values and names, long chains of
// terms, truth values, patterns, errors Access reports, exact integers.
#include <cstdint>
#include <gtest/gtest.h>

#include "odbc_session.h"

namespace {

// Row 1 holds a date, row 2 none; subject holds a number as text in row 2.
const char *const kRows[] = {
    "INSERT INTO Table1 (date_recvd, author, subject, typecode) VALUES (#12/31/2008#, 'ann', "
    "'first', 2)",
    "INSERT INTO Table1 (author, subject, typecode) VALUES ('bob', '3', 0)",
};

// Each test gets its own temporary folder and snippet database, connects to it and adds the two
// kRows rows. The tests rely on these rows taking IDs 1 and 2 in that order, and on a third insert
// taking ID 3.
class AccessSql : public ::testing::Test {
 protected:
  TempDir dir;
  OdbcSession db;

  // An ASSERT here ends the test before its body runs. A failed connection therefore stops before
  // any insert, and a refused insert leaves no half-filled fixture.
  void SetUp() override {
    std::string path = dir.File("sql.mdb");
    MakeSnippetDatabase(path);
    Outcome o = db.ConnectTo(path);
    ASSERT_TRUE(SQL_SUCCEEDED(o.rc)) << o.message;
    for (const char *sql : kRows) ASSERT_EQ(db.Exec(sql).rc, SQL_SUCCESS) << sql;
  }

  // The single value of "SELECT <expr> FROM Table1 WHERE ID = <id>".
  Cell Value(const std::string &expr, int id = 1) {
    // When the query does not give exactly one row of one column, this returns a marked text cell
    // instead of indexing. A row that is not there (say ID 3 before any insert) then fails the
    // comparison with a readable value rather than crashing.
    Rows rows = db.Query("SELECT " + expr + " FROM Table1 WHERE ID = " + std::to_string(id));
    return rows.size() == 1 && rows[0].size() == 1 ? rows[0][0] : Cell("<no single value>");
  }

  // ORDER BY ID keeps the vector's order fixed, so it can be compared with a list such as {"1",
  // "2"}. An ID read as NULL shows as the text "NULL".
  std::vector<std::string> Ids(const std::string &where) {
    std::vector<std::string> ids;
    for (const Row &r : db.Query("SELECT ID FROM Table1 WHERE " + where + " ORDER BY ID"))
      ids.push_back(r.at(0).value_or("NULL"));
    return ids;
  }

  // Returns -1 when there is no row or the count is NULL, which no real count can be. The tests
  // compare with 2 to show that a refused statement wrote nothing.
  int64_t Count() {
    Rows rows = db.Query("SELECT COUNT(*) FROM Table1");
    return rows.empty() ? -1 : std::stoll(rows[0][0].value_or("-1"));
  }
};

// A default Cell is the NULL value (Ids reads it through value_or). Cases such as "NULL / 0"
// therefore expect Cell().
struct ValueCase {
  std::string expr;
  Cell value;
};

// state is the SQLSTATE that ExpectRefused demands. Where the cases are only run for success, as
// in DateArithmeticIsStoredAsADate, it stays empty and unread.
struct RefusalCase {
  std::string sql;
  const char *state;
};

// Refusals speak the driver's language, never SQLite's.
void ExpectRefused(OdbcSession &db, const RefusalCase &c) {
  // A refusal must be SQL_ERROR, carry the expected state and a message, and contain none of the
  // listed fragments of the engine's wording. Only the first 80 characters of the statement are
  // shown, since some run to tens of thousands.
  Outcome o = db.Exec(c.sql);
  std::string shown = c.sql.substr(0, 80);
  EXPECT_EQ(o.rc, SQL_ERROR) << shown;
  EXPECT_EQ(o.state, c.state) << shown << "\n" << o.message;
  EXPECT_FALSE(o.message.empty()) << shown;
  for (const char *leak :
       {"parser stack", "Expression tree", "too many", "tx_", "sqlite", "SQLite", "misuse"})
    EXPECT_EQ(o.message.find(leak), std::string::npos) << shown << "\n" << o.message;
}

// A date counts as a day number with the time as its fraction. For example, #1/1/2009 06:00# minus
// 12/31/2008 is one day plus six hours, 1.25. A date with a number added stays a date, while a
// date minus a date is a plain number.
TEST_F(AccessSql, DateArithmeticCountsDays) {
  const ValueCase cases[] = {
      {"date_recvd + 1", "2009-01-01 00:00:00"},
      {"1 + date_recvd", "2009-01-01 00:00:00"},
      {"date_recvd - 1", "2008-12-30 00:00:00"},
      {"date_recvd + 0.25", "2008-12-31 06:00:00"},
      {"date_recvd - #12/30/2008#", "1"},
      {"#1/1/2009 06:00# - date_recvd", "1.25"},
      {"#12/31/2008# + 1", "2009-01-01 00:00:00"},
      {"#12/31/2008# - 1", "2008-12-30 00:00:00"},
      {"#12/31/2008# - #12/30/2008#", "1"},
      {"date_recvd - 39813", "1899-12-30 00:00:00"},  // 2008-12-31 is day 39813
      {"date_recvd * 1", "39813"},
      {"-#12/31/2008#", "-39813"},
      {"#12/29/1899 06:00# - 0", "1899-12-29 06:00:00"},  // day -1.25
      {"#12/29/1899 06:00# * 1", "-1.25"},
      {"(date_recvd + 1) - date_recvd", "1"},
      {"date_recvd + '2'", "2009-01-02 00:00:00"},
  };
  for (const ValueCase &c : cases) EXPECT_EQ(Value(c.expr), c.value) << c.expr;
  // Row 2 has no date_recvd, so adding 1 to its NULL gives NULL, not day 1.
  EXPECT_EQ(Value("date_recvd + 1", 2), Cell()) << "no date plus a number is no date";
  EXPECT_EQ(Ids("date_recvd = #12/30/2008# + 1"), std::vector<std::string>{"1"});
  EXPECT_EQ(Ids("date_recvd + 1 > #12/31/2008#"), std::vector<std::string>{"1"});
  EXPECT_EQ(Ids("date_recvd > 39812"), std::vector<std::string>{"1"});
  EXPECT_EQ(Ids("date_recvd < 39813.5"), std::vector<std::string>{"1"});
  // Day 1/1/0100 minus one falls before the first date the driver takes, so the statement is
  // refused with 22008 rather than giving a wrong date.
  ExpectRefused(db, {"SELECT #1/1/0100# - 1 FROM Table1", "22008"});

  // The column's described type shows that date plus number is reported as a timestamp, not only
  // printed as one.
  SQLSMALLINT type = 0;
  ASSERT_EQ(db.Exec("SELECT date_recvd + 1 FROM Table1").rc, SQL_SUCCESS);
  SQLDescribeCol(db.stmt, 1, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr);
  EXPECT_EQ(type, SQL_TYPE_TIMESTAMP);
}

// Only success is checked here, so the states are left empty. Traced for row 1: 12/31 + 1 - 2
// gives 12/30/2008. Row 2 stays NULL. The inserted row 3 is 12/31 + 1.5, that is 2009-01-01 12:00.
// revision becomes 12/30 + 2, day 39814.
TEST_F(AccessSql, DateArithmeticIsStoredAsADate) {
  const RefusalCase writes[] = {
      {"UPDATE Table1 SET date_recvd = date_recvd + 1", ""},
      {"UPDATE Table1 SET date_recvd = date_recvd - 2 WHERE ID = 1", ""},
      {"INSERT INTO Table1 (subject, date_recvd) VALUES ('later', #12/31/2008# + 1.5)", ""},
      {"UPDATE Table1 SET revision = date_recvd + 2 WHERE ID = 1", ""},
  };
  for (const RefusalCase &w : writes) {
    Outcome o = db.Exec(w.sql);
    EXPECT_TRUE(SQL_SUCCEEDED(o.rc)) << w.sql << "\n" << o.message;
  }
  EXPECT_EQ(db.Query("SELECT date_recvd FROM Table1 ORDER BY ID"),
            (Rows{{Cell("2008-12-30 00:00:00")}, {Cell()}, {Cell("2009-01-01 12:00:00")}}));
  EXPECT_EQ(Value("revision"), Cell("39814")) << "a date in a number field is its day number";
}

// A column name inside VALUES refers to no row, so each case is refused with 42S22 whether the
// name exists or not. Count stays 2, so no case inserted a row. The quoted 'subject' that follows
// is an ordinary text.
TEST_F(AccessSql, NamesInValuesAreRefused) {
  const RefusalCase cases[] = {
      {"INSERT INTO Table1 (author) VALUES (subject)", "42S22"},
      {"INSERT INTO Table1 (author) VALUES ([subject])", "42S22"},
      {"INSERT INTO Table1 (author) VALUES (Table1.subject)", "42S22"},
      {"INSERT INTO Table1 (author, subject) VALUES ('x', 'y' & author)", "42S22"},
      {"INSERT INTO Table1 (typecode) VALUES (ID + 1)", "42S22"},
      {"INSERT INTO Table1 (author) VALUES (nothing)", "42S22"},
  };
  for (const RefusalCase &c : cases) ExpectRefused(db, c);
  EXPECT_EQ(Count(), 2);
  ASSERT_EQ(db.Exec("INSERT INTO Table1 (author) VALUES ('subject')").rc, SQL_SUCCESS);
  EXPECT_EQ(db.Query("SELECT author FROM Table1 WHERE ID = 3"), Rows{{Cell("subject")}});
}

// n copies of term joined by glue.
std::string Repeat(const std::string &term, const std::string &glue, int n) {
  std::string out = term;
  for (int i = 1; i < n; ++i) out += glue + term;
  return out;
}

TEST_F(AccessSql, LongChainsOfTermsReachAccessLimits) {
  struct ChainCase {
    const char *what;
    std::string where;
    std::vector<std::string> ids;
  };
  // Some 64 000 characters of OR terms, as many as Access takes.
  std::string longOr = Repeat("ID = 0", " OR ", 6400) + " OR ID = 2";
  // Each "ID = 0" is 6 characters and each " OR " is 4. So 6400 terms make 63996 characters, and
  // the final " OR ID = 2" brings the total to 64006.
  ASSERT_GT(longOr.size(), 64000u);
  const ChainCase cases[] = {
      {"99 ANDs", Repeat("ID > 0", " AND ", 100), {"1", "2"}},
      {"90 ORs", Repeat("ID = 0", " OR ", 90) + " OR ID = 1", {"1"}},
      {"64 000 characters of ORs", longOr, {"2"}},
      {"6000 ANDs", Repeat("typecode >= 0", " AND ", 6000) + " AND ID = 1", {"1"}},
      {"chains of chains",
       Repeat("(" + Repeat("ID = 0", " OR ", 300) + " OR ID = 2)", " AND ", 20),
       {"2"}},
      {"short ORs under ANDs",
       Repeat("(" + Repeat("ID = 0", " OR ", 15) + " OR ID = 2)", " AND ", 400),
       {"2"}},
      {"ORs of ANDs of ORs",
       Repeat("(" + Repeat("(" + Repeat("ID = 0", " OR ", 15) + " OR ID = 2)", " AND ", 20) + ")",
              " OR ", 16),
       {"2"}},
      {"ORs of ANDs",
       Repeat("ID = 1 AND typecode = 0", " OR ", 2000) + " OR ID = 2 AND typecode = 0",
       {"2"}},
      {"200 & operands", "(" + Repeat("author", " & ", 200) + ") LIKE 'annann%'", {"1"}},
      {"5000 & operands", "(" + Repeat("subject", " & ", 5000) + ") LIKE '333%3'", {"2"}},
      {"16384 distinct values and names, SELECT ID and ORDER BY ID included",
       [] {
         // Terms ID = 0 to ID = 8190 are 8191 comparisons, each with one name and one value, which
         // makes 16382. The SELECT ID and ORDER BY ID that Ids adds bring it to 16384.
         std::string terms = "ID = 0";
         for (int i = 1; i <= 8190; ++i) terms += " OR ID = " + std::to_string(i);
         return terms;
       }(),
       {"1", "2"}},
  };
  for (const ChainCase &c : cases) EXPECT_EQ(Ids(c.where), c.ids) << c.what;
  // 128 literals of one letter joined by & give one text of 128 letters. Below, 3000 copies of row
  // 1's three-letter author give 9000 characters.
  EXPECT_EQ(Value(Repeat("'a'", " & ", 128)), Cell(std::string(128, 'a')));
  EXPECT_EQ(Value(Repeat("author", " & ", 3000)).value_or("").size(), 9000u);
  // & passes over NULL operands. A chain of NULLs alone stays NULL, but a single 'x' among 299
  // NULLs gives "x".
  EXPECT_EQ(Value(Repeat("NULL", " & ", 300)), Cell()) << "& of NULLs only is NULL";
  EXPECT_EQ(Value(Repeat("NULL", " & ", 299) + " & 'x'"), Cell("x"));
}

TEST_F(AccessSql, TooComplexExpressionsAreRefusedInTheDriversWords) {
  // Nesting that SQLite could not take, however it is written; each is
  // refused with 42000 and the driver's own message.
  std::vector<RefusalCase> cases;
  // Each depth is tried in five shapes: NOT, unary minus, OR with parentheses, + with parentheses,
  // and & with parentheses.
  for (int depth : {150, 399}) {
    cases.push_back(
        {"SELECT ID FROM Table1 WHERE " + Repeat("NOT", " ", depth) + " ID = 1", "42000"});
    cases.push_back({"SELECT " + Repeat("-", " ", depth) + " 1 FROM Table1", "42000"});
    cases.push_back({"SELECT ID FROM Table1 WHERE " + Repeat("ID = 1 OR (", "", depth) + "ID = 2" +
                         std::string((size_t)depth, ')'),
                     "42000"});
    cases.push_back({"SELECT " + Repeat("1 + (", "", depth) + "1" +
                         std::string((size_t)depth, ')') + " FROM Table1",
                     "42000"});
    cases.push_back({"SELECT " + Repeat("(1 & ", "", depth) + "1" +
                         std::string((size_t)depth, ')') + " FROM Table1",
                     "42000"});
  }
  // A chain of 2000 additions is refused, while the arithmetic cases further down accept 400. 2001
  // select-list columns and 2001 ORDER BY keys are refused too.
  cases.push_back({"SELECT " + Repeat("1", " + ", 2000) + " FROM Table1", "42000"});
  cases.push_back({"SELECT " + Repeat("ID", ", ", 2001) + " FROM Table1", "42000"});
  cases.push_back({"SELECT ID FROM Table1 ORDER BY " + Repeat("ID", ", ", 2001), "42000"});
  // 8193 comparisons give 16386 names and values, and the SELECT ID makes 16387. That is three
  // more than the 16384 accepted in LongChainsOfTermsReachAccessLimits.
  std::string manyValues = "SELECT ID FROM Table1 WHERE ID = 0";
  for (int i = 1; i <= 8192; ++i) manyValues += " OR ID = " + std::to_string(i);
  cases.push_back({manyValues, "42000"});  // 16387 values and names
  cases.push_back({"SELECT " + Repeat("'a'", "&", 16385) + " FROM Table1", "42000"});
  for (const RefusalCase &c : cases) ExpectRefused(db, c);
  // Every shape takes 16 levels of nesting.
  const int depth = 16;
  // Wraps core in open and close depth times, starting from the inside. With depth 16, nest("1 +
  // (", "1", ")") is 1 plus sixteen ones, 17.
  auto nest = [&](const std::string &open, const std::string &core, const std::string &close) {
    std::string text = core;
    for (int i = 0; i < depth; ++i) text = open + text + close;
    return text;
  };
  // Sixteen NOTs of a true condition cancel out to true (-1), and sixteen minus signs leave 1.
  // Adding 1 to date_recvd sixteen times moves 12/31/2008 to 1/16/2009.
  const ValueCase nested[] = {
      {nest("NOT ", "ID = 1", ""), "-1"},
      {nest("- ", "1", ""), "1"},
      {nest("ID = 1 AND (", "ID = 1", ")"), "-1"},
      {nest("1 + (", "1", ")"), "17"},
      {nest("1 / (", "1", ")"), "1"},
      {nest("'a' & (", "'a'", ")"), std::string(17, 'a')},
      {nest("(ID = 1) = (", "TRUE", ")"), "-1"},
      {nest("(author LIKE 'a%') = (", "TRUE", ")"), "-1"},
      {nest("(", "date_recvd", " + 1)"), "2009-01-16 00:00:00"},
      {nest("#1/1/2000# - (", "0", ")"), "0"},  // date and number in turn
      {nest("'1' * (", "'1'", ")"), "1"},
  };
  for (const ValueCase &c : nested) EXPECT_EQ(Value(c.expr), c.value) << c.expr;
  // A unary plus is accepted and changes nothing, so +-+-1 is 1 and matches row 1.
  for (const char *sql :
       {"SELECT ID FROM Table1 WHERE ID = +1", "SELECT ID FROM Table1 WHERE ID = +-+-1"})
    EXPECT_EQ(db.Query(sql), Rows{{Cell("1")}}) << sql;
  // A chain of + - or * goes up to 400 terms (row 1: ID 1, typecode 2).
  const ValueCase arithmetic[] = {
      {Repeat("1", " + ", 400), "400"},
      {"10" + Repeat(" - 1 + 2", "", 199), "209"},
      {Repeat("(typecode - 2)", " * ", 399), "0"},
      {"ID" + Repeat(" * 2", "", 62), "4611686018427387904"},
      {"date_recvd" + Repeat(" + 1", "", 100) + Repeat(" - 1", "", 99), "2009-01-01 00:00:00"},
      {"'1'" + Repeat(" + 1", "", 300), "301"},
      {"'a' + 'b' + 'c' + '1'", "abc1"},  // text + text joins
      {"'2' + '1' - 1", "20"},            // '21' - 1
      {Repeat("1", " / ", 20), "1"},
  };
  // Worked values for the cases: 10 plus 199 times (-1 + 2) is 209, and ID times 2 sixty-two times
  // is 2^62. (typecode - 2) is 0 in row 1, so the product is 0. Failure messages show only the
  // first 60 characters.
  for (const ValueCase &c : arithmetic) EXPECT_EQ(Value(c.expr), c.value) << c.expr.substr(0, 60);
}

// Conditions in the select list read as -1 for true and 0 for false, and the column is described
// as SQL_SMALLINT.
TEST_F(AccessSql, TruthValuesInTheSelectListAreMinusOne) {
  const ValueCase cases[] = {
      {"ID = 1", "-1"},
      {"ID = 2", "0"},
      {"ID < 2", "-1"},
      {"author LIKE 'a%'", "-1"},
      {"author NOT LIKE 'a%'", "0"},
      {"author IS NULL", "0"},
      {"author IS NOT NULL", "-1"},
      {"NOT ID = 2", "-1"},
      {"ID = 1 AND ID > 0", "-1"},
      {"ID = 2 OR ID = 3", "0"},
      {"TRUE", "-1"},
  };
  for (const ValueCase &c : cases) EXPECT_EQ(Value(c.expr), c.value) << c.expr;
  SQLSMALLINT type = 0;
  ASSERT_EQ(db.Exec("SELECT ID = 1 FROM Table1").rc, SQL_SUCCESS);
  SQLDescribeCol(db.stmt, 1, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr);
  EXPECT_EQ(type, SQL_SMALLINT);
}

TEST_F(AccessSql, AccessErrorsAreReported) {
  const RefusalCase cases[] = {
      {"SELECT 1 / 0 FROM Table1", "22012"},
      {"SELECT ID / (typecode - typecode) FROM Table1", "22012"},
      {"SELECT 'abc' * 2 FROM Table1", "22018"},
      {"SELECT author + 1 FROM Table1", "22018"},
      {"SELECT -author FROM Table1", "22018"},
      {"UPDATE Table1 SET typecode = 1 / 0", "22012"},
      {"SELECT ID, COUNT(*) FROM Table1", "42000"},
      {"SELECT COUNT(*) + typecode FROM Table1", "42000"},
      {"SELECT COUNT(*) FROM Table1 ORDER BY ID", "42000"},
      {"SELECT * FROM Table1 ORDER BY COUNT(*)", "42000"},
      {"SELECT ID FROM Table1 WHERE COUNT(*) > 1", "42000"},
      {"UPDATE Table1 SET typecode = COUNT(*)", "42000"},
      {"DELETE FROM Table1 WHERE COUNT(*) > 0", "42000"},
      {"SELECT ID FROM Table1 WHERE author LIKE '[z-a]'", "42000"},
      {"SELECT ID FROM Table1 WHERE author LIKE '%[]%'", "42000"},
      {"SELECT ID FROM Table1 WHERE author LIKE '[!]'", "42000"},
      {"UPDATE Table1 SET author = 'x', author = 'y'", "42000"},
      {"UPDATE Table1 SET author = 'x', typecode = 1, [AUTHOR] = 'y'", "42000"},
      {"INSERT INTO Table1 (author, AUTHOR) VALUES ('x', 'y')", "42000"},
  };
  for (const RefusalCase &c : cases) ExpectRefused(db, c);
  // The count and the unchanged typecode and author values show that the refused UPDATE with 1 / 0
  // changed no row.
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(db.Query("SELECT typecode, author FROM Table1 ORDER BY ID"),
            (Rows{{Cell("2"), Cell("ann")}, {Cell("0"), Cell("bob")}}));
  // A pattern is refused even where no row is there to match it.
  ExpectRefused(db, {"SELECT ID FROM Table1 WHERE ID = 99 AND author LIKE 'a[]'", "42000"});
  ExpectRefused(db, {"UPDATE Table1 SET typecode = 1 WHERE author LIKE '[z-a]'", "42000"});
  // These are run against row 2, where subject is the text '3', so subject * 2 is 6. Spaces around
  // ' 1.5 ' are accepted. NULL / 0 is NULL, not a division error, and COUNT(*) over one row is 1.
  const ValueCase fine[] = {
      {"'3' * 2", "6"}, {"subject * 2", "6"}, {"' 1.5 ' + 1", "2.5"}, {"7 / 2", "3.5"},
      {"0 / 5", "0"},   {"NULL / 0", Cell()}, {"COUNT(*)", "1"},
  };
  for (const ValueCase &c : fine) EXPECT_EQ(Value(c.expr, 2), c.value) << c.expr;
}

// A text compared with a number, or a value its field cannot take, is
// refused as Access refuses it, when the statement is prepared: also where
// no row would be compared or written.
TEST_F(AccessSql, TypeMismatchesAreRefused) {
  const RefusalCase cases[] = {
      {"SELECT ID FROM Table1 WHERE subject > 5", "22018"},
      {"SELECT ID FROM Table1 WHERE typecode = 'abc'", "22018"},
      {"SELECT ID FROM Table1 WHERE typecode = '2'", "22018"},
      {"SELECT ID FROM Table1 WHERE 5 < author", "22018"},
      {"SELECT ID FROM Table1 WHERE ID = 99 AND subject = 3", "22018"},
      {"SELECT ID FROM Table1 WHERE (ID = 1) = 'x'", "22018"},
      {"SELECT ID FROM Table1 WHERE author & 'x' = ID", "22018"},
      {"SELECT subject = 3 FROM Table1", "22018"},
      {"SELECT ID FROM Table1 WHERE date_recvd = 'someday'", "22018"},
      {"DELETE FROM Table1 WHERE author = 1", "22018"},
      {"UPDATE Table1 SET typecode = 1 WHERE subject <> 0", "22018"},
      {"UPDATE Table1 SET typecode = '0x10'", "22018"},
      {"INSERT INTO Table1 (typecode) VALUES ('0x10')", "22018"},
      {"INSERT INTO Table1 (typecode) VALUES ('inf')", "22018"},
      {"INSERT INTO Table1 (typecode) VALUES ('1,5')", "22018"},
      {"UPDATE Table1 SET typecode = 'abc' WHERE ID = 99", "22018"},
      {"UPDATE Table1 SET date_recvd = 'someday' WHERE ID = 99", "22018"},
      {"SELECT '0x10' + 1 FROM Table1", "22018"},
  };
  for (const RefusalCase &c : cases) ExpectRefused(db, c);
  EXPECT_EQ(Count(), 2);
  // Both rows keep their typecodes, 2 and 0, so none of the refused writes reached the table.
  EXPECT_EQ(db.Query("SELECT typecode FROM Table1 ORDER BY ID"), (Rows{{Cell("2")}, {Cell("0")}}));
  // The statement is refused as it is prepared.
  ASSERT_EQ(SQLFreeStmt(db.stmt, SQL_CLOSE), SQL_SUCCESS);
  SQLRETURN rc = SQLPrepare(db.stmt, (SQLCHAR *)"SELECT ID FROM Table1 WHERE subject > 5", SQL_NTS);
  EXPECT_EQ(Diagnose(SQL_HANDLE_STMT, db.stmt, rc).state, "22018");
  // Numbers written as text still go into number fields, text compares
  // with text, a date with a date's text or a number.
  const char *const fine[] = {
      "UPDATE Table1 SET typecode = ' 6' WHERE ID = 2",
      "UPDATE Table1 SET revision = '1E2' WHERE ID = 2",
      "UPDATE Table1 SET revision = revision + '-1.5' WHERE ID = 2",
  };
  // Traced for row 2: typecode ' 6' becomes 6, revision '1E2' becomes 100, and 100 + '-1.5' reads
  // back as 98.
  for (const char *sql : fine) EXPECT_EQ(db.Exec(sql).rc, SQL_SUCCESS) << sql;
  EXPECT_EQ(db.Query("SELECT typecode, revision FROM Table1 WHERE ID = 2"),
            (Rows{{Cell("6"), Cell("98")}}));
  const std::pair<const char *, std::vector<std::string>> found[] = {
      {"subject = '3'", {"2"}},
      {"date_recvd = '12/31/2008'", {"1"}},
      {"date_recvd > 39812", {"1"}},
      {"typecode LIKE '6'", {"2"}},
  };
  for (const auto &f : found) EXPECT_EQ(Ids(f.first), f.second) << f.first;
}

// The inserted text holds NUL bytes in the statement itself. The reads, & and = below show that no
// step cuts the value at the first NUL.
TEST_F(AccessSql, TextWithNulBytesReadsBackWhole) {
  const std::string text("a\0b\0", 4);
  ASSERT_EQ(
      db.Exec("INSERT INTO Table1 (author, msgcode) VALUES ('" + text + "', 'x" + text + "y')").rc,
      SQL_SUCCESS);
  EXPECT_EQ(db.Query("SELECT author, msgcode FROM Table1 WHERE ID = 3"),
            (Rows{{Cell(text), Cell("x" + text + "y")}}));
  EXPECT_EQ(Value("author & '!'", 3), Cell(text + "!"));
  EXPECT_EQ(Ids("author = '" + text + "'"), std::vector<std::string>{"3"});
  // 'a' does not equal "a\0b\0", so the comparison uses the whole value and not only its part
  // before the first NUL.
  EXPECT_EQ(Ids("author = 'a'"), std::vector<std::string>{});
  // A bound column gets the whole value too.
  char buffer[16] = {};
  SQLLEN indicator = 0;
  ASSERT_EQ(db.Exec("SELECT author FROM Table1 WHERE ID = 3").rc, SQL_SUCCESS);
  ASSERT_EQ(SQLBindCol(db.stmt, 1, SQL_C_CHAR, buffer, sizeof buffer, &indicator), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(db.stmt), SQL_SUCCESS);
  EXPECT_EQ(indicator, 4);
  EXPECT_EQ(std::string(buffer, 4), text);
}

// 9007199254740993 is 2^53 + 1, which a double cannot hold exactly. These cases show integers read
// both as SQL_C_SBIGINT and as text without passing through a double, including INT64_MIN written
// with and without a space after the minus.
TEST_F(AccessSql, LargeIntegersReadExactly) {
  struct IntCase {
    const char *expr;
    long long value;
  };
  const IntCase cases[] = {
      {"9007199254740993", 9007199254740993LL},
      {"ID + 9007199254740992", 9007199254740993LL},
      {"9223372036854775807", 9223372036854775807LL},
      {"-9223372036854775807", -9223372036854775807LL},
      {"-9007199254740993", -9007199254740993LL},
      {"-9223372036854775808", INT64_MIN},
      {"- 9223372036854775808", INT64_MIN},
  };
  for (const IntCase &c : cases) {
    ASSERT_EQ(db.Exec(std::string("SELECT ") + c.expr + " FROM Table1 WHERE ID = 1").rc,
              SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(db.stmt), SQL_SUCCESS);
    SQLBIGINT big = 0;
    SQLLEN indicator = 0;
    EXPECT_EQ(SQLGetData(db.stmt, 1, SQL_C_SBIGINT, &big, 0, &indicator), SQL_SUCCESS) << c.expr;
    EXPECT_EQ(big, c.value) << c.expr;
    EXPECT_EQ(Value(c.expr), Cell(std::to_string(c.value))) << c.expr;
  }
  SQLSMALLINT type = 0;
  // A literal beyond a Long is described as SQL_DOUBLE, yet the reads above still return it
  // exactly. 2147483647 fits a Long and is described as SQL_INTEGER.
  ASSERT_EQ(db.Exec("SELECT 9007199254740993, 2147483647 FROM Table1").rc, SQL_SUCCESS);
  SQLDescribeCol(db.stmt, 1, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr);
  EXPECT_EQ(type, SQL_DOUBLE) << "beyond a Long";
  SQLDescribeCol(db.stmt, 2, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr);
  EXPECT_EQ(type, SQL_INTEGER);
  SQLUBIGINT ubig = 0;
  SQLINTEGER small = 0;
  SQLLEN indicator = 0;
  ASSERT_EQ(db.Exec("SELECT 9007199254740993 FROM Table1 WHERE ID = 1").rc, SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(db.stmt), SQL_SUCCESS);
  EXPECT_EQ(SQLGetData(db.stmt, 1, SQL_C_UBIGINT, &ubig, 0, &indicator), SQL_SUCCESS);
  EXPECT_EQ(ubig, 9007199254740993ULL);
  // The statement is run again because its one column was already read. Asked for as SQL_C_SLONG,
  // a value above 2147483647 fails with 22003 instead of being truncated.
  ASSERT_EQ(db.Exec("SELECT 9007199254740993 FROM Table1 WHERE ID = 1").rc, SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(db.stmt), SQL_SUCCESS);
  EXPECT_EQ(SQLGetData(db.stmt, 1, SQL_C_SLONG, &small, 0, &indicator), SQL_ERROR);
  EXPECT_EQ(Diagnose(SQL_HANDLE_STMT, db.stmt, SQL_ERROR).state, "22003");
}

}  // namespace

namespace {

// Text sorts and compares in Access's General order: an accented letter
// with its plain letter, the hyphen ignored (but not lost: "co-op" is not
// "coop"), letter case not counted.
TEST_F(AccessSql, TextSortsAndComparesInTheGeneralOrder) {
  // Seven words are inserted. Both ORDER BY directions list them in General order, with ä next to
  // a, é next to e, and -b sorting as b.
  ASSERT_EQ(db.Exec("CREATE TABLE Words (w TEXT(20))").rc, SQL_SUCCESS);
  for (const char *w : {"-b", "a", "e", "f", "z", "\xE4", "\xE9"})
    ASSERT_EQ(db.Exec(std::string("INSERT INTO Words (w) VALUES ('") + w + "')").rc, SQL_SUCCESS)
        << w;
  EXPECT_EQ(db.Query("SELECT w FROM Words ORDER BY w"),
            (Rows{{"a"}, {"\xE4"}, {"-b"}, {"e"}, {"\xE9"}, {"f"}, {"z"}}));
  EXPECT_EQ(db.Query("SELECT w FROM Words ORDER BY w DESC"),
            (Rows{{"z"}, {"f"}, {"\xE9"}, {"e"}, {"-b"}, {"\xE4"}, {"a"}}));
  const struct {
    const char *condition;
    bool holds;
  } comparisons[] = {
      {"'a' = 'A'", true},         {"'\xE4' = '\xC4'", true},  {"'a' = '\xE4'", false},
      {"'\xE4' < 'b'", true},      {"'-b' > 'a'", true},       {"'-b' < 'c'", true},
      {"'co-op' = 'coop'", false}, {"'coop' < 'co-op'", true}, {"'Zebra' > 'apple'", true},
      {"'a' < 'a '", true},
  };
  // The condition is added with AND to w = 'a', which only the row "a" meets. The count is
  // therefore 1 exactly when the condition holds and 0 otherwise.
  for (const auto &c : comparisons)
    EXPECT_EQ(db.Query(std::string("SELECT COUNT(*) FROM Words WHERE w = 'a' AND ") + c.condition),
              Rows{{Cell(c.holds ? "1" : "0")}})
        << c.condition;
}

}  // namespace
