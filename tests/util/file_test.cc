/*
 * Runs name lookup and the file classes against real files, with each test that touches the disk
 * in its own temporary folder. Several tests create a file under one spelling and reach it under
 * another, since names are matched without regard to letter case. Opening reports a refusal
 * through the returned status, whereas a write to a file opened for reading throws. Reads come
 * back short only where the readable part ends.
 */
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
using test::RefusalOf;
using test::TempDir;
using test::WriteFile;

TEST(FileNames, ResolveIgnoresLetterCaseOfExistingComponents) {
  TempDir dir;
  ::mkdir((dir / "Docs").c_str(), 0755);
  WriteFile(dir / "Docs/Letter.doc", {1, 2, 3});
  EXPECT_EQ(ResolveName(dir / "DOCS/LETTER.DOC"), dir / "Docs/Letter.doc");
  EXPECT_EQ(ResolveName(dir / "docs/new.doc"), dir / "Docs/new.doc");
  // No folder called none exists, so there is nothing to take a spelling from and the name comes
  // back as given.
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
  // The only dot stands in the folder's name, so there is no extension to replace and .FIX is
  // appended.
  EXPECT_EQ(ForceExtension("A.B/REPORT", "FIX"), "A.B/REPORT.FIX");
}

TEST(PosixFile, InputIsOpenedReadOnlyEvenWhenWriteProtected) {
  TempDir dir;
  // Mode bits do not bind root, so under root a file opened for writing would get past them; the
  // Write that must throw covers that case too.
  WriteFile(dir / "ro.doc", {1, 2, 3});
  ::chmod((dir / "ro.doc").c_str(), 0444);
  PosixFile f;
  ASSERT_TRUE(f.OpenForReading(dir / "RO.DOC").ok());
  uint8_t buf[8];
  EXPECT_EQ(f.Read(buf, sizeof buf), 3u);
  EXPECT_THROW(f.Write(buf, 1), IoFailure);  // the input can never be written
  EXPECT_EQ(ReadFile(dir / "ro.doc"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(PosixFile, OpenRefusesWhatIsNoRegularFileAndSaysWhy) {
  TempDir dir;
  PosixFile f;
  EXPECT_EQ(RefusalOf(f.OpenForReading(dir / "missing")), "No such file or directory");
  EXPECT_EQ(RefusalOf(f.OpenForReading(dir.path())), "Is a directory");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // Refused at once, not waiting for a writer.
  EXPECT_EQ(RefusalOf(f.OpenForReading(dir / "fifo")), "not a regular file");
  EXPECT_FALSE(f.OpenForReading("/dev/null").ok());
}

// Offsets are 32 signed bits: a larger file ends, for every read, at
// 2 GiB - 1. The file is sparse.
TEST(PosixFile, ReadsEndAtTwoGibibytesLessOne) {
  TempDir dir;
  const std::string name = dir / "BIG.WP";
  WriteFile(name, {});
  ASSERT_EQ(::truncate(name.c_str(), kReadableBytes + 4096), 0);
  PosixFile f;
  ASSERT_TRUE(f.OpenForReading(name).ok());
  // Size gives the true length, 4096 bytes past the limit, while FileSize32 stops at
  // kReadableBytes.
  EXPECT_EQ(f.Size(), kReadableBytes + 4096);
  EXPECT_EQ(FileSize32(f), kReadableBytes);
  std::vector<uint8_t> buf(100);
  f.Seek(kReadableBytes - 10);
  EXPECT_EQ(f.Read(buf.data(), buf.size()), 10u);
  EXPECT_EQ(f.Read(buf.data(), buf.size()), 0u);
  // This position lies inside the file but past the limit: the bytes left come to -1, which must
  // count as none and not wrap to a huge number.
  f.Seek(kReadableBytes + 1);
  EXPECT_EQ(f.Read(buf.data(), buf.size()), 0u);
  f.Seek(0);
  EXPECT_EQ(f.Read(buf.data(), buf.size()), 100u);
}

TEST(MemoryFile, ReadsShortOnlyAtTheEnd) {
  MemoryFile f({1, 2, 3, 4, 5});
  uint8_t buf[4];
  EXPECT_EQ(f.Read(buf, 4), 4u);
  EXPECT_EQ(f.Read(buf, 4), 1u);
  EXPECT_EQ(f.Read(buf, 4), 0u);
  // Seeking back from the end works, and the write replaces the byte at 1 in place.
  f.Seek(1);
  f.Write("\x09", 1);
  EXPECT_EQ(f.bytes()[1], 9);
}

}  // namespace
}  // namespace tova
