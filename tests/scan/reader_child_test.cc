// The reader in its child process, as the scan asks it, one document after
// another.

#include "scan/reader/reader_child.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/test_files.h"
#include "support/wp5_builder.h"

namespace tova::scan {
namespace {

// A document the reader cannot read gives no text, whatever the one read
// before it gave: its reading is never another file's.
TEST(ReaderChildTest, AnUnreadableDocumentGivesNoTextAfterAReadableOne) {
  if (!test::PathExists(test::ReaderBinary())) GTEST_SKIP() << "no tova-scan-reader";
  ReaderChild reader(test::ReaderBinary(), std::chrono::seconds(10));
  const test::Bytes sound = test::IndexedDocument(test::Text("A sound letter of several words.\n"));
  const test::Bytes noise(600, 0xC9);
  std::string text;
  ASSERT_TRUE(reader.Read(sound, ReaderWants::kText, &text).read());
  EXPECT_NE(text.find("sound letter"), std::string::npos) << text;
  EXPECT_FALSE(reader.Read(noise, ReaderWants::kText, &text).read());
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace tova::scan
