#include "ui/file_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace tova::ui {
namespace {

using test::TempDir;
using test::WriteFile;

TEST(FileListTest, MasksHaveTheirDosMeaning) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  };
  const Case cases[] = {
      {"LETTER.DOC", "*.*", true},     {"README", "*.*", true},        // a name without a dot too
      {"gamma.doc", "*.DOC", true},    {"GAMMA.DOC", "*.doc", true},   // either case
      {"a.b.doc", "*.doc", true},      {"a.doc.bak", "*.doc", false},  // the last dot divides
      {"REPORT", "*.doc", false},      {"A1.DOC", "A?.DOC", true},
      {"A.DOC", "A?.DOC", false},      {"AB1.DOC", "A?.DOC", false},   // "?" is one character
      {"notes.txt", "n*s.t?t", true},  {"notes", "*", true},
      {"x.wp", "*.wp?", false},        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

TEST(FileListTest, SubdirectoriesFirstThenMatchingFilesEachInNameOrder) {
  TempDir dir;
  for (const char* name : {"zeta.doc", "Alpha.DOC", "beta.txt", "GAMMA.DOC", "gamma.doc", ".hidden.doc", "NOEXT"})
    WriteFile(dir / name, {1});
  for (const char* name : {"sub", "Other", ".git"}) ::mkdir((dir / name).c_str(), 0755);
  ::symlink("sub", (dir / "linked").c_str());
  std::vector<ListedName> names;
  ASSERT_TRUE(ListFolder(dir.path(), "*.doc", names));
  std::vector<std::string> shown;
  for (const ListedName& n : names) shown.push_back(ShownName(n));
  EXPECT_EQ(shown, (std::vector<std::string>{"../", "linked/", "other/", "sub/", "alpha.doc", "gamma.doc",
                                             "gamma.doc", "zeta.doc"}));
  ASSERT_TRUE(ListFolder(dir.path(), "*.*", names));
  EXPECT_EQ(names.size(), 10u);  // every file but the hidden one, and the four folders
}

TEST(FileListTest, RootHasNoParentAndAnUnreadableFolderNoList) {
  std::vector<ListedName> names;
  ASSERT_TRUE(ListFolder("/", "*.*", names));
  for (const ListedName& n : names) EXPECT_NE(n.name, "..");
  EXPECT_FALSE(ListFolder("/no/such/folder", "*.*", names));
}

TEST(FileListTest, FolderOfAMaskAndTheWayThroughSubdirectories) {
  TempDir dir;
  ::mkdir((dir / "Docs").c_str(), 0755);
  const FolderAndMask absolute = SplitMask(dir / "DOCS/*.DOC");
  EXPECT_EQ(absolute.folder, dir / "Docs");
  EXPECT_EQ(absolute.mask, "*.DOC");
  EXPECT_EQ(SplitMask(dir / "Docs/../Docs/./x*").folder, dir / "Docs");
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(SplitMask("*.*").folder, std::string(cwd));
  EXPECT_EQ(SplitMask("/*.*").folder, "/");
  EXPECT_EQ(EnterFolder("/a/b", ".."), "/a");
  EXPECT_EQ(EnterFolder("/a", ".."), "/");
  EXPECT_EQ(EnterFolder("/", "etc"), "/etc");
  EXPECT_EQ(EnterFolder("/a", "b"), "/a/b");
}

TEST(FileListTest, HeaderChoiceAndShownNames) {
  EXPECT_EQ(ListHeader("/home/x", "*.*"), "/home/x/*.*");
  EXPECT_EQ(ListHeader("/", "*.DOC"), "/*.DOC");
  const std::string header = ListHeader("/home/archivist/letters/1991", "*.DOC");
  EXPECT_EQ(header.size(), 28u);
  EXPECT_EQ(header, "/h...vist/letters/1991/*.DOC");
  EXPECT_EQ(ChosenName("/home/x", "Letter.doc"), "/HOME/X/LETTER.DOC");
  EXPECT_EQ(ChosenName("/", "a.doc"), "/A.DOC");
  EXPECT_EQ(ShownName({"README.TXT", false}), "readme.txt");
  EXPECT_EQ(ShownName({"Docs", true}), "docs/");
}

}  // namespace
}  // namespace tova::ui
