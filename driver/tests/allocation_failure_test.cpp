// A failed allocation anywhere in the driver is an ODBC error, HY001 on the
// handle of the call, never an exception unwinding into the driver
// manager's C (which would end the host program); the handles stay usable.
// Each call below is made over and over, the n-th allocation failing in
// round n, until a round passes without a failure.
//
// The failures come from this executable's own operator new, which the
// driver module's allocations reach too; it fails nothing unless armed.
#include <atomic>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <utility>

#include "odbc_session.h"

namespace {

std::atomic<long> gAllocationsBeforeFailure{-1};  // -1: none fails
std::atomic<bool> gFailed{false};
std::atomic<bool> gFailedQuietly{false};  // the failure returned nullptr, threw nothing

void *Allocate(size_t size) {
  long left = gAllocationsBeforeFailure.load();
  while (left >= 0 && !gAllocationsBeforeFailure.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 0) {
    gFailed = true;  // one failure a round; the count is now -1
    throw std::bad_alloc();
  }
  void *p = malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

void *operator new(size_t size) { return Allocate(size); }
void *operator new[](size_t size) { return Allocate(size); }
void operator delete(void *p) noexcept { free(p); }
void operator delete[](void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { free(p); }
void operator delete[](void *p, size_t) noexcept { free(p); }
// The forms that return nullptr (std::stable_sort's buffer, among others)
// must come from the same heap as the deletes above.
void *operator new(size_t size, const std::nothrow_t &) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc &) {
    gFailedQuietly = true;
    return nullptr;
  }
}
void *operator new[](size_t size, const std::nothrow_t &tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void *p, const std::nothrow_t &) noexcept { free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { free(p); }

namespace {

struct Call {
  const char *name;
  // Readies a connected session for the call (the hook not armed).
  std::function<void(OdbcSession &)> ready;
  // Makes the call; gives its result and the handle its errors are on.
  std::function<SQLRETURN(OdbcSession &, SQLSMALLINT &type, SQLHANDLE &handle)> call;
  // Whether a failed call leaves Table1 as it was.
  bool keepsTable1 = true;
};

SQLCHAR *Text(const char *text) { return (SQLCHAR *)text; }

void Nothing(OdbcSession &) {}

void OpenCursor(OdbcSession &s) { ASSERT_EQ(s.Exec("SELECT * FROM Table1").rc, SQL_SUCCESS); }

#define ON_STMT(...)                                                      \
  [](OdbcSession &s, SQLSMALLINT &type, SQLHANDLE &handle) -> SQLRETURN { \
    type = SQL_HANDLE_STMT;                                               \
    handle = s.stmt;                                                      \
    return __VA_ARGS__;                                                   \
  }
#define ON_DBC(...)                                                       \
  [](OdbcSession &s, SQLSMALLINT &type, SQLHANDLE &handle) -> SQLRETURN { \
    type = SQL_HANDLE_DBC;                                                \
    handle = s.dbc;                                                       \
    return __VA_ARGS__;                                                   \
  }

class AllocationFailure : public SnippetFileTest {
 protected:
  void SetUp() override {
    SnippetFileTest::SetUp();
    OdbcSession s;
    ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
    for (int i = 0; i < 3; ++i)
      ASSERT_EQ(
          s.Exec("INSERT INTO Table1 (subject, author, revision, msgcode, date_recvd) "
                 "VALUES ('subject " +
                 std::to_string(i) + "', 'ann', " + std::to_string(i) + ", 'body', #1/2/2003#)")
              .rc,
          SQL_SUCCESS);
  }

  // A write of every row of Table1 that changes nothing.
  std::string touchEveryRow = "UPDATE Table1 SET revision = revision";

  // Table1 as the session's connection sees it, read through the statement
  // look, so that the session's own statement keeps its cursor.
  static Rows RowsOf(OdbcSession &s, SQLHSTMT look) {
    std::swap(s.stmt, look);
    Rows rows = s.Query("SELECT * FROM Table1");
    std::swap(s.stmt, look);
    return rows;
  }

  // Runs the call on one connection with the n-th allocation failing in
  // round n: every round that failed one must end in SQL_ERROR and HY001,
  // leave Table1 as it was and the connection serving statements; the
  // round that failed none ends as the call does without failures.
  // Under LeakSanitizer, memory a failed round keeps is a leak too.
  void Check(const Call &c) {
    SCOPED_TRACE(c.name);
    OdbcSession s;
    ASSERT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS);
    SQLHSTMT look = SQL_NULL_HSTMT;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, s.dbc, &look), SQL_SUCCESS);
    SQLSMALLINT type = 0;
    SQLHANDLE handle = nullptr;
    c.ready(s);
    const Outcome expected = Diagnose(type, handle, c.call(s, type, handle));
    for (long round = 0;; ++round) {
      ASSERT_LT(round, 5000) << "the call never got through";
      SQLFreeStmt(s.stmt, SQL_CLOSE);
      SQLFreeStmt(s.stmt, SQL_UNBIND);
      c.ready(s);
      const Rows before = RowsOf(s, look);
      gFailed = false;
      gFailedQuietly = false;
      gAllocationsBeforeFailure = round;
      const SQLRETURN rc = c.call(s, type, handle);
      gAllocationsBeforeFailure = -1;
      const Outcome o = Diagnose(type, handle, rc);
      if (!gFailed) {
        EXPECT_EQ(o.rc, expected.rc) << "round " << round;
        EXPECT_EQ(o.state, expected.state) << "round " << round;
        // No failed round left a lock or a transaction behind: another
        // connection writes every row (HYT00 after the busy timeout else).
        SQLFreeStmt(s.stmt, SQL_CLOSE);
        OdbcSession other;
        ASSERT_EQ(other.ConnectTo(path).rc, SQL_SUCCESS);
        const Outcome written = other.Exec(touchEveryRow);
        EXPECT_EQ(written.rc, SQL_SUCCESS) << written.state << " " << written.message;
        return;
      }
      if (gFailedQuietly && rc != SQL_ERROR) {
        // What asks for memory that may be missing can do without it
        // (std::stable_sort sorts in place): the call then ends as it does
        // without failures.
        EXPECT_EQ(o.rc, expected.rc) << "round " << round;
        EXPECT_EQ(o.state, expected.state) << "round " << round;
      } else {
        ASSERT_EQ(rc, SQL_ERROR) << "round " << round;
        ASSERT_EQ(o.state, "HY001") << "round " << round << ": " << o.message;
        if (c.keepsTable1) {
          EXPECT_EQ(RowsOf(s, look), before) << "round " << round;
        }
      }
      SQLFreeStmt(s.stmt, SQL_CLOSE);
      ASSERT_EQ(s.Query("SELECT COUNT(*) FROM Table1").size(), 1u) << "round " << round;
    }
  }
};

TEST_F(AllocationFailure, EveryStatementCallFailsWithHY001) {
  const Call kCalls[] = {
      {"SQLExecDirect SELECT", Nothing,
       ON_STMT(SQLExecDirect(s.stmt,
                             Text("SELECT subject, revision FROM Table1 WHERE subject "
                                  "LIKE 'sub*' AND author & 'x' = 'annx' ORDER BY 1"),
                             SQL_NTS))},
      {"SQLExecDirect INSERT", Nothing,
       ON_STMT(
           SQLExecDirect(s.stmt, Text("INSERT INTO Table1 (subject) VALUES ('new')"), SQL_NTS))},
      {"SQLExecDirect UPDATE", Nothing,
       ON_STMT(SQLExecDirect(s.stmt,
                             Text("UPDATE Table1 SET revision = revision + 1, author = author & "
                                  "'x' WHERE subject LIKE 'sub%'"),
                             SQL_NTS))},
      {"SQLExecDirect DELETE",
       [](OdbcSession &s) { s.Exec("INSERT INTO Table1 (subject) VALUES ('gone')"); },
       ON_STMT(SQLExecDirect(s.stmt, Text("DELETE FROM Table1 WHERE subject = 'gone'"), SQL_NTS))},
      {"SQLExecDirect CREATE TABLE", [](OdbcSession &s) { s.Exec("DROP TABLE T2"); },
       ON_STMT(SQLExecDirect(s.stmt, Text("CREATE TABLE T2 (a TEXT(10), b CURRENCY)"), SQL_NTS))},
      {"SQLPrepare", Nothing,
       ON_STMT(SQLPrepare(s.stmt, Text("SELECT ID, subject FROM Table1"), SQL_NTS))},
      {"SQLExecute",
       [](OdbcSession &s) {
         ASSERT_EQ(SQLPrepare(s.stmt, Text("SELECT ID, subject FROM Table1"), SQL_NTS),
                   SQL_SUCCESS);
       },
       ON_STMT(SQLExecute(s.stmt))},
      {"SQLFetch", OpenCursor, ON_STMT(SQLFetch(s.stmt))},
      {"SQLFetch into bound columns",
       [](OdbcSession &s) {
         OpenCursor(s);
         static char text[64];
         static SQLLEN indicator;
         SQLBindCol(s.stmt, 5, SQL_C_CHAR, text, sizeof text, &indicator);
         SQLBindCol(s.stmt, 8, SQL_C_WCHAR, text, sizeof text, &indicator);
       },
       ON_STMT(SQLFetch(s.stmt))},
      {"SQLGetData",
       [](OdbcSession &s) {
         OpenCursor(s);
         ASSERT_EQ(SQLFetch(s.stmt), SQL_SUCCESS);
       },
       ON_STMT([&] {
         char text[8];
         SQLLEN indicator;
         return SQLGetData(s.stmt, 2, SQL_C_CHAR, text, sizeof text, &indicator);
       }())},
      {"SQLBindCol", OpenCursor, ON_STMT([&] {
         static SQLINTEGER id;
         static SQLLEN indicator;
         return SQLBindCol(s.stmt, 40, SQL_C_SLONG, &id, 0, &indicator);
       }())},
      {"SQLDescribeCol", OpenCursor, ON_STMT([&] {
         SQLCHAR name[64];
         SQLSMALLINT length, type, digits, nullable;
         SQLULEN size;
         return SQLDescribeCol(s.stmt, 2, name, sizeof name, &length, &type, &size, &digits,
                               &nullable);
       }())},
      {"SQLColAttribute", OpenCursor, ON_STMT([&] {
         char name[64];
         SQLSMALLINT length;
         return SQLColAttribute(s.stmt, 3, SQL_DESC_BASE_TABLE_NAME, name, sizeof name, &length,
                                nullptr);
       }())},
      {"SQLGetTypeInfo", Nothing, ON_STMT(SQLGetTypeInfo(s.stmt, SQL_ALL_TYPES))},
      {"SQLTables", Nothing,
       ON_STMT(SQLTables(s.stmt, nullptr, 0, nullptr, 0, Text("%"), SQL_NTS, Text("'TABLE'"),
                         SQL_NTS))},
      {"SQLColumns", Nothing,
       ON_STMT(SQLColumns(s.stmt, nullptr, 0, nullptr, 0, Text("Table1"), SQL_NTS, Text("%"),
                          SQL_NTS))},
      {"SQLSetStmtAttr", Nothing,
       ON_STMT(SQLSetStmtAttr(s.stmt, 12345, nullptr, 0))},  // HY092: the message allocates
      {"SQLFreeStmt", OpenCursor, ON_STMT(SQLFreeStmt(s.stmt, SQL_CLOSE))},
  };
  for (const Call &c : kCalls) Check(c);
}

TEST_F(AllocationFailure, EveryConnectionCallFailsWithHY001) {
  const Call kCalls[] = {
      {"SQLAllocHandle", Nothing, ON_DBC([&] {
         SQLHSTMT stmt = SQL_NULL_HSTMT;
         SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, s.dbc, &stmt);
         if (SQL_SUCCEEDED(rc)) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
         return rc;
       }())},
      {"SQLGetInfo", Nothing, ON_DBC([&] {
         char text[512];
         SQLSMALLINT length;
         return SQLGetInfo(s.dbc, SQL_DATABASE_NAME, text, sizeof text, &length);
       }())},
      {"SQLNativeSql", Nothing, ON_DBC([&] {
         SQLCHAR out[64];
         SQLINTEGER length;
         return SQLNativeSql(s.dbc, Text("SELECT * FROM Table1 WHERE subject = 'long enough'"),
                             SQL_NTS, out, sizeof out, &length);
       }())},
      {"SQLSetConnectAttr", Nothing,
       ON_DBC(SQLSetConnectAttr(s.dbc, 12345, nullptr, 0))},  // HY092: the message allocates
      {"SQLEndTran after a rollback",
       [](OdbcSession &s) {
         SQLSetConnectAttr(s.dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0);
         ASSERT_EQ(s.Exec("INSERT INTO Table1 (subject) VALUES ('gone')").rc, SQL_SUCCESS);
       },
       ON_DBC(SQLEndTran(SQL_HANDLE_DBC, s.dbc, SQL_ROLLBACK)),
       false},  // rolled back before the catalog is read again, which may fail
  };
  for (const Call &c : kCalls) Check(c);
}

// A genuine Access file: its tables are the Jet engine's, written through
// its own journal and locks, which a failure must leave as they were.
TEST_F(AllocationFailure, EveryChangeOfAnAccessFileFailsWithHY001) {
  path = dir.File("jet4.mdb");
  WriteFile(path, ReadFile(std::string(TALLIX_FIXTURES_DIR) + "/jet4-sample.mdb"));
  touchEveryRow = "UPDATE Table1 SET C = C";
  const Call kCalls[] = {
      {"SQLExecDirect SELECT", Nothing,
       ON_STMT(SQLExecDirect(s.stmt, Text("SELECT A, D FROM Table1 WHERE B LIKE 'hij%' ORDER BY A"),
                             SQL_NTS))},
      {"SQLExecDirect INSERT", [](OdbcSession &s) { s.Exec("DELETE FROM Table1 WHERE A = 'new'"); },
       ON_STMT(
           SQLExecDirect(s.stmt, Text("INSERT INTO Table1 (A, D) VALUES ('new', 1)"), SQL_NTS))},
      {"SQLExecDirect UPDATE", Nothing,
       ON_STMT(SQLExecDirect(
           s.stmt, Text("UPDATE Table1 SET D = D + 1, B = B & 'x' WHERE A LIKE 'abc%'"), SQL_NTS))},
      // The row may be left from a failed round: A is unique, the insert then refused.
      {"SQLExecDirect DELETE",
       [](OdbcSession &s) { s.Exec("INSERT INTO Table1 (A) VALUES ('gone')"); },
       ON_STMT(SQLExecDirect(s.stmt, Text("DELETE FROM Table1 WHERE A = 'gone'"), SQL_NTS))},
  };
  for (const Call &c : kCalls) Check(c);
}

// Connecting: the driver manager allocates the driver's handles first and
// words their failure itself (IM004, IM005); the rest is the driver's.
TEST_F(AllocationFailure, ConnectingFailsWithHY001) {
  const std::string text = ConnectionStringFor(path);
  for (long round = 0;; ++round) {
    ASSERT_LT(round, 5000) << "the connection never got through";
    OdbcSession s;
    gFailed = false;
    gAllocationsBeforeFailure = round;
    const SQLRETURN rc = SQLDriverConnect(s.dbc, nullptr, (SQLCHAR *)text.c_str(), SQL_NTS, nullptr,
                                          0, nullptr, SQL_DRIVER_NOPROMPT);
    gAllocationsBeforeFailure = -1;
    const Outcome o = Diagnose(SQL_HANDLE_DBC, s.dbc, rc);
    if (!gFailed) {
      EXPECT_EQ(rc, SQL_SUCCESS) << o.message;
      return;
    }
    if (rc == SQL_SUCCESS) continue;  // the manager went on without what failed
    EXPECT_EQ(rc, SQL_ERROR) << "round " << round;
    EXPECT_TRUE(o.state == "HY001" || o.state == "IM004" || o.state == "IM005")
        << "round " << round << ": " << o.state << " " << o.message;
    // Nothing of the failed attempt is in the way of the next.
    EXPECT_EQ(s.ConnectTo(path).rc, SQL_SUCCESS) << "round " << round;
  }
}

}  // namespace
