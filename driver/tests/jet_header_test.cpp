// What the driver reads from a Jet header before libmdb runs: the database
// password, and how long the reader may take over a file.
#include <gtest/gtest.h>

#include "jet/jet_header.h"
#include "odbc_session.h"

namespace {

TEST(JetHeader, DatabasePasswordOfEachFixture) {
  const struct {
    const char *file;
    const char *password;
  } cases[] = {
      {"jet3-sample.mdb", ""},
      {"jet4-sample.mdb", ""},
      {"jet4-protected.mdb", "password"},
  };
  for (const auto &c : cases) {
    const std::string path = std::string(TALLIX_FIXTURES_DIR) + "/" + c.file;
    ASSERT_TRUE(FileExists(path)) << "no fixture " << path;
    const std::string bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), kJetHeaderSize);
    EXPECT_EQ(JetDatabasePassword((const unsigned char *)bytes.data()), c.password) << c.file;
  }
}

TEST(JetHeader, ReaderTimeGrowsWithTheFileFromAFewSeconds) {
  const struct {
    long long size;
    int atLeast, atMost;
  } cases[] = {
      {118784, 3, 10},          // a small Jet 3 file, the size of the sample
      {3LL << 20, 5, 20},       // the Jet 4 sample
      {100LL << 20, 100, 600},  // a large file still gets its time
      {2LL << 30, 600, 3600},   // a huge one too, within bounds
  };
  for (const auto &c : cases) {
    EXPECT_GE(JetReadSeconds(c.size), c.atLeast) << c.size;
    EXPECT_LE(JetReadSeconds(c.size), c.atMost) << c.size;
  }
}

}  // namespace
