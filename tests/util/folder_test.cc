/*
 * Lists real temporary folders and checks what is told of their entries. ReadFolder gives names
 * with the type the file system reports, without following links; LeadsToFolder takes such an
 * entry together with its folder's path and settles whether it ends at a folder. JoinPath is
 * checked on text alone.
 */
#include "util/folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace tova::test {
namespace {

TEST(ReadFolder, EntriesWithoutTheDotsAndTheirTypes) {
  TempDir dir;
  WriteFile(dir / "b.wp", std::vector<uint8_t>{1});
  // Differs from b.wp in case alone and both must be listed, so the test needs a case-sensitive
  // file system.
  WriteFile(dir / "B.wp", std::vector<uint8_t>{1});
  WriteFile(dir / ".hidden", std::vector<uint8_t>{1});
  ASSERT_EQ(::mkdir((dir / "a").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("a", (dir / "to-a").c_str()), 0);
  const Result<std::vector<FolderEntry>> read = ReadFolder(dir.path());
  ASSERT_TRUE(read.ok()) << read.failure().message;
  const std::vector<FolderEntry>& entries = *read;
  std::vector<std::string> names;
  for (const FolderEntry& entry : entries) names.push_back(entry.name);
  // The order of a folder's entries is unspecified, so the names are sorted; by byte value the dot
  // comes first, then B, then the small letters.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "B.wp", "a", "b.wp", "to-a"}));
  // Where the file system tells the types, a link is a link: whether it
  // leads to a folder is LeadsToFolder's question.
  for (const FolderEntry& entry : entries) {
    if (entry.type == DT_UNKNOWN) continue;
    EXPECT_EQ(entry.type, entry.name == "a" ? DT_DIR : entry.name == "to-a" ? DT_LNK : DT_REG) << entry.name;
  }
}

TEST(ReadFolder, AFolderThatCannotBeReadSaysWhy) {
  TempDir dir;
  EXPECT_EQ(RefusalOf(ReadFolder(dir / "missing").status()), "No such file or directory");
  WriteFile(dir / "file", std::vector<uint8_t>{1});
  EXPECT_EQ(RefusalOf(ReadFolder(dir / "file").status()), "Not a directory");
}

TEST(LeadsToFolder, FollowsLinksAndAsksWhereTheTypeIsUnknown) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
  WriteFile(dir / "file", std::vector<uint8_t>{1});
  ASSERT_EQ(::symlink("sub", (dir / "to-sub").c_str()), 0);
  ASSERT_EQ(::symlink("file", (dir / "to-file").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
  // DT_UNKNOWN forces a look at the disk, so sub and file appear both with and without their type.
  // Nothing named gone was made: the failed look must answer false, as the dangling link does.
  const struct {
    FolderEntry entry;
    bool folder;
  } cases[] = {
      {{"sub", DT_DIR}, true},          {{"sub", DT_UNKNOWN}, true},    {{"file", DT_REG}, false},
      {{"file", DT_UNKNOWN}, false},    {{"to-sub", DT_LNK}, true},     {{"to-file", DT_LNK}, false},
      {{"dangling", DT_LNK}, false},    {{"gone", DT_UNKNOWN}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadsToFolder(dir.path(), c.entry), c.folder) << c.entry.name;
}

TEST(JoinPath, OneSlashBetween) {
  EXPECT_EQ(JoinPath("/", "a"), "/a");
  EXPECT_EQ(JoinPath("out", "a/b.wp"), "out/a/b.wp");
  EXPECT_EQ(JoinPath("out/", "b.wp"), "out/b.wp");
  // An empty folder adds no slash, or the relative name would turn into /b.wp at the root.
  EXPECT_EQ(JoinPath("", "b.wp"), "b.wp");
}

}  // namespace
}  // namespace tova::test
