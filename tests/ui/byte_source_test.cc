#include "ui/byte_source.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "support/test_files.h"
#include "util/file.h"

namespace tova::ui {
namespace {

// The hex view shows no byte the format cannot address: of a sparse file
// past 2 GiB, its last byte is the one at 2 GiB - 2.
TEST(FileSource, EndsAtTwoGibibytesLessOne) {
  test::TempDir dir;
  const std::string name = dir / "BIG.WP";
  test::WriteFile(name, {});
  ASSERT_EQ(::truncate(name.c_str(), kReadableBytes + 100000), 0);
  Result<std::unique_ptr<ByteSource>> opened = OpenFileSource(name);
  ASSERT_TRUE(opened.ok()) << opened.failure().message;
  const std::unique_ptr<ByteSource> source = opened.TakeValue();
  EXPECT_EQ(source->Size(), kReadableBytes);
  uint8_t bytes[16];
  EXPECT_EQ(source->ReadAt(kReadableBytes - 1, bytes, sizeof bytes), 1);
  EXPECT_EQ(source->ReadAt(kReadableBytes, bytes, sizeof bytes), 0);
  EXPECT_EQ(source->ReadAt(kReadableBytes + 50, bytes, sizeof bytes), 0);
  EXPECT_EQ(source->ReadAt(0, bytes, sizeof bytes), 16);
}

}  // namespace
}  // namespace tova::ui
