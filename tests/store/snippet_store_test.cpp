// Reading, saving, deleting, adding and editing snippets through the
// project's driver.
#include <gtest/gtest.h>
#include <windows.h>

#include <ctime>
#include <string>
#include <vector>

#include "data/query_runner.h"
#include "settings/db_list.h"
#include "store/snippet_store.h"
#include "store_fixture.h"

namespace {

using Texts = std::vector<std::string>;
// The one character 180 that stored bodies hold in place of each apostrophe.
const std::string kAcute(1, (char)180);

// Formats the current local time with strftime. The add test uses it to bracket the date the store
// stamps on a new record.
std::string LocalTimeText(const char *format) {
  std::time_t now = std::time(nullptr);
  char text[64];
  std::strftime(text, sizeof text, format, std::localtime(&now));
  return text;
}

using SnippetStoreTest = StoreTest;

// The body GetSnippetCode reads, or what stays when it fails.
std::string ReadCode(const std::string &path, int ID, const std::string &before = "") {
  // The output starts as before, so a failed read shows whether GetSnippetCode left it untouched.
  std::string code = before;
  GetSnippetCode(path, "Table1", ID, &code);
  return code;
}

// A record ID of -1 means add. Empty author and e-mail are stored as "-", apostrophes outside the
// body are stored as typed, and only msgcode is encoded. Revision is 1.
TEST_F(SnippetStoreTest, AddStoresTheSnippetAsTypedWithTheBodyEncoded) {
  struct {
    const char *name;
    std::string subject, author, email;
    std::string storedAuthor, storedEmail;
  } cases[] = {
      {"empty author and e-mail", "First", "", "", "-", "-"},
      {"apostrophes", "Don't 'quote'", "O'Neil", "o'neil@x.org", "O'Neil", "o'neil@x.org"},
  };
  std::string path = NewDatabase("snips");
  int ID = 0;
  for (const auto &c : cases) {
    // Times taken to the minute before and after the call bracket it, so the stored date must
    // start with one of them even if the minute turns during the add.
    std::string before = LocalTimeText("%Y-%m-%d %H:%M");
    EXPECT_EQ(PutSnippetinDB(path, "Table1", c.subject, c.author, c.email, 3,
                             "Print 'x' " + kAcute + "}\r\nEnd\r\n", "", -1),
              0)
        << c.name;
    std::string after = LocalTimeText("%Y-%m-%d %H:%M");
    // Each add in a new database takes the next ID, starting at 1, which is what ++ID relies on.
    StoredSnippet stored = ReadStoredSnippet(path, ++ID);
    ASSERT_TRUE(stored.found) << c.name;
    EXPECT_EQ(stored.subject, c.subject) << c.name;
    EXPECT_EQ(stored.author, c.storedAuthor) << c.name;
    EXPECT_EQ(stored.email, c.storedEmail) << c.name;
    EXPECT_EQ(stored.revision, "1") << c.name;
    EXPECT_EQ(stored.typecode, "3") << c.name;
    EXPECT_EQ(stored.msgcode, "Print " + kAcute + "x" + kAcute + " " + kAcute + "}\nEnd\n");
    EXPECT_TRUE(stored.date_recvd.rfind(before, 0) == 0 || stored.date_recvd.rfind(after, 0) == 0)
        << stored.date_recvd << " at " << before;
  }
  EXPECT_EQ(CountSnippets(path), 2);
  EXPECT_TRUE(MessageTexts().empty());
}

// With the same path as both target and origin and an existing ID, the record is updated in place.
// Subject, author, e-mail, typecode and msgcode change, while date and revision stay. The other
// record shows no other row was touched.
TEST_F(SnippetStoreTest, EditChangesFiveColumnsOfTheSameRecordOnly) {
  std::string path = NewDatabase("snips");
  InsertStoredSnippet(path, "Other");
  int ID = InsertStoredSnippet(path, "Old subject", "old body", "05/17/08 14:03:09", "ann", "a@x");
  EXPECT_EQ(
      PutSnippetinDB(path, "Table1", "New 'subject'", "", "b'@y", 5, "new\r\n'body'", path, ID), 0);

  StoredSnippet stored = ReadStoredSnippet(path, ID);
  EXPECT_EQ(stored.subject, "New 'subject'");
  EXPECT_EQ(stored.author, "-");
  EXPECT_EQ(stored.email, "b'@y");
  EXPECT_EQ(stored.typecode, "5");
  EXPECT_EQ(stored.msgcode, "new\n" + kAcute + "body" + kAcute);
  EXPECT_EQ(stored.date_recvd, "2008-05-17 14:03:09");
  EXPECT_EQ(stored.revision, "1");
  EXPECT_EQ(CountSnippets(path), 2);
  EXPECT_EQ(ReadStoredSnippet(path, 1).subject, "Other");
  EXPECT_TRUE(MessageTexts().empty());
}

// When the target path differs from the record's own path, the edit becomes an add: the target
// gets a new record with a new date, and the original is left as it was.
TEST_F(SnippetStoreTest, EditWithAnotherDatabaseChosenAddsThereAndKeepsTheOld) {
  std::string first = NewDatabase("first"), second = NewDatabase("second");
  int ID = InsertStoredSnippet(first, "Kept", "kept body", "05/17/08 14:03:09");
  EXPECT_EQ(PutSnippetinDB(second, "Table1", "Moved", "ann", "a@x", 1, "moved body", first, ID), 0);

  StoredSnippet old = ReadStoredSnippet(first, ID);
  EXPECT_EQ(old.subject, "Kept");
  EXPECT_EQ(old.msgcode, "kept body");
  EXPECT_EQ(CountSnippets(first), 1);
  ASSERT_EQ(CountSnippets(second), 1);
  StoredSnippet added = ReadStoredSnippet(second, 1);
  EXPECT_EQ(added.subject, "Moved");
  EXPECT_EQ(added.msgcode, "moved body");
  EXPECT_NE(added.date_recvd, old.date_recvd);
}

// A subject too long for its column makes the one UPDATE fail: no column of
// the record changes.
TEST_F(SnippetStoreTest, AFailedEditChangesNothing) {
  std::string path = NewDatabase("snips");
  int ID = InsertStoredSnippet(path, "Old subject", "old body", "05/17/08 14:03:09", "ann", "a@x");
  StoredSnippet before = ReadStoredSnippet(path, ID);
  EXPECT_EQ(
      PutSnippetinDB(path, "Table1", std::string(300, 's'), "bob", "b@y", 6, "new body", path, ID),
      1);

  StoredSnippet after = ReadStoredSnippet(path, ID);
  EXPECT_EQ(after.msgcode, before.msgcode);
  EXPECT_EQ(after.author, before.author);
  EXPECT_EQ(after.email, before.email);
  EXPECT_EQ(after.typecode, before.typecode);
  EXPECT_EQ(after.subject, before.subject);
  // The message text begins with a blank; the expected list holds exactly one message.
  EXPECT_EQ(MessageTexts(), (Texts{" Add Snippet FAILED"}));
}

// Three failing writes: an add to a deleted file, an edit aimed at a deleted file, and an edit of
// an ID that does not exist. Each returns 1 with the same message.
TEST_F(SnippetStoreTest, AddOrEditThatCannotWriteSaysAddSnippetFailed) {
  std::string path = NewDatabase("snips");
  std::string gone = NewDatabase("gone");
  int ID = InsertStoredSnippet(path, "Listed");
  ASSERT_TRUE(DeleteFileA(gone.c_str()));
  struct {
    const char *name;
    std::string path;
    int recordID;
  } cases[] = {
      {"add to a file that has gone", gone, -1},
      {"edit with a file that has gone chosen", gone, ID},
      {"edit of a record that has gone", path, ID + 100},
  };
  for (const auto &c : cases) {
    // Clears the recorded messages so that each case sees only its own.
    ForgetMessages();
    EXPECT_EQ(PutSnippetinDB(c.path, "Table1", "S", "a", "e", 1, "b", path, c.recordID), 1)
        << c.name;
    EXPECT_EQ(MessageTexts(), (Texts{" Add Snippet FAILED"})) << c.name;
  }
  // The failed attempts did not create the deleted file again.
  EXPECT_EQ(GetFileAttributesA(gone.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(CountSnippets(path), 1);
  // The failures were their own: writing to the good file still works.
  EXPECT_EQ(PutSnippetinDB(path, "Table1", "S", "a", "e", 1, "b", "", -1), 0);
  EXPECT_EQ(CountSnippets(path), 2);
}

// Both sizes are checked before any write. A body of 65534 characters is refused and 65533
// accepted; a subject of 2047 apostrophes makes the statement too long for its buffer. Each
// refusal names its reason in one message.
TEST_F(SnippetStoreTest, AddOrEditBeyondTheBuffersIsRefusedWithAMessage) {
  std::string path = NewDatabase("snips");
  struct {
    const char *name;
    std::string subject, body;
    std::string message;
  } cases[] = {
      {"body one beyond the limit", "S", std::string(65534, 'x'),
       "The code is too long to save: 65534 characters, at most 65533. Nothing was saved."},
      {"subject beyond the statement", std::string(2047, '\''), "b",
       "The subject, author and e-mail are too long to save. Nothing was saved."},
  };
  for (const auto &c : cases) {
    ForgetMessages();
    EXPECT_EQ(PutSnippetinDB(path, "Table1", c.subject, "a", "e", 1, c.body, "", -1), 1) << c.name;
    EXPECT_EQ(MessageTexts(), (Texts{c.message})) << c.name;
  }
  // Neither refusal wrote a record.
  EXPECT_EQ(CountSnippets(path), 0);
  EXPECT_EQ(PutSnippetinDB(path, "Table1", "S", "a", "e", 1, std::string(65533, 'x'), "", -1), 0);
  EXPECT_EQ(ReadStoredSnippet(path, 1).msgcode.size(), 65533u);
}

// Reading gives the decoded body: LF becomes CR LF (a stored CR LF gains a second CR), 180 becomes
// an apostrophe, the brace becomes a parenthesis, entities are replaced, and the trailing line
// ends shrink to one CR LF.
TEST_F(SnippetStoreTest, GetSnippetCodeGivesTheDecodedBody) {
  struct {
    const char *name;
    std::string stored, shown;
  } cases[] = {
      {"LF and acute", "Print " + kAcute + "x" + kAcute + "\nEnd", "Print 'x'\r\nEnd\r\n"},
      {"stored CR LF", "a\r\nb", "a\r\r\nb\r\n"},
      {"brace", "f(x}", "f(x)\r\n"},
      {"entities", "1 &#43; &#49;", "1 + 1\r\n"},
      {"final line ends trimmed", "x\n\n", "x\r\n"},
  };
  std::string path = NewDatabase("snips");
  for (const auto &c : cases) {
    int ID = InsertStoredSnippet(path, c.name, c.stored);
    EXPECT_EQ(ReadCode(path, ID), c.shown) << c.name;
  }
  EXPECT_EQ(MessageTexts(), Texts{});
}

// On failure the output is left as it was, and the message ends in a reason code: -1 for a missing
// record and 1 for a body of 65534 characters, which is beyond what the reader takes.
TEST_F(SnippetStoreTest, GetSnippetCodeFailureSaysSoAndKeepsTheCode) {
  std::string path = NewDatabase("snips");
  int longID = InsertStoredSnippet(path, "long", std::string(65534, 'x'));
  struct {
    const char *name;
    int ID;
    std::string message;
  } cases[] = {
      {"no such record", longID + 1, "Read Message Code Failed.-1"},
      {"body beyond the reader", longID, "Read Message Code Failed. 1"},
  };
  for (const auto &c : cases) {
    ForgetMessages();
    EXPECT_EQ(ReadCode(path, c.ID, "before"), "before") << c.name;
    EXPECT_EQ(MessageTexts(), (Texts{c.message})) << c.name;
  }
}

// The text shown is written back encoded. The parenthesis that the reader made from the stored
// brace is saved as a parenthesis, so a read and save cycle changes such a body. The first record
// stays untouched.
TEST_F(SnippetStoreTest, SaveWritesTheCodeEncodedAndReadsBack) {
  std::string path = NewDatabase("snips");
  InsertStoredSnippet(path, "first", "one");
  int ID = InsertStoredSnippet(path, "second", "f(x}");
  const std::string shown = ReadCode(path, ID);
  ASSERT_EQ(shown, "f(x)\r\n");

  // The brace shown as a parenthesis is written back as one.
  EXPECT_EQ(SaveSnippetCode({ID, path}, shown), 0);
  EXPECT_EQ(ReadStoredSnippet(path, ID).msgcode, "f(x)\n");

  EXPECT_EQ(SaveSnippetCode({ID, path}, "Print 'hi' " + kAcute + "\r\nEnd\r\n"), 0);
  EXPECT_EQ(ReadStoredSnippet(path, ID).msgcode,
            "Print " + kAcute + "hi" + kAcute + " " + kAcute + "\nEnd\n");
  EXPECT_EQ(ReadCode(path, ID), "Print 'hi' '\r\nEnd\r\n");
  EXPECT_EQ(ReadStoredSnippet(path, 1).msgcode, "one");
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(SnippetStoreTest, SaveWithoutASnippetDoesNothing) {
  std::string path = NewDatabase("snips");
  int ID = InsertStoredSnippet(path, "only", "kept");
  // ID 0 means no snippet is chosen: the call returns 1, writes nothing and gives no message.
  EXPECT_EQ(SaveSnippetCode({0, path}, "new text"), 1);
  EXPECT_EQ(ReadStoredSnippet(path, ID).msgcode, "kept");
  EXPECT_TRUE(MessageTexts().empty());
}

// Two save failures that return 1 with the same message: the file has been deleted, or the record
// was deleted behind the store's back.
TEST_F(SnippetStoreTest, AFailedSaveSaysSo) {
  std::string gone = NewDatabase("gone");
  std::string path = NewDatabase("snips");
  InsertStoredSnippet(gone, "in a file that goes");
  int ID = InsertStoredSnippet(path, "deleted meanwhile");
  ASSERT_TRUE(DeleteFileA(gone.c_str()));
  EXPECT_EQ(SaveSnippetCode({1, gone}, "text"), 1);
  EXPECT_EQ(MessageTexts(), (Texts{"Save Message Code Failed."}));

  InsertStoredSnippet(path, "stays");
  ASSERT_TRUE(ReadStoredSnippet(path, ID).found);
  // Removes the record directly through the query runner, so that the store's next save targets an
  // ID that no longer exists.
  OpenDB(path);
  ASSERT_EQ(ExecSQL("DELETE FROM Table1 WHERE ID = " + std::to_string(ID)), 0);
  Disconnect();
  ForgetMessages();
  EXPECT_EQ(SaveSnippetCode({ID, path}, "text"), 1);
  EXPECT_EQ(MessageTexts(), (Texts{"Save Message Code Failed."}));
  // The failed save added no record in place of the missing one.
  EXPECT_EQ(CountSnippets(path), 1);
}

// Two limits: the body buffer (65533 characters) and the whole UPDATE statement. The statement's
// limit leaves less room for the body, and the message reports the limit that applies, here 64955.
TEST_F(SnippetStoreTest, SaveBeyondTheBuffersIsRefusedWithAMessage) {
  std::string path = NewDatabase("snips");
  int ID = InsertStoredSnippet(path, "only", "kept");
  // The statement of ID 1 leaves 64 955 characters for the body.
  struct {
    const char *name;
    std::string text, message;
  } cases[] = {
      {"text beyond the body buffer", std::string(65534, 'x'),
       "The code is too long to save: 65534 characters, at most 65533. Nothing was saved."},
      {"statement beyond its buffer", std::string(64956, 'x'),
       "The code is too long to save: 64956 characters, at most 64955. Nothing was saved."},
  };
  for (const auto &c : cases) {
    ForgetMessages();
    EXPECT_EQ(SaveSnippetCode({ID, path}, c.text), 1) << c.name;
    EXPECT_EQ(MessageTexts(), (Texts{c.message})) << c.name;
    EXPECT_EQ(ReadStoredSnippet(path, ID).msgcode, "kept") << c.name;
  }
  EXPECT_EQ(SaveSnippetCode({ID, path}, std::string(64955, 'x')), 0);
  EXPECT_EQ(ReadStoredSnippet(path, ID).msgcode.size(), 64955u);
}

// Only the given ID is removed. ID 0 returns 1, deletes nothing and shows no message.
TEST_F(SnippetStoreTest, DeleteRemovesThatSnippetOnly) {
  std::string path = NewDatabase("snips");
  int first = InsertStoredSnippet(path, "first");
  int second = InsertStoredSnippet(path, "second");
  EXPECT_EQ(DeleteSnippet({first, path}), 0);
  EXPECT_FALSE(ReadStoredSnippet(path, first).found);
  EXPECT_TRUE(ReadStoredSnippet(path, second).found);

  EXPECT_EQ(DeleteSnippet({0, path}), 1);  // no snippet
  EXPECT_EQ(CountSnippets(path), 1);
  EXPECT_TRUE(MessageTexts().empty());
}

// A delete in a deleted file returns 1 with its message and does not create the file again; a
// delete in a file that still exists then works.
TEST_F(SnippetStoreTest, DeleteInAFileThatHasGoneSaysSo) {
  std::string gone = NewDatabase("gone");
  std::string path = NewDatabase("snips");
  int goneID = InsertStoredSnippet(gone, "in a file that goes");
  int ID = InsertStoredSnippet(path, "stays");
  ASSERT_TRUE(DeleteFileA(gone.c_str()));
  EXPECT_EQ(DeleteSnippet({goneID, gone}), 1);
  EXPECT_EQ(MessageTexts(), (Texts{"Delete Record Failed."}));
  EXPECT_EQ(GetFileAttributesA(gone.c_str()), INVALID_FILE_ATTRIBUTES);

  EXPECT_EQ(DeleteSnippet({ID, path}), 0);
  EXPECT_EQ(CountSnippets(path), 0);
}

// The trace lines of an add, an edit, and an edit turned into an add.
TEST_F(SnippetStoreTest, AddAndEditWriteTheirTraceLines) {
  // The reported statement length is 4192 plus the encoded body length in all three cases.
  // "ab'\r\nc" encodes to 5 characters (the apostrophe becomes 180, CR LF becomes LF), giving
  // 4197; "abc" gives 4195 and the empty body 4192. Positive IDs print after two blanks and -1
  // after one. Only the in-place edit adds the "else" line, and an edit turned into an add prints
  // -1 on its second line.
  std::string first = NewDatabase("first"), second = NewDatabase("second");
  int ID = InsertStoredSnippet(first, "Listed");
  const struct {
    const char *name;
    std::string path, body;
    int recordID;
    std::string trace;
  } cases[] = {
      {"add", first, "ab'\r\nc", -1,
       "PutSnippetinDB iRecord: -1\nPutSnippetinDB2 iRecord: -1\nDB Name: " + first +
           "   Len statement:  4197\n"},
      {"edit", first, "abc", ID,
       "PutSnippetinDB iRecord:  " + std::to_string(ID) +
           "\nPutSnippetinDB2 iRecord:  " + std::to_string(ID) + "\nDB Name: " + first +
           "   Len statement:  4195\nIn PutSnippetinDB else\n"},
      {"edit with another database chosen", second, "", ID,
       "PutSnippetinDB iRecord:  " + std::to_string(ID) +
           "\nPutSnippetinDB2 iRecord: -1\nDB Name: " + second + "   Len statement:  4192\n"},
  };
  for (const auto &c : cases) {
    // The trace goes to stdout, which is captured for each call and compared whole.
    testing::internal::CaptureStdout();
    EXPECT_EQ(PutSnippetinDB(c.path, "Table1", "S", "a", "e", 1, c.body, first, c.recordID), 0)
        << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.trace) << c.name;
  }
  // The in-place edit added nothing; first holds its listed record and the one add, and second
  // holds the one record the redirected edit added.
  EXPECT_EQ(CountSnippets(first), 2);
  EXPECT_EQ(CountSnippets(second), 1);
  EXPECT_TRUE(MessageTexts().empty());
}

}  // namespace
