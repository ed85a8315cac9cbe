/*
 * Drives an output file through its whole life and then inspects the folder it leaves behind.
 * Create opens a temporary beside a regular target, Write fills it, and one of three calls ends
 * the run: Finish puts the bytes under the name, Abandon saves what was written without harming an
 * older file, and Discard drops it. Devices are written directly instead. Checks look at contents,
 * inode, mode and the full list of entries, so a stray temporary fails a test as surely as wrong
 * bytes do.
 */
#include "util/output_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_files.h"

namespace tova {
namespace {

using test::ReadFile;
using test::RefusalOf;
using test::TempDir;
using test::WriteFile;

using Bytes = std::vector<uint8_t>;
// The old file's contents, unlike anything the tests write, so that a read shows at once which of
// the two files stands there.
const Bytes kPrecious = {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'};

// Every name in dir, hidden ones included: nothing may be left beside the output.
std::vector<std::string> EveryEntry(const std::string& dir) { return test::AllEntriesIn(dir); }

// Tells a file left alone from one replaced by equal bytes. It follows links, so a link gives its
// target's inode.
ino_t Inode(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

// The mask drops the file type bits, so the result compares directly with a value such as 0640.
mode_t Mode(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

enum class End { kFinish, kAbandon };

// One run and what it must leave. keeps_old makes sense only with existed and present; where
// present is set without it, OUT.DOC must hold written.
struct RegularCase {
  const char* name;
  bool existed;      // OUT.DOC holds kPrecious before the run
  Bytes written;
  End end;
  bool present;      // OUT.DOC exists afterwards
  bool keeps_old;    // with kPrecious
  bool kept_beside;  // the bytes written are in OUT.DOC.partial
};

class OutputFileRegular : public testing::TestWithParam<RegularCase> {};

TEST_P(OutputFileRegular, EndsAsTheRunEnds) {
  const RegularCase& c = GetParam();
  TempDir dir;
  const std::string out = dir / "OUT.DOC";
  if (c.existed) {
    WriteFile(out, kPrecious);
    ::chmod(out.c_str(), 0640);
  }
  const ino_t before = c.existed ? Inode(out) : 0;
  {
    // The block destroys the object before the folder is checked, so anything its destructor does
    // after Finish or Abandon shows up too.
    OutputFile file;
    ASSERT_TRUE(file.Create(out).ok());
    // With nothing to write, Write is not called at all: this is the run that fails before its
    // first byte.
    if (!c.written.empty()) file.Write(c.written.data(), c.written.size());
    if (c.existed) {
      EXPECT_EQ(ReadFile(out), kPrecious) << "nothing replaces the old file before the end";
    }
    if (c.end == End::kFinish) {
      file.Finish();
    } else {
      file.Abandon();
    }
    EXPECT_FALSE(file.IsOpen());
    // KeptAs names a file only when the bytes went beside the output. A new file abandoned after
    // some bytes stays under its own name, and KeptAs is empty.
    EXPECT_EQ(file.KeptAs(), c.kept_beside ? out + ".partial" : "");
  }
  EXPECT_EQ(test::PathExists(out), c.present);
  if (c.present) {
    EXPECT_EQ(ReadFile(out), c.keeps_old ? kPrecious : c.written);
  }
  if (c.keeps_old) {
    EXPECT_EQ(Inode(out), before) << "the very file, untouched";
  }
  // The usual umask of 022 would give a new file 0644, so 0640 can only have come from the old
  // file.
  if (c.existed && c.present) {
    EXPECT_EQ(Mode(out), 0640u) << "a replacement keeps the permissions";
  }
  // The comparison minds the order, so OUT.DOC goes in ahead of OUT.DOC.partial.
  std::vector<std::string> entries;
  if (c.present) entries.push_back("OUT.DOC");
  if (c.kept_beside) {
    entries.push_back("OUT.DOC.partial");
    EXPECT_EQ(ReadFile(out + ".partial"), c.written);
  }
  EXPECT_EQ(EveryEntry(dir.path()), entries);
}

// An abandoned run keeps its bytes where they harm nothing. NewFailedAfterBytes leaves {1, 2} in
// OUT.DOC, as no older file stood there; ExistingFailedAfterBytes leaves OUT.DOC alone and puts
// {9} in OUT.DOC.partial. With no bytes written, nothing is added.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputFileRegular,
    testing::Values(RegularCase{"NewFinished", false, {1, 2, 3}, End::kFinish, true, false, false},
                    RegularCase{"NewFailedBeforeAnyByte", false, {}, End::kAbandon, false, false, false},
                    RegularCase{"NewFailedAfterBytes", false, {1, 2}, End::kAbandon, true, false, false},
                    RegularCase{"ExistingFinished", true, {1, 2, 3}, End::kFinish, true, false, false},
                    RegularCase{"ExistingFailedBeforeAnyByte", true, {}, End::kAbandon, true, true, false},
                    RegularCase{"ExistingFailedAfterBytes", true, {9}, End::kAbandon, true, true, true}),
    [](const testing::TestParamInfo<RegularCase>& info) { return std::string(info.param.name); });

TEST(OutputFile, NewFileTakesTheUmasksMode) {
  TempDir dir;
  // A mode of 0666 under umask 027 gives 0640. The umask belongs to the whole process, so it is
  // put back before the assertion, which leaves the test on failure.
  const mode_t before = ::umask(027);
  OutputFile file;
  const bool created = file.Create(dir / "NEW.DOC").ok();
  ::umask(before);
  ASSERT_TRUE(created);
  file.Write("x", 1);
  file.Finish();
  EXPECT_EQ(Mode(dir / "NEW.DOC"), 0640u);
}

TEST(OutputFile, AnotherLetterCaseReplacesTheExistingFile) {
  TempDir dir;
  WriteFile(dir / "REPORT.DOC", kPrecious);
  {
    OutputFile file;
    ASSERT_TRUE(file.Create(dir / "report.doc").ok());
    file.Abandon();
  }
  EXPECT_EQ(ReadFile(dir / "REPORT.DOC"), kPrecious);
  OutputFile file;
  ASSERT_TRUE(file.Create(dir / "report.doc").ok());
  file.Write("new", 3);
  file.Finish();
  // A single entry under the old spelling shows that no second file called report.doc was made.
  EXPECT_EQ(EveryEntry(dir.path()), std::vector<std::string>{"REPORT.DOC"});
  EXPECT_EQ(ReadFile(dir / "REPORT.DOC"), (Bytes{'n', 'e', 'w'}));
}

TEST(OutputFile, SymbolicLinkKeepsItsLinkAndItsTargetIsReplaced) {
  TempDir dir;
  ::mkdir((dir / "real").c_str(), 0755);
  WriteFile(dir / "real/TARGET.DOC", kPrecious);
  // The link's text is relative, so it must be resolved from the link's own folder and not from
  // the working directory.
  ASSERT_EQ(::symlink("real/TARGET.DOC", (dir / "LINK.DOC").c_str()), 0);
  {
    OutputFile file;
    ASSERT_TRUE(file.Create(dir / "LINK.DOC").ok());
    file.Abandon();
    EXPECT_EQ(ReadFile(dir / "real/TARGET.DOC"), kPrecious);
  }
  OutputFile file;
  ASSERT_TRUE(file.Create(dir / "LINK.DOC").ok());
  file.Write("new", 3);
  file.Finish();
  // lstat looks at the link itself. Renaming the temporary over LINK.DOC would have left a regular
  // file here and the target unchanged.
  struct stat st {};
  ASSERT_EQ(::lstat((dir / "LINK.DOC").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(dir / "real/TARGET.DOC"), (Bytes{'n', 'e', 'w'}));
  EXPECT_EQ(EveryEntry(dir / "real"), std::vector<std::string>{"TARGET.DOC"});
}

TEST(OutputFile, DanglingLinkCreatesItsTarget) {
  TempDir dir;
  // The target does not exist yet, so its name has to be read from the link; the new file appears
  // there.
  ASSERT_EQ(::symlink("NEW.DOC", (dir / "LINK.DOC").c_str()), 0);
  OutputFile file;
  ASSERT_TRUE(file.Create(dir / "LINK.DOC").ok());
  file.Write("x", 1);
  file.Finish();
  EXPECT_EQ(ReadFile(dir / "NEW.DOC"), Bytes{'x'});
}

TEST(OutputFile, RefusedNamesSayWhy) {
  TempDir dir;
  // One object serves all three attempts: a refused Create leaves it ready for another.
  OutputFile file;
  EXPECT_EQ(RefusalOf(file.Create(dir / "no such/OUT.DOC")), "No such file or directory");
  EXPECT_EQ(RefusalOf(file.Create(dir.path())), "Is a directory");
  ::symlink("LOOP.DOC", (dir / "LOOP.DOC").c_str());
  EXPECT_EQ(RefusalOf(file.Create(dir / "LOOP.DOC")), "Too many levels of symbolic links");
  EXPECT_TRUE(EveryEntry(dir.path()) == std::vector<std::string>{"LOOP.DOC"});
}

TEST(OutputFile, WriteProtectedFileIsNotReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes every file";
  TempDir dir;
  WriteFile(dir / "RO.DOC", kPrecious);
  ::chmod((dir / "RO.DOC").c_str(), 0444);
  OutputFile file;
  // Replacing a file by renaming needs write permission on the folder only, so the file's own
  // protection has to be checked separately.
  EXPECT_EQ(RefusalOf(file.Create(dir / "RO.DOC")), "Permission denied");
  EXPECT_EQ(ReadFile(dir / "RO.DOC"), kPrecious);
}

TEST(OutputFile, LongNameStillGetsATemporaryBesideIt) {
  TempDir dir;
  // The last component has 254 characters, and the common limit is 255. A temporary name made by
  // adding a longer suffix would not fit.
  const std::string name = dir / (std::string(250, 'n') + ".DOC");
  OutputFile file;
  ASSERT_TRUE(file.Create(name).ok());
  file.Write("x", 1);
  file.Finish();
  EXPECT_EQ(ReadFile(name), Bytes{'x'});
}

TEST(OutputFile, DeviceIsWrittenDirectlyAndNeverRemoved) {
  TempDir dir;
  const std::string node = dir / "null";
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod not permitted";
  OutputFile file;
  // Renaming a temporary over the node would turn it into a regular file, and cleaning up by name
  // would delete it. Even after a written byte, Abandon must do neither and leave no .partial.
  ASSERT_TRUE(file.Create(node).ok());
  file.Write("x", 1);
  file.Abandon();
  struct stat st {};
  ASSERT_EQ(::lstat(node.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(EveryEntry(dir.path()), std::vector<std::string>{"null"});
}

TEST(OutputFile, TerminalIsRefused) {
  // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test process.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminal";
  const std::string terminal = ::ptsname(master);
  OutputFile file;
  EXPECT_EQ(RefusalOf(file.Create(terminal)), "it is a terminal");
  ::close(master);
}

TEST(OutputFile, FailedEndLeavesAFileThatTookTheTemporaryNameAlone) {
  TempDir dir;
  OutputFile file;
  ASSERT_TRUE(file.Create(dir / "OUT.DOC").ok());
  const std::string temporary = file.pending().temporary_path;
  // Someone else's file now stands under the temporary name.
  ::unlink(temporary.c_str());
  WriteFile(temporary, {});
  // The name alone does not show whose file this is, so Abandon must not unlink by name. No byte
  // was written, hence no OUT.DOC either.
  file.Abandon();
  EXPECT_TRUE(test::PathExists(temporary));
  EXPECT_FALSE(test::PathExists(dir / "OUT.DOC"));
}

TEST(OutputFile, APartialRepairNeverReplacesAFile) {
  TempDir dir;
  const std::string out = dir / "OUT.DOC";
  WriteFile(out, kPrecious);
  WriteFile(out + ".partial", {'o', 'l', 'd'});
  {
    OutputFile file;
    ASSERT_TRUE(file.Create(out).ok());
    file.Write("new", 3);
    file.Abandon();
    // The .partial of an earlier run holds the first choice of name, so the next free one,
    // .partial.1, is taken.
    EXPECT_EQ(file.KeptAs(), out + ".partial.1");
  }
  EXPECT_EQ(ReadFile(out), kPrecious);
  EXPECT_EQ(ReadFile(out + ".partial"), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(ReadFile(out + ".partial.1"), (Bytes{'n', 'e', 'w'}));
  // A new output whose name another program took meanwhile: that file is
  // kept too.
  OutputFile file;
  ASSERT_TRUE(file.Create(dir / "LATE.DOC").ok());
  file.Write("mine", 4);
  WriteFile(dir / "LATE.DOC", kPrecious);
  // The name was free at Create but is taken now, so the bytes cannot go to LATE.DOC as they would
  // for a new file.
  file.Abandon();
  EXPECT_EQ(ReadFile(dir / "LATE.DOC"), kPrecious);
  EXPECT_EQ(ReadFile(dir / "LATE.DOC.partial"), (Bytes{'m', 'i', 'n', 'e'}));
}

TEST(OutputFile, DiscardedOutputLeavesTheNameAsItWas) {
  TempDir dir;
  WriteFile(dir / "OLD.DOC", kPrecious);
  // Runs once over an existing file and once for a new name. Bytes are written both times, and
  // unlike Abandon, Discard leaves neither a .partial nor a NEW.DOC.
  for (const char* name : {"OLD.DOC", "NEW.DOC"}) {
    OutputFile file;
    ASSERT_TRUE(file.Create(dir / name).ok());
    file.Write("partial", 7);
    file.Discard();
    EXPECT_FALSE(file.IsOpen());
  }
  EXPECT_EQ(EveryEntry(dir.path()), std::vector<std::string>{"OLD.DOC"});
  EXPECT_EQ(ReadFile(dir / "OLD.DOC"), kPrecious);
}

}  // namespace
}  // namespace tova
