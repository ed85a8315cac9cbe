// Where --repair-into may put a copy: never on a file the run scans, never
// where an earlier copy of the run went, whatever --force, names and links
// say; and the report's names never act on the terminal that shows them.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "support/run_process.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"
#include "scan/copies/copy_guard.h"
#include "util/output_file.h"

namespace tova::test {
namespace {

class CopyPlacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ScanBinary().empty() || !PathExists(ScanBinary())) GTEST_SKIP() << "no tova-scan binary";
  }
  // The way the evidence chooses, without the reader's say: these are
  // tests of where copies go.
  ProcessResult Scan(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {ScanBinary(), "--no-progress", "--no-reader"});
    return RunProcess(arguments);
  }
  void MakeFolder(const std::string& name) { ASSERT_EQ(::mkdir((dir_ / name).c_str(), 0755), 0) << name; }
  // A damaged document of its own, so that every input can be told apart.
  std::string Put(const std::string& name) {
    const Bytes bytes = Document(Cat({Text("letter " + name), {0xC8}, Text(" ends")}));
    WriteFile(dir_ / name, bytes);
    inputs_[dir_ / name] = bytes;
    return dir_ / name;
  }
  void ExpectInputsUnchanged() {
    for (const auto& [path, bytes] : inputs_) EXPECT_TRUE(ReadFile(path) == bytes) << path << " was changed";
  }
  // The file tova writes for input the Ordinary Way.
  Bytes Repaired(const std::string& input) {
    const std::string out = dir_ / "tova-out.wp";
    EXPECT_EQ(RunTova({input, out}).exit_code, 0);
    return ReadFile(out);
  }

  TempDir dir_;
  std::map<std::string, Bytes> inputs_;
};

TEST_F(CopyPlacesTest, ACopyNeverLandsOnAnotherInput) {
  // sub/sub/x.wp's copy goes to DIR/sub/x.wp: with DIR the folder above
  // sub, that is the input sub/x.wp itself.
  MakeFolder("sub");
  MakeFolder("sub/sub");
  Put("sub/x.wp");
  Put("sub/sub/x.wp");
  const ProcessResult r = Scan({"-j1", "-r", dir_ / "sub", "--repair-into", dir_.path(), "--force"});
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  ExpectInputsUnchanged();
  EXPECT_TRUE(ReadFile(dir_ / "x.wp") == Repaired(dir_ / "sub/x.wp"));
  EXPECT_NE(r.out.find("sub/sub/x.wp: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("; skipped: '" + dir_.path() + "/sub/x.wp' is a file this scan reads"), std::string::npos)
      << r.out;
  EXPECT_NE(r.err.find("1 copy written (1 byte dropped), 1 not written where a file of this run is, 0 failed"),
            std::string::npos)
      << r.err;
}

TEST_F(CopyPlacesTest, LinksLeadNoCopyOntoAnInputOrAnEarlierCopy) {
  MakeFolder("archive");
  MakeFolder("archive/1990");
  MakeFolder("archive/1991");
  MakeFolder("out");
  Put("archive/A.WP");
  Put("archive/1990/A.WP");
  Put("archive/1990/L.WP");
  Put("archive/1991/L.WP");
  // out/1990 leads back into the archive, and out/1991 to out/x, where the
  // copies of 1990 would go too.
  ASSERT_EQ(::symlink("../archive", (dir_ / "out/1990").c_str()), 0);
  MakeFolder("out/x");
  ASSERT_EQ(::symlink("x", (dir_ / "out/1991").c_str()), 0);
  ASSERT_EQ(::symlink("../../archive/1990/L.WP", (dir_ / "out/x/L.WP").c_str()), 0);
  const ProcessResult r = Scan({"-j1", "-r", dir_ / "archive", "--repair-into", dir_ / "out", "--force"});
  ExpectInputsUnchanged();
  // 1990/A.WP's copy would replace archive/A.WP; 1991/L.WP's, through two
  // links, archive/1990/L.WP.
  EXPECT_NE(r.out.find("/out/1990/A.WP' is a file this scan reads"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("/out/1991/L.WP' is a file this scan reads"), std::string::npos) << r.out;
  // 1990/L.WP's copy goes through the link to a new file: no input there.
  EXPECT_NE(r.err.find("2 copies written (2 bytes dropped), 2 not written where a file of this run is, 0 failed"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(ReadFile(dir_ / "out/A.WP") == Repaired(dir_ / "archive/A.WP"));
}

TEST_F(CopyPlacesTest, TwoCopiesNeverShareAPlace) {
  MakeFolder("archive");
  MakeFolder("archive/a");
  MakeFolder("archive/b");
  MakeFolder("out");
  MakeFolder("out/a");
  Put("archive/a/L.WP");
  Put("archive/b/L.WP");
  ASSERT_EQ(::symlink("a", (dir_ / "out/b").c_str()), 0);  // out/b/L.WP is out/a/L.WP
  for (const char* force : {"--force", "--no-progress"}) {
    const ProcessResult r = Scan({"-j4", "-r", dir_ / "archive", "--repair-into", dir_ / "out", force});
    ExpectInputsUnchanged();
    const Bytes copy = ReadFile(dir_ / "out/a/L.WP");
    EXPECT_TRUE(copy == Repaired(dir_ / "archive/a/L.WP") || copy == Repaired(dir_ / "archive/b/L.WP"));
    const bool first_run = std::string(force) == "--force";
    EXPECT_NE(r.err.find(first_run ? "1 copy written (1 byte dropped), 1 not written where a file of this run is"
                                   : "0 copies written (0 bytes dropped), 1 already there, unchanged, 1 in the way"),
              std::string::npos)
        << r.out << r.err;
    if (first_run) {
      EXPECT_NE(r.out.find("; skipped: an earlier copy of this scan "), std::string::npos) << r.out;
    }
  }
}

// A copy is a regular file: a FIFO in its place would hold the scan in its
// open until some reader came, and a device would take the bytes away.
TEST_F(CopyPlacesTest, ACopyNeverGoesIntoAFifoOrADevice) {
  MakeFolder("archive");
  MakeFolder("out");
  Put("archive/F.WP");
  Put("archive/D.WP");
  ASSERT_EQ(::mkfifo((dir_ / "out/F.WP").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/dev/null", (dir_ / "out/D.WP").c_str()), 0);
  const ProcessResult r = Scan({"-j1", "-r", dir_ / "archive", "--repair-into", dir_ / "out", "--force"});
  EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
  for (const char* name : {"F.WP", "D.WP"}) {
    EXPECT_NE(r.out.find("FAILED: cannot create '" + dir_.path() + "/out/" + name + "': it is not a regular file"),
              std::string::npos)
        << r.out;
  }
  EXPECT_NE(r.err.find("0 copies written (0 bytes dropped), 2 failed"), std::string::npos) << r.err;
  struct stat st {};
  ASSERT_EQ(::lstat((dir_ / "out/F.WP").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(AllEntriesIn(dir_ / "out"), (std::vector<std::string>{"D.WP", "F.WP"}));
}

TEST_F(CopyPlacesTest, CopiesIntoTheScannedFolderItself) {
  MakeFolder("rt");
  MakeFolder("rt/deeper");
  Put("rt/ONE.WP");
  Put("rt/deeper/TWO.WP");
  for (const char* force : {"--no-progress", "--force"}) {
    const ProcessResult r = Scan({"-r", dir_ / "rt", "--repair-into", dir_ / "rt", force});
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("2 files: 0 with no damage found, 2 damaged (2 to repair"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("0 copies written (0 bytes dropped), 2 not written where a file of this run is"),
              std::string::npos)
        << r.err;
    ExpectInputsUnchanged();
    EXPECT_EQ(AllEntriesIn(dir_ / "rt"), (std::vector<std::string>{"ONE.WP", "deeper"}));
  }
}

TEST_F(CopyPlacesTest, NamesInTheReportNeverActOnTheTerminal) {
  MakeFolder("names");
  const std::vector<std::pair<std::string, std::string>> names = {
      {"esc\x1b[31mred.wp", "$'esc\\033[31mred.wp'"},
      {"bell\a.wp", "$'bell\\a.wp'"},
      {"cr\r.wp", "$'cr\\r.wp'"},
      {"lf\nnext.wp", "$'lf\\nnext.wp'"},
      {"csi\x9b" "2J.wp", "$'csi\\2332J.wp'"},
      {"c1\xc2\x9b" "2J.wp", "$'c1\\302\\2332J.wp'"},
      {"it's \xc3\xa9t\xc3\xa9\x1b.wp", "$'it\\'s \xc3\xa9t\xc3\xa9\\033.wp'"},
  };
  for (const auto& [name, shown] : names) Put("names/" + name);
  Put("names/plain name.wp");
  const ProcessResult r = Scan({"-r", dir_ / "names", "--repair-into", dir_ / "out"});
  for (char c : r.out) {
    const auto byte = static_cast<uint8_t>(c);
    EXPECT_FALSE((byte < 0x20 && c != '\n') || byte == 0x7F || byte == 0x9B) << "byte " << int{byte};
  }
  size_t files = 0;
  for (size_t at = 0; at < r.out.size(); at = r.out.find('\n', at) + 1) files += r.out.compare(at, 4, "    ") != 0;
  EXPECT_EQ(files, names.size() + 1) << r.out;
  const std::string folder = dir_ / "names/";
  for (const auto& [name, shown] : names) {
    SCOPED_TRACE(shown);
    const std::string dollar = "$'" + folder + shown.substr(2);
    EXPECT_NE(("\n" + r.out).find("\n" + dollar + ": WP5 document"), std::string::npos) << r.out;
    EXPECT_TRUE(PathExists(dir_ / "out/" + name)) << "the copy keeps the exact name";
  }
  EXPECT_NE(r.out.find(folder + "plain name.wp: WP5 document"), std::string::npos) << r.out;
  // A command in the report can be pasted as it is: bash reads the quoted
  // name back as the very file.
  const size_t at = r.out.find("tova $'" + folder + "bell\\a.wp'");
  ASSERT_NE(at, std::string::npos) << r.out;
  const ProcessResult bash = RunProcess({"/bin/bash", "-c", "printf '%s' " + r.out.substr(at + 5, folder.size() + 13)});
  EXPECT_EQ(bash.out, folder + "bell\a.wp");
  // JSON keeps every name exact.
  const ProcessResult json = Scan({"--json", "-r", dir_ / "names"});
  EXPECT_NE(json.out.find("esc\\u001B[31mred.wp"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("lf\\nnext.wp"), std::string::npos) << json.out;
}

// A folder of the copies swapped for a link while the run writes into it
// takes no more copies: they would land where the link leads.
TEST(CopyGuard, AFolderSwappedForALinkMidRunTakesNoCopy) {
  TempDir dir;
  for (const char* folder : {"out", "out/sub", "elsewhere"}) ASSERT_EQ(::mkdir((dir / folder).c_str(), 0755), 0);
  scan::CopyGuard guard;
  const auto write = [&guard](const std::string& target) {
    OutputFile output;
    const Status created = guard.Create(output, target);
    if (!created.ok()) return created.failure().message;
    output.Write("copy", 4);
    std::string why;
    guard.Finish(output, /*replace=*/false, nullptr, why);
    return why;
  };
  EXPECT_EQ(write(dir / "out/sub/a.wp"), "");
  ASSERT_EQ(::rename((dir / "out/sub").c_str(), (dir / "out/sub.was").c_str()), 0);
  ASSERT_EQ(::symlink("../elsewhere", (dir / "out/sub").c_str()), 0);
  const std::string refused = write(dir / "out/sub/b.wp");
  EXPECT_NE(refused.find("was replaced while the scan wrote into it"), std::string::npos) << refused;
  EXPECT_EQ(AllEntriesIn(dir / "elsewhere"), std::vector<std::string>{});
  EXPECT_EQ(AllEntriesIn(dir / "out/sub.was"), std::vector<std::string>{"a.wp"});
  EXPECT_NE(write(dir / "out/sub/c.wp"), "") << "nor any later copy";
}

}  // namespace
}  // namespace tova::test
