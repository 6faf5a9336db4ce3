// Relationships with enforced integrity kept as SQL writes genuine Access
// files: in the genuine fixtures Access made with relationships, and in a
// small file of tables made by the driver with relationships added to
// MSysRelationships as Access writes them. A refused statement leaves the
// file byte for byte as it was; after an accepted one the outside readers
// and jet-check agree with the driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/driver_error.h"
#include "jet/jet_catalog.h"
#include "jet/jet_journal.h"
#include "jet/jet_relations.h"
#include "jet/jet_table_write.h"
#include "odbc_session.h"
#include "outside_readers.h"

namespace fs = std::filesystem;

namespace {

// Joins the fixtures directory with a name that may carry a subdirectory, so "jet/emptyV2000.mdb"
// gives a path inside the jet folder of the fixtures.
std::string Fixture(const std::string &name) {
  return std::string(TALLIX_FIXTURES_DIR) + "/" + name;
}

// A relationship as Access lists it in MSysRelationships: the referencing
// table and fields, the referenced ones, its grbit.
struct Relation {
  // The two field lists pair up by position: AddRelationships indexes both with one counter over
  // fields, so referencedFields must be at least as long as fields.
  const char *name, *table;
  std::vector<const char *> fields;
  const char *referenced;
  std::vector<const char *> referencedFields;
  uint32_t grbit;
};

// Adds the rows of each relationship to MSysRelationships of the file at
// path, below ODBC, through the Jet writer, and commits them.
void AddRelationships(const std::string &path, const std::vector<Relation> &relations) {
  // The same open file is written through by JetInsertTableRow and committed by JetCommit below.
  std::shared_ptr<JetFile> file = OpenJetFile(path, path, true);
  // Page 0 means no catalog entry was named MSysRelationships, and the ASSERT below then returns
  // from this function before anything is written.
  uint32_t page = 0;
  for (const JetCatalogEntry &e : ReadJetCatalog(*file, true))
    if (e.name == "MSysRelationships") page = e.definitionPage;
  ASSERT_NE(page, 0u) << "the file has no MSysRelationships";
  // The table definition gives the column order that each inserted row's values must follow.
  JetTable table = ReadJetTable(*file, page, "MSysRelationships");
  // These two helpers build the only kinds of value the catalog's relationship rows need here:
  // text held in bytes and whole numbers held in integer.
  auto text = [](const std::string &s) {
    JetValue v;
    v.kind = JetValue::Text;
    v.bytes = s;
    return v;
  };
  auto number = [](int64_t n) {
    JetValue v;
    v.kind = JetValue::Integer;
    v.integer = n;
    return v;
  };
  // Each field pair gets its own row, and every row repeats the name, grbit and field count.
  // PairParentPairChild therefore writes two rows, with icolumn 0 and 1 and ccolumn 2 in both, so
  // the eight relationships give nine rows.
  for (const Relation &r : relations)
    for (size_t i = 0; i < r.fields.size(); ++i) {
      std::vector<JetValue> values;
      // The values are pushed in the table's own column order, so JetInsertTableRow receives them
      // aligned. An unknown column ends the whole function through FAIL() before JetCommit is
      // reached.
      for (const JetColumn &c : table.columns) {
        if (c.name == "szRelationship")
          values.push_back(text(r.name));
        else if (c.name == "grbit")
          values.push_back(number(r.grbit));
        else if (c.name == "ccolumn")
          values.push_back(number((int64_t)r.fields.size()));
        else if (c.name == "icolumn")
          values.push_back(number((int64_t)i));
        else if (c.name == "szObject")
          values.push_back(text(r.table));
        else if (c.name == "szColumn")
          values.push_back(text(r.fields[i]));
        else if (c.name == "szReferencedObject")
          values.push_back(text(r.referenced));
        else if (c.name == "szReferencedColumn")
          values.push_back(text(r.referencedFields[i]));
        else
          FAIL() << "MSysRelationships has a field the test does not know: " << c.name;
      }
      JetInsertTableRow(*file, table, values);
    }
  // One commit after every row has been inserted.
  JetCommit(*file);
}

// Runs statements through the driver, each of which must succeed.
void ExecAll(const std::string &path, const std::vector<std::string> &statements) {
  // Each ASSERT returns only from ExecAll, so the first failing statement skips the rest. The
  // caller goes on unless it checks HasFatalFailure, as the fixture's tests do.
  OdbcSession s;
  Outcome o = s.ConnectTo(path);
  ASSERT_TRUE(SQL_SUCCEEDED(o.rc)) << o.message;
  for (const std::string &sql : statements) {
    o = s.Exec(sql);
    ASSERT_TRUE(SQL_SUCCEEDED(o.rc)) << sql << ": " << o.message;
  }
}

// The small file: tables made by the driver in a copy of Access 2000's
// empty database, rows in them, then the relationships between them.
//   Parent <- Child                 enforced, nothing cascades
//   DelParent <- DelChild <- DelGrand   deletes cascade;
//              DelChild <- Blocker       enforced, no cascade
//   UpdParent <- UpdChild           updates cascade
//   LooseParent <- LooseChild       integrity not enforced
//   PairParent (A, B) <- PairChild (A, B)  two fields, enforced
//   Staff.Boss -> Staff.ID          to itself, deletes cascade
void MakeRelationsFile(const std::string &path) {
  // Overwriting lets the file be rebuilt at a path that already holds one.
  fs::copy_file(Fixture("jet/emptyV2000.mdb"), path, fs::copy_options::overwrite_existing);
  ExecAll(path, {"CREATE TABLE Parent (ID LONG PRIMARY KEY, Name TEXT(50))",
                 "CREATE TABLE Child (ID LONG PRIMARY KEY, ParentID LONG, Note TEXT(50))",
                 "CREATE TABLE DelParent (ID LONG PRIMARY KEY)",
                 "CREATE TABLE DelChild (ID LONG PRIMARY KEY, ParentID LONG)",
                 "CREATE TABLE DelGrand (ID LONG PRIMARY KEY, ChildID LONG)",
                 "CREATE TABLE Blocker (ID LONG PRIMARY KEY, ChildID LONG)",
                 "CREATE TABLE UpdParent (ID LONG PRIMARY KEY, Name TEXT(50))",
                 "CREATE TABLE UpdChild (ID LONG PRIMARY KEY, ParentID LONG)",
                 "CREATE TABLE LooseParent (ID LONG PRIMARY KEY)",
                 "CREATE TABLE LooseChild (ID LONG PRIMARY KEY, ParentID LONG)",
                 "CREATE TABLE PairParent (ID LONG PRIMARY KEY, A LONG, B TEXT(10))",
                 "CREATE TABLE PairChild (ID LONG PRIMARY KEY, A LONG, B TEXT(10))",
                 "CREATE TABLE Staff (ID LONG PRIMARY KEY, Boss LONG)"});
  // Rows first: a relationship added later is not checked against them.
  ExecAll(path,
          {"INSERT INTO Parent VALUES (1, 'one')",      "INSERT INTO Parent VALUES (2, 'two')",
           "INSERT INTO Parent VALUES (3, 'three')",    "INSERT INTO Child VALUES (10, 1, 'a')",
           "INSERT INTO Child VALUES (11, 1, 'b')",     "INSERT INTO Child VALUES (12, 2, 'c')",
           "INSERT INTO Child VALUES (13, NULL, 'd')",  "INSERT INTO DelParent VALUES (1)",
           "INSERT INTO DelParent VALUES (2)",          "INSERT INTO DelChild VALUES (10, 1)",
           "INSERT INTO DelChild VALUES (11, 1)",       "INSERT INTO DelChild VALUES (12, 2)",
           "INSERT INTO DelGrand VALUES (100, 10)",     "INSERT INTO DelGrand VALUES (101, 12)",
           "INSERT INTO Blocker VALUES (200, 11)",      "INSERT INTO UpdParent VALUES (1, 'one')",
           "INSERT INTO UpdParent VALUES (2, 'two')",   "INSERT INTO UpdChild VALUES (10, 1)",
           "INSERT INTO UpdChild VALUES (11, 1)",       "INSERT INTO UpdChild VALUES (12, 2)",
           "INSERT INTO LooseParent VALUES (1)",        "INSERT INTO LooseChild VALUES (10, 1)",
           "INSERT INTO PairParent VALUES (1, 1, 'x')", "INSERT INTO PairParent VALUES (2, 2, 'y')",
           "INSERT INTO PairChild VALUES (10, 1, 'x')", "INSERT INTO Staff VALUES (1, NULL)",
           "INSERT INTO Staff VALUES (2, 1)",           "INSERT INTO Staff VALUES (3, 2)",
           "INSERT INTO Staff VALUES (4, NULL)"});
  // A grbit of 0 here means enforced with nothing cascading. StaffStaff names Staff on both sides,
  // so a cascade delete can follow the Boss chain within a single table.
  AddRelationships(
      path,
      {{"ParentChild", "Child", {"ParentID"}, "Parent", {"ID"}, 0},
       {"DelParentDelChild",
        "DelChild",
        {"ParentID"},
        "DelParent",
        {"ID"},
        kJetRelationCascadeDelete},
       {"DelChildDelGrand", "DelGrand", {"ChildID"}, "DelChild", {"ID"}, kJetRelationCascadeDelete},
       {"DelChildBlocker", "Blocker", {"ChildID"}, "DelChild", {"ID"}, 0},
       {"UpdParentUpdChild",
        "UpdChild",
        {"ParentID"},
        "UpdParent",
        {"ID"},
        kJetRelationCascadeUpdate},
       {"LooseParentLooseChild",
        "LooseChild",
        {"ParentID"},
        "LooseParent",
        {"ID"},
        kJetRelationNotEnforced},
       {"PairParentPairChild", "PairChild", {"A", "B"}, "PairParent", {"A", "B"}, 0},
       {"StaffStaff", "Staff", {"Boss"}, "Staff", {"ID"}, kJetRelationCascadeDelete}});
}

// A statement on a fresh copy of a file: "" when it must succeed, else the
// SQLSTATE and a part of the message it must fail with; after it, a query
// and the rows it must give (each row its cells joined by ",", NULL as
// "-").
struct Case {
  // An empty state means the statement must succeed and message is then unused. Otherwise message
  // needs only to appear somewhere inside the driver's message, so a fragment such as kIncludes is
  // enough.
  const char *what, *sql, *state, *message, *query;
  std::vector<std::string> rows;
};

// Each row becomes one string: cells {"20","3"} give "20,3", and a single null cell gives "-". The
// test expectations are written in this form.
std::vector<std::string> Joined(const Rows &rows) {
  std::vector<std::string> out;
  for (const Row &row : rows) {
    std::string line;
    // The leading comma is added only from the second cell on.
    for (size_t i = 0; i < row.size(); ++i) line += (i ? "," : "") + (row[i] ? *row[i] : "-");
    out.push_back(line);
  }
  return out;
}

// Runs each case on its own copy of original (named fixture for the
// outside readers).
void RunCases(const std::string &original, const std::string &fixture,
              const std::vector<Case> &cases) {
  // Every case copies over the same case.mdb, so each statement starts from the untouched original
  // and no case sees another's changes.
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.sql);
    const std::string path = dir.File("case.mdb");
    fs::copy_file(original, path, fs::copy_options::overwrite_existing);
    // These bytes, taken before the driver connects, are what a refused statement must leave
    // unchanged.
    const std::string before = ReadFile(path);
    {
      // The braces destroy the session before the file is read again below.
      OdbcSession s;
      Outcome o = s.ConnectTo(path);
      ASSERT_TRUE(SQL_SUCCEEDED(o.rc)) << o.message;
      o = s.Exec(c.sql);
      // A non-empty state marks a statement that must be refused.
      if (*c.state) {
        EXPECT_FALSE(SQL_SUCCEEDED(o.rc));
        EXPECT_EQ(o.state, c.state) << o.message;
        EXPECT_NE(o.message.find(c.message), std::string::npos) << o.message;
      } else {
        EXPECT_TRUE(SQL_SUCCEEDED(o.rc)) << o.state << " " << o.message;
      }
      // The query runs in the same session whether the statement passed or failed, so it shows
      // what the driver itself now sees.
      EXPECT_EQ(Joined(s.Query(c.query)), c.rows);
    }
    // A refused statement is checked byte for byte. An accepted one is checked instead by the
    // outside readers, which are given the fixture's name.
    if (*c.state)
      EXPECT_TRUE(ReadFile(path) == before) << "a refused statement changed the file";
    else
      EXPECT_EQ(OutsideReadersDisagree(path, fixture), "");
  }
}

// Shared fragments for cases where the exact table in the message is not checked.
constexpr const char *kRequired = "a related record is required in table ";
constexpr const char *kIncludes = "includes related records";

// The relations file is built once for the whole suite. Tests then either read it or work on
// copies made by RunCases, so the shared file itself stays unchanged.
class RelationsFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The TempDir is allocated on the heap so that it, and the file inside it, outlive each single
    // test until TearDownTestSuite.
    dir = new TempDir();
    path = dir->File("relations.mdb");
    MakeRelationsFile(path);
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  static TempDir *dir;
  static std::string path;
};
TempDir *RelationsFile::dir = nullptr;
std::string RelationsFile::path;

TEST_F(RelationsFile, IsReadByTheOutsideReadersAndListsItsRelationships) {
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(OutsideReadersDisagree(path, "emptyV2000.mdb"), "");
  std::shared_ptr<JetFile> file = OpenJetFile(path, path);
  const std::vector<JetRelationship> all = ReadJetRelationships(*file);
  // Eight is the number of relationships AddRelationships added. Indexes 5 and 6 assume they are
  // read back in the order they were added: LooseParentLooseChild, then PairParentPairChild.
  ASSERT_EQ(all.size(), 8u);
  EXPECT_EQ(all[6].name, "PairParentPairChild");
  EXPECT_EQ(all[6].fields, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(all[6].referencedFields, (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(all[5].Enforced());
}

// Traces: deleting every Parent is refused as a whole, so the count stays 3 even though parent 3
// has no children. Deleting DelParent 2 cascades to DelChild 12 and then to DelGrand 101, leaving
// 100. Deleting DelParent 1 would cascade to DelChild 10 and 11, but Blocker 200 points at 11
// without a cascade, so the whole delete is refused and DelChild keeps 3 rows.
TEST_F(RelationsFile, StatementsKeepTheRules) {
  ASSERT_FALSE(HasFatalFailure());
  // Traces: updating UpdParent 1 to 5 carries UpdChild 10 and 11 to 5, while 12 keeps 2. PairChild
  // (2,'Y') matches PairParent (2,'y') because letter case does not count. (7,NULL) passes because
  // a key with a NULL part is not checked. Changing B of PairParent 1 would orphan PairChild
  // (1,'x'). Deleting Staff 1 cascades to 2 and then to 3, leaving 4. Staff 5 naming itself as
  // boss is accepted.
  const std::vector<Case> cases = {
      {"child with its parent",
       "INSERT INTO Child VALUES (20, 3, 'n')",
       "",
       "",
       "SELECT ID, ParentID FROM Child WHERE ID = 20",
       {"20,3"}},
      {"child without parent",
       "INSERT INTO Child VALUES (20, 9, 'n')",
       "23000",
       "a related record is required in table 'Parent'",
       "SELECT COUNT(*) FROM Child",
       {"4"}},
      {"child with a NULL key",
       "INSERT INTO Child VALUES (20, NULL, 'n')",
       "",
       "",
       "SELECT COUNT(*) FROM Child",
       {"5"}},
      {"child's key to a parent there",
       "UPDATE Child SET ParentID = 3 WHERE ID = 10",
       "",
       "",
       "SELECT ParentID FROM Child WHERE ID = 10",
       {"3"}},
      {"child's key to no parent",
       "UPDATE Child SET ParentID = 9 WHERE ID = 10",
       "23000",
       kRequired,
       "SELECT ParentID FROM Child WHERE ID = 10",
       {"1"}},
      {"child's key to NULL",
       "UPDATE Child SET ParentID = NULL WHERE ID = 10",
       "",
       "",
       "SELECT ParentID FROM Child WHERE ID = 10",
       {"-"}},
      {"child's other field",
       "UPDATE Child SET Note = 'z' WHERE ID = 10",
       "",
       "",
       "SELECT Note FROM Child WHERE ID = 10",
       {"z"}},
      {"parent without children",
       "DELETE FROM Parent WHERE ID = 3",
       "",
       "",
       "SELECT ID FROM Parent ORDER BY ID",
       {"1", "2"}},
      {"parent with children",
       "DELETE FROM Parent WHERE ID = 1",
       "23000",
       "table 'Child' includes related records",
       "SELECT COUNT(*) FROM Parent",
       {"3"}},
      {"every parent, some with children",
       "DELETE FROM Parent",
       "23000",
       kIncludes,
       "SELECT COUNT(*) FROM Parent",
       {"3"}},
      {"parent's key with children",
       "UPDATE Parent SET ID = 7 WHERE ID = 1",
       "23000",
       kIncludes,
       "SELECT ID FROM Parent ORDER BY ID",
       {"1", "2", "3"}},
      {"parent's key without children",
       "UPDATE Parent SET ID = 7 WHERE ID = 3",
       "",
       "",
       "SELECT ID FROM Parent ORDER BY ID",
       {"1", "2", "7"}},
      {"parent's other field",
       "UPDATE Parent SET Name = 'uno' WHERE ID = 1",
       "",
       "",
       "SELECT Name FROM Parent WHERE ID = 1",
       {"uno"}},
      {"cascade delete, two levels",
       "DELETE FROM DelParent WHERE ID = 2",
       "",
       "",
       "SELECT ID FROM DelGrand",
       {"100"}},
      {"cascade delete stopped below",
       "DELETE FROM DelParent WHERE ID = 1",
       "23000",
       "table 'Blocker' includes related records",
       "SELECT COUNT(*) FROM DelChild",
       {"3"}},
      {"cascade update",
       "UPDATE UpdParent SET ID = 5 WHERE ID = 1",
       "",
       "",
       "SELECT ID, ParentID FROM UpdChild ORDER BY ID",
       {"10,5", "11,5", "12,2"}},
      {"cascade update, key kept",
       "UPDATE UpdParent SET Name = 'x' WHERE ID = 1",
       "",
       "",
       "SELECT ID, ParentID FROM UpdChild ORDER BY ID",
       {"10,1", "11,1", "12,2"}},
      {"cascade update's child without parent",
       "UPDATE UpdChild SET ParentID = 9 WHERE ID = 10",
       "23000",
       "a related record is required in table 'UpdParent'",
       "SELECT ParentID FROM UpdChild WHERE ID = 10",
       {"1"}},
      {"no integrity: orphan child",
       "INSERT INTO LooseChild VALUES (11, 99)",
       "",
       "",
       "SELECT COUNT(*) FROM LooseChild",
       {"2"}},
      {"no integrity: parent of a child",
       "DELETE FROM LooseParent",
       "",
       "",
       "SELECT COUNT(*) FROM LooseParent",
       {"0"}},
      {"two fields, pair absent",
       "INSERT INTO PairChild VALUES (11, 1, 'y')",
       "23000",
       "required in table 'PairParent'",
       "SELECT COUNT(*) FROM PairChild",
       {"1"}},
      {"two fields, letter case",
       "INSERT INTO PairChild VALUES (11, 2, 'Y')",
       "",
       "",
       "SELECT COUNT(*) FROM PairChild",
       {"2"}},
      {"two fields, one NULL",
       "INSERT INTO PairChild VALUES (11, 7, NULL)",
       "",
       "",
       "SELECT COUNT(*) FROM PairChild",
       {"2"}},
      {"two fields, parent with a child",
       "DELETE FROM PairParent WHERE ID = 1",
       "23000",
       "table 'PairChild' includes related records",
       "SELECT COUNT(*) FROM PairParent",
       {"2"}},
      {"two fields, parent's other half",
       "UPDATE PairParent SET B = 'w' WHERE ID = 1",
       "23000",
       kIncludes,
       "SELECT B FROM PairParent WHERE ID = 1",
       {"x"}},
      {"two fields, parent alone",
       "DELETE FROM PairParent WHERE ID = 2",
       "",
       "",
       "SELECT COUNT(*) FROM PairParent",
       {"1"}},
      {"to itself, cascade down a chain",
       "DELETE FROM Staff WHERE ID = 1",
       "",
       "",
       "SELECT ID FROM Staff",
       {"4"}},
      {"to itself, every row", "DELETE FROM Staff", "", "", "SELECT COUNT(*) FROM Staff", {"0"}},
      {"to itself, no such boss",
       "INSERT INTO Staff VALUES (5, 9)",
       "23000",
       "required in table 'Staff'",
       "SELECT COUNT(*) FROM Staff",
       {"4"}},
      {"to itself, its own boss",
       "INSERT INTO Staff VALUES (5, 5)",
       "",
       "",
       "SELECT Boss FROM Staff WHERE ID = 5",
       {"5"}},
  };
  // The outside readers are given emptyV2000.mdb as the fixture name, since that is the file the
  // relations file was copied from.
  RunCases(path, "emptyV2000.mdb", cases);
}

// The genuine fixtures Access made with two relationships on Table1:
// Table2Table1 (otherfk1 -> Table2.id, deletes cascade) and Table3Table1
// (otherfk2 -> Table3.id, updates cascade), in Access 97 and Access 2000
// files. Their rows: Table1 (id, otherfk1, otherfk2) 0,0,10; 1,1,11;
// 2,1,11; 3,2,13; Table2 ids 0-2; Table3 ids 10-13.
TEST(RelationsOfGenuineFiles, StatementsKeepTheRules) {
  // Traces from the rows listed above: deleting Table2 id 1 cascades to Table1 rows 1 and 2,
  // leaving 0 and 3. Moving Table3 id 11 to 21 carries rows 1 and 2 along. Deleting Table3 id 10
  // is refused because that relationship cascades only updates and row 0 still refers to it.
  // Updating Table2 id 0 is refused because that relationship cascades only deletes.
  const std::vector<Case> cases = {
      {"cascade delete",
       "DELETE FROM Table2 WHERE id = 1",
       "",
       "",
       "SELECT id FROM Table1",
       {"0", "3"}},
      {"cascade update",
       "UPDATE Table3 SET id = 21 WHERE id = 11",
       "",
       "",
       "SELECT id, otherfk2 FROM Table1",
       {"0,10", "1,21", "2,21", "3,13"}},
      {"no cascade delete",
       "DELETE FROM Table3 WHERE id = 10",
       "23000",
       "table 'Table1' includes related records",
       "SELECT COUNT(*) FROM Table3",
       {"4"}},
      {"no cascade update",
       "UPDATE Table2 SET id = 7 WHERE id = 0",
       "23000",
       kIncludes,
       "SELECT id FROM Table2",
       {"0", "1", "2"}},
      {"parent without children",
       "DELETE FROM Table3 WHERE id = 12",
       "",
       "",
       "SELECT COUNT(*) FROM Table3",
       {"3"}},
      {"child without parent",
       "INSERT INTO Table1 (id, otherfk1, otherfk2) VALUES (9, 5, 10)",
       "23000",
       "required in table 'Table2'",
       "SELECT COUNT(*) FROM Table1",
       {"4"}},
      {"child with parents",
       "INSERT INTO Table1 (id, otherfk1, otherfk2) VALUES (9, 2, 12)",
       "",
       "",
       "SELECT COUNT(*) FROM Table1",
       {"5"}},
  };
  // The same cases run against each version's file, each on fresh copies made by RunCases.
  for (const char *name : {"indexTestV1997.mdb", "indexTestV2000.mdb"}) {
    SCOPED_TRACE(name);
    RunCases(Fixture(std::string("jet/") + name), name, cases);
  }
}

// The flag bits as the genuine files carry them: Access 97 and Access 2000
// wrote 256 (updates cascade) and 4096 (deletes cascade), the Access 2000
// file's own navigation tables 4352 (both).
TEST(RelationsOfGenuineFiles, AreReadWithTheirFlags) {
  std::shared_ptr<JetFile> file = OpenJetFile(Fixture("jet/indexTestV2000.mdb"), "indexTestV2000");
  std::vector<std::string> seen;
  // Only the first field pair is printed. at(0) throws on a relationship with no fields instead of
  // reading past the end.
  for (const JetRelationship &r : ReadJetRelationships(*file))
    seen.push_back(r.name + " " + r.table + "." + r.fields.at(0) + " -> " + r.referenced + "." +
                   r.referencedFields.at(0) + " " + std::to_string(r.flags));
  // The expected list fixes both the order in which ReadJetRelationships returns the relationships
  // and each one's flags.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "MSysNavPaneGroupCategoriesMSysNavPaneGroups MSysNavPaneGroups."
                      "GroupCategoryID -> MSysNavPaneGroupCategories.Id 4352",
                      "MSysNavPaneGroupsMSysNavPaneGroupToObjects MSysNavPaneGroupToObjects."
                      "GroupID -> MSysNavPaneGroups.Id 4352",
                      "Table2Table1 Table1.otherfk1 -> Table2.id 4096",
                      "Table3Table1 Table1.otherfk2 -> Table3.id 256"}));
  // Access made an index on each referencing field, which the checks seek
  // through.
  const JetTable table1 = [&] {
    // The lambda gives an empty table when no Table1 is found, and the lookups below then fail on
    // both fields.
    for (const JetCatalogEntry &e : ReadJetCatalog(*file))
      if (e.name == "Table1") return ReadJetTable(*file, e.definitionPage, e.name);
    return JetTable();
  }();
  std::vector<unsigned> indexed;
  for (const JetRealIndex &index : table1.realIndexes)
    if (index.keys.size() == 1) indexed.push_back(index.keys[0].columnNumber);
  for (const char *field : {"otherfk1", "otherfk2"}) {
    // 99 stays in place when the field is not found, and then matches no indexed column, so the
    // expectation fails and names the field.
    unsigned number = 99;
    for (const JetColumn &c : table1.columns)
      if (c.name == field) number = c.number;
    EXPECT_NE(std::find(indexed.begin(), indexed.end(), number), indexed.end()) << field;
  }
}

}  // namespace
