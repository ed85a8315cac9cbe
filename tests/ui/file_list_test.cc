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
  // Each as it stands on disk: two names that differ only in case are two.
  EXPECT_EQ(shown, (std::vector<std::string>{"../", "linked/", "Other/", "sub/", "Alpha.DOC", "GAMMA.DOC",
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
  // UTF-8 is cut by characters, never inside one.
  EXPECT_EQ(ListHeader("/\xc3\xa4/archivist/letters/1991\xc3\xb6", "*.doc"), "/\xc3\xa4...ist/letters/1991\xc3\xb6/*.doc");
  // The file chosen is the file opened: its name comes back byte for byte.
  EXPECT_EQ(ChosenName("/home/x", "Letter.doc"), "/home/x/Letter.doc");
  EXPECT_EQ(ChosenName("/", "a.DOC"), "/a.DOC");
  EXPECT_EQ(ChosenName("/x", "latin\xfc.wp"), "/x/latin\xfc.wp");
  EXPECT_EQ(ShownName({"README.TXT", false}), "README.TXT");
  EXPECT_EQ(ShownName({"Docs", true}), "Docs/");
  EXPECT_EQ(ShownName({"B\xc3\xbcrgerbrief.wp", false}), "B\xc3\xbcrgerbrief.wp");
  // A byte that is no UTF-8 shows as U+FFFD, a control character as '?'.
  EXPECT_EQ(ShownName({"latin\xfc.wp", false}), "latin\xef\xbf\xbd.wp");
  EXPECT_EQ(ShownName({"esc\x1b[2J.wp", false}), "esc?[2J.wp");
}

}  // namespace
}  // namespace tova::ui
