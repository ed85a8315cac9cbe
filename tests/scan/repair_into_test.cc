// --repair-into: every file that needs it repaired into a folder,
// unattended, byte for byte as tova repairs it for the same answers.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>

#include "support/run_process.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"

namespace tova::test {
namespace {

class RepairIntoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ScanBinary().empty() || !PathExists(ScanBinary())) GTEST_SKIP() << "no tova-scan binary";
    if (TovaBinary().empty() || !PathExists(TovaBinary())) GTEST_SKIP() << "no tova binary";
    ::mkdir(in_.c_str(), 0755);
  }
  // The way the evidence chooses, without the reader's say (the reader's
  // choice has tests of its own).
  ProcessResult Scan(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {ScanBinary(), "--no-reader"});
    return RunProcess(arguments);
  }
  std::string Put(const std::string& name, const Bytes& bytes) {
    const std::string path = in_ + "/" + name;
    WriteFile(path, bytes);
    return path;
  }
  // The file tova writes for input, given keys on its standard input.
  Bytes Tova(const std::string& input, const std::vector<std::string>& options, const std::string& keys) {
    std::vector<std::string> argv = {TovaBinary(), input, dir_ / "tova-out.wp"};
    argv.insert(argv.end(), options.begin(), options.end());
    const ProcessResult r = RunProcess(argv, keys);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return ReadFile(dir_ / "tova-out.wp");
  }

  TempDir dir_;
  const std::string in_ = dir_ / "archive";
  const std::string out_ = dir_ / "repaired";
};

Bytes WithByte(Bytes bytes, size_t at, uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

TEST_F(RepairIntoTest, EachCopyIsWhatTovaWritesForTheSameAnswers) {
  const Bytes damaged = IndexedDocument(Cat({Text("Dear"), {0xC9}, Text(" Sir,"), VarCodeOfLength(0xD0, 0, 9),
                                             Text("yours"), {0xFF, 0xFF, 0xFF}, Text(".")}));
  const Bytes not_wp5 = WithByte(damaged, 2, 'Q');
  const Bytes not_wp5_keyed = WithByte(not_wp5, 13, 0x20);
  Bytes broken_chain = Document(Cat({Text("a letter"), {0xCC}, Text("end")}), 120);
  struct Case {
    const char* name;
    Bytes input;
    std::vector<std::string> tova_options;
    std::string keys;
    bool then_ordinary = false;  // tova again on what the first run wrote
  };
  // The broken chain gets a new prefix, and its text needs repairs too.
  const Case cases[] = {
      {"DAMAGED.WP", damaged, {}, ""},
      {"NOTWP5.WP", not_wp5, {}, "y1\n"},
      {"KEYED.WP", not_wp5_keyed, {}, "y1\nn"},
      {"CHAIN.WP", broken_chain, {"-d78"}, "", true},
  };
  for (const Case& c : cases) Put(c.name, c.input);
  const ProcessResult r = Scan({"-r", in_, "--repair-into", out_, "--assume-wp5", "--wp-version", "1"});
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes expected = Tova(in_ + "/" + c.name, c.tova_options, c.keys);
    if (c.then_ordinary) {
      WriteFile(dir_ / "first.wp", expected);
      expected = Tova(dir_ / "first.wp", {}, "");
    }
    ASSERT_TRUE(PathExists(out_ + "/" + c.name)) << r.out;
    EXPECT_TRUE(ReadFile(out_ + "/" + c.name) == expected);
    EXPECT_TRUE(ReadFile(in_ + "/" + c.name) == c.input) << "the input is never touched";
  }
  // The lines name the copies and the command that makes each.
  EXPECT_NE(r.out.find("; repaired into " + out_ + "/CHAIN.WP"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("printf 'y1\\nn' | tova " + in_ + "/KEYED.WP " + out_ + "/KEYED.WP"), std::string::npos)
      << r.out;
  EXPECT_NE(r.err.find("4 copies written ("), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("), 0 failed\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("scan damaged"), std::string::npos) << "every copy is sound: " << r.err;
}

// Bytes that read as no WP5 text: what a cipher makes of one.
Bytes Ciphered(size_t count) {
  Bytes bytes(count);
  for (size_t k = 0; k < count; ++k) bytes[k] = static_cast<uint8_t>(0xC8 + (k * 37) % 53);
  return bytes;
}

// A header with nothing of WP5 left: signature, product and file type gone.
Bytes NoWp5Header(Bytes bytes) {
  for (size_t at : {0, 1, 2, 3, 8, 9}) bytes.at(at) = 'x';
  return bytes;
}

TEST_F(RepairIntoTest, SoundLockedAndUnknownFilesAreLeftAlone) {
  const std::string sound = Put("SOUND.WP", IndexedDocument(Text("sound")));
  Put("LOCKED.WP", Cat({Header(16, 8310), Ciphered(600)}));
  Put("NOTWP5.WP", NoWp5Header(Document(Text("vouch for me"))));
  Put("NOTHING.TXT", Text("just some notes, not a document"));
  const ProcessResult r = Scan({"-r", in_, "--repair-into", out_});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(PathExists(out_ + "/SOUND.WP"));
  EXPECT_FALSE(PathExists(out_ + "/LOCKED.WP"));
  EXPECT_FALSE(PathExists(out_ + "/NOTWP5.WP"));
  EXPECT_FALSE(PathExists(out_ + "/NOTHING.TXT"));
  EXPECT_NE(r.out.find("LOCKED.WP: locked WP5 document; TOVA cannot help (locked); skipped: TOVA cannot process "
                       "locked files"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("; skipped: not a WP5 header (--assume-wp5 repairs it as one)"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("0 copies written (0 bytes dropped), 0 failed"), std::string::npos) << r.err;
}

TEST_F(RepairIntoTest, AFileThereIsReplacedOnlyWithForce) {
  const std::string damaged = Put("DAMAGED.WP", Document(Cat({Text("x"), {0xC8}, Text("y")})));
  ::mkdir(out_.c_str(), 0755);
  WriteFile(out_ + "/DAMAGED.WP", Text("precious"));
  ProcessResult r = Scan({damaged, "--repair-into", out_});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(ReadFile(out_ + "/DAMAGED.WP") == Text("precious"));
  EXPECT_NE(r.out.find("; skipped: '" + out_ + "/DAMAGED.WP' exists (--force replaces it)"), std::string::npos)
      << r.out;
  r = Scan({damaged, "--repair-into", out_, "--force"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(ReadFile(out_ + "/DAMAGED.WP") == Tova(damaged, {}, ""));
  // Not even --force lets a copy replace its own input.
  r = Scan({damaged, "--repair-into", in_, "--force"});
  EXPECT_NE(r.out.find("; skipped: the repair would replace the input"), std::string::npos) << r.out;
  EXPECT_TRUE(ReadFile(damaged) == Document(Cat({Text("x"), {0xC8}, Text("y")})));
}

// The folder is made as deep as asked; a file where a folder should be
// fails the copy and is named, and a folder named with a slash at its end
// gives its copies' names one slash.
TEST_F(RepairIntoTest, TheFolderIsMadeWhereNoFileStandsInItsWay) {
  const std::string damaged = Put("DAMAGED.WP", Document(Cat({Text("x"), {0xC8}, Text("y")})));
  WriteFile(dir_ / "blocker", Text("precious"));
  ProcessResult r = Scan({damaged, "--repair-into", dir_ / "blocker/deeper/still"});
  EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
  EXPECT_NE(r.out.find("FAILED: '" + (dir_ / "blocker") + "' is not a folder"), std::string::npos) << r.out;
  EXPECT_TRUE(ReadFile(dir_ / "blocker") == Text("precious"));
  r = Scan({damaged, "--repair-into", out_ + "/a/b/"});
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_TRUE(ReadFile(out_ + "/a/b/DAMAGED.WP") == Tova(damaged, {}, ""));
  EXPECT_NE(ReadFile(out_ + "/a/b/tova-manifest.jsonl").size(), 0u);
  r = Scan({damaged, "--json", "--repair-into", out_ + "/a/b/", "--force"});
  EXPECT_NE(r.out.find("\"" + out_ + "/a/b/DAMAGED.WP\""), std::string::npos) << r.out;
}

// A folder of the same name in another letter case is another folder: what
// is in FIXED stands in no copy's way in fixed.
TEST_F(RepairIntoTest, AFolderInAnotherLetterCaseIsAnotherFolder) {
  ::mkdir((in_ + "/1991").c_str(), 0755);
  const std::string damaged = Put("1991/memo.wp", Document(Cat({Text("x"), {0xC8}, Text("y.")})));
  const std::string upper = dir_ / "FIXED";
  ::mkdir(upper.c_str(), 0755);
  ::mkdir((upper + "/1991").c_str(), 0755);
  WriteFile(upper + "/1991/memo.wp", Text("another file"));
  const std::string lower = dir_ / "fixed";
  const ProcessResult r = Scan({"-j1", "-r", in_, "--repair-into", lower});
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_TRUE(ReadFile(lower + "/1991/memo.wp") == Tova(damaged, {}, "")) << r.out;
  EXPECT_TRUE(ReadFile(upper + "/1991/memo.wp") == Text("another file"));
}

TEST_F(RepairIntoTest, CopiesKeepTheirPathsBelowTheFolderScanned) {
  ::mkdir((in_ + "/1990").c_str(), 0755);
  ::mkdir((in_ + "/1991").c_str(), 0755);
  const Bytes damaged = Document(Cat({Text("x"), {0xC8}, Text("y.")}));
  Put("1990/LETTER.WP", damaged);
  Put("1991/LETTER.WP", damaged);
  // The folder of the copies may lie inside the one scanned: the copies of
  // a run are not its inputs, and a later run scans them as they are.
  const std::string inside = in_ + "/repaired";
  ProcessResult r = Scan({"-r", in_, "--repair-into", inside});
  EXPECT_TRUE(PathExists(inside + "/1990/LETTER.WP")) << r.out;
  EXPECT_TRUE(PathExists(inside + "/1991/LETTER.WP")) << r.out;
  EXPECT_EQ(r.err.rfind("2 files: ", 0), 0u) << r.err;
  r = Scan({"-r", in_, "--repair-into", inside});
  EXPECT_NE(r.out.find(inside + "/1990/LETTER.WP: WP5 document; no damage found\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.rfind("4 files: 2 with no damage found, 2 damaged (2 to repair", 0), 0u) << r.err;
  // A second run finds the copies there, with the very bytes.
  EXPECT_NE(r.err.find("0 copies written (0 bytes dropped), 2 already there, unchanged"), std::string::npos) << r.err;
  // Files named one by one keep their own names; two with one name cannot
  // both have it.
  r = Scan({in_ + "/1990/LETTER.WP", in_ + "/1991/LETTER.WP", "--repair-into", out_});
  EXPECT_TRUE(PathExists(out_ + "/LETTER.WP"));
  EXPECT_NE(r.out.find("; skipped: its repaired copy would take the name of " + in_ + "/1990/LETTER.WP's"),
            std::string::npos)
      << r.out;
}

TEST_F(RepairIntoTest, ACopyThatCannotBeWrittenIsAFailure) {
  // Root writes everywhere: the scan runs as nobody then.
  std::vector<std::string> argv = {ScanBinary()};
  if (::geteuid() == 0) {
    if (::access("/usr/sbin/runuser", X_OK) != 0) GTEST_SKIP() << "root, and no runuser";
    argv = {"/usr/sbin/runuser", "-u", "nobody", "--", ScanBinary()};
  }
  const std::string damaged = Put("DAMAGED.WP", Document(Cat({Text("x"), {0xC8}, Text("y")})));
  ::mkdir(out_.c_str(), 0755);
  ::chmod(out_.c_str(), 0555);
  for (const char* a : {"--no-progress", "--no-reader", "--repair-into"}) argv.push_back(a);
  argv.push_back(out_);
  argv.push_back(damaged);
  const ProcessResult r = RunProcess(argv);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.find("; FAILED: cannot create '" + out_ + "/DAMAGED.WP': "), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tova::test
