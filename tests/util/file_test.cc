#include "util/file.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/test_files.h"
#include "util/fatal.h"
#include "util/file_names.h"

namespace tova {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(FileNames, ResolveIgnoresLetterCaseOfExistingComponents) {
  TempDir dir;
  ::mkdir((dir / "Docs").c_str(), 0755);
  WriteFile(dir / "Docs/Letter.doc", {1, 2, 3});
  EXPECT_EQ(ResolveName(dir / "DOCS/LETTER.DOC"), dir / "Docs/Letter.doc");
  EXPECT_EQ(ResolveName(dir / "docs/new.doc"), dir / "Docs/new.doc");
  EXPECT_EQ(ResolveName(dir / "none/NEW.DOC"), dir / "none/NEW.DOC");
  EXPECT_TRUE(FileExists(dir / "docs/letter.DOC"));
  EXPECT_FALSE(FileExists(dir / "docs"));
  EXPECT_FALSE(FileExists(dir / "missing"));
}

TEST(FileNames, SameFileSeesThroughFormsOfOneName) {
  TempDir dir;
  WriteFile(dir / "IN.DOC", {1});
  ::link((dir / "IN.DOC").c_str(), (dir / "HARD.DOC").c_str());
  ::symlink((dir / "IN.DOC").c_str(), (dir / "soft.doc").c_str());
  WriteFile(dir / "OTHER.DOC", {1});
  EXPECT_TRUE(SameFile(dir / "IN.DOC", dir / "./in.doc"));
  EXPECT_TRUE(SameFile(dir / "IN.DOC", dir / "HARD.DOC"));
  EXPECT_TRUE(SameFile(dir / "IN.DOC", dir / "SOFT.DOC"));
  EXPECT_FALSE(SameFile(dir / "IN.DOC", dir / "OTHER.DOC"));
  EXPECT_FALSE(SameFile(dir / "A.DOC", dir / "A.DOC"));  // reaches no file
}

TEST(FileNames, ForceExtensionReplacesOrAppends) {
  EXPECT_EQ(ForceExtension("/DOCS/A.DOC", "FIX"), "/DOCS/A.FIX");
  EXPECT_EQ(ForceExtension("REPORT", "FIX"), "REPORT.FIX");
  EXPECT_EQ(ForceExtension("A.B/REPORT", "FIX"), "A.B/REPORT.FIX");
}

TEST(PosixFile, InputIsOpenedReadOnlyEvenWhenWriteProtected) {
  TempDir dir;
  WriteFile(dir / "ro.doc", {1, 2, 3});
  ::chmod((dir / "ro.doc").c_str(), 0444);
  PosixFile f;
  ASSERT_TRUE(f.OpenForReading(dir / "RO.DOC"));
  uint8_t buf[8];
  EXPECT_EQ(f.Read(buf, sizeof buf), 3u);
  EXPECT_THROW(f.Write(buf, 1), IoFailure);  // the input can never be written
  EXPECT_EQ(ReadFile(dir / "ro.doc"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(PosixFile, OpenRefusesWhatIsNoRegularFile) {
  TempDir dir;
  PosixFile f;
  EXPECT_FALSE(f.OpenForReading(dir / "missing"));
  EXPECT_FALSE(f.OpenForReading(dir.path()));
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(f.OpenForReading(dir / "fifo"));  // refused at once, not waiting for a writer
  EXPECT_FALSE(f.OpenForReading("/dev/null"));
  EXPECT_FALSE(f.CreateForWriting(dir / "no/such/dir/out"));
}

TEST(PosixFile, RemoveIfStillEmptyTouchesOnlyOurEmptyRegularFile) {
  TempDir dir;
  {
    PosixFile out;
    ASSERT_TRUE(out.CreateForWriting(dir / "empty.doc"));
    EXPECT_TRUE(out.RemoveIfStillEmpty());
    EXPECT_FALSE(test::PathExists(dir / "empty.doc"));
  }
  {
    PosixFile out;
    ASSERT_TRUE(out.CreateForWriting(dir / "full.doc"));
    out.Write("x", 1);
    EXPECT_FALSE(out.RemoveIfStillEmpty());
    EXPECT_TRUE(test::PathExists(dir / "full.doc"));
  }
  {
    // The name now leads to another file than the one we opened.
    PosixFile out;
    ASSERT_TRUE(out.CreateForWriting(dir / "swapped.doc"));
    ::unlink((dir / "swapped.doc").c_str());
    WriteFile(dir / "swapped.doc", {});
    EXPECT_FALSE(out.RemoveIfStillEmpty());
    EXPECT_TRUE(test::PathExists(dir / "swapped.doc"));
  }
  {
    // A symbolic link to an empty file: the link is not ours to remove.
    WriteFile(dir / "target.doc", {});
    ::symlink((dir / "target.doc").c_str(), (dir / "link.doc").c_str());
    PosixFile out;
    ASSERT_TRUE(out.CreateForWriting(dir / "link.doc"));
    EXPECT_FALSE(out.RemoveIfStillEmpty());
    EXPECT_TRUE(test::PathExists(dir / "link.doc"));
  }
}

TEST(PosixFile, CharacterDeviceOutputIsNeverRemoved) {
  TempDir dir;
  std::string node = dir / "null";
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod not permitted";
  PosixFile out;
  ASSERT_TRUE(out.CreateForWriting(node));
  EXPECT_FALSE(out.RemoveIfStillEmpty());
  EXPECT_TRUE(test::PathExists(node));
}

TEST(MemoryFile, ReadsShortOnlyAtTheEnd) {
  MemoryFile f({1, 2, 3, 4, 5});
  uint8_t buf[4];
  EXPECT_EQ(f.Read(buf, 4), 4u);
  EXPECT_EQ(f.Read(buf, 4), 1u);
  EXPECT_EQ(f.Read(buf, 4), 0u);
  f.Seek(1);
  f.Write("\x09", 1);
  EXPECT_EQ(f.bytes()[1], 9);
}

}  // namespace
}  // namespace tova
