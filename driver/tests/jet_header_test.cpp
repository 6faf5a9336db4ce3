// What the driver reads from a Jet header: the database password, the
// format and page size.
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

}  // namespace
