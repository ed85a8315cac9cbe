// `cmake --install` into a temporary prefix: the files it puts there, and
// the installed programs run from it.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <tuple>

#include "install/install_support.h"

namespace tova::test {
namespace {

TEST(InstalledTree, HoldsTheProgramsTheirPagesCompletionsAndDocs) {
  const InstalledTree tree;
  ASSERT_TRUE(tree.ok()) << tree.result().out << tree.result().err;
  EXPECT_EQ(FilesBelow(tree.prefix()), ExpectedInstalledFiles());
  for (const std::string& file : ExpectedInstalledFiles()) {
    struct stat st;
    ASSERT_EQ(::lstat((tree / file).c_str(), &st), 0) << file;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << file;
    const bool program = file.rfind("bin/", 0) == 0 || file.rfind("libexec/", 0) == 0;
    EXPECT_EQ((st.st_mode & 0111) != 0, program) << file << ": only the programs are executable";
  }
  EXPECT_EQ(ReadFile(tree / "share/doc/tova/README.md"), ReadFile(std::string(TOVA_SOURCE_DIR) + "/README.md"));
}

// The manual pages and the changelog are compressed as Debian's policy has
// them, gzip -9n: no name and no time in the header, so that two builds
// give the same bytes; the changelog's latest entry is this version's.
TEST(InstalledTree, PagesAndChangelogAreCompressedWithoutNameOrTime) {
  const InstalledTree tree;
  ASSERT_TRUE(tree.ok()) << tree.result().out << tree.result().err;
  for (const std::string& file : ExpectedInstalledFiles()) {
    if (file.size() < 3 || file.substr(file.size() - 3) != ".gz") continue;
    SCOPED_TRACE(file);
    const std::vector<uint8_t> bytes = ReadFile(tree / file);
    ASSERT_GE(bytes.size(), 10u);
    EXPECT_EQ(bytes[0], 0x1F);
    EXPECT_EQ(bytes[1], 0x8B);
    EXPECT_EQ(bytes[3] & 0x08, 0) << "no file name stored";
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 8), std::vector<uint8_t>(4, 0)) << "no time stored";
    EXPECT_EQ(bytes[8], 2) << "compressed at the highest level";
  }
  const std::string gzip = FindProgram("gzip");
  if (gzip.empty()) GTEST_SKIP() << "no gzip";
  const ProcessResult changelog = RunProcess({gzip, "-dc", tree / "share/doc/tova/changelog.gz"});
  ASSERT_EQ(changelog.exit_code, 0) << changelog.err;
  EXPECT_EQ(changelog.out.rfind("tova (" + ProjectVersion() + ") ", 0), 0u) << changelog.out;
}

TEST(InstalledTree, TheInstalledProgramsRepairTheSampleAndTellTheirVersion) {
  const InstalledTree tree;
  ASSERT_TRUE(tree.ok()) << tree.result().out << tree.result().err;
  const std::string scan = tree / "bin/tova-scan";

  for (const auto& [program, name, usage] : {std::tuple{scan, "tova-scan", "Usage: tova-scan "},
                                             std::tuple{tree / "bin/tova", "tova", "Usage: >TOVA\n"}}) {
    SCOPED_TRACE(name);
    const ProcessResult version = RunProcess({program, "--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, std::string(name) + " (TOVA) " + ProjectVersion() + "\n");
    const ProcessResult help = RunProcess({program, "--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
  }

  // The sample needs the Ordinary Way by its evidence, and the installed
  // tova-scan runs its reader (tova-scan-reader, found from its own folder)
  // to weigh that repair;
  // the installed tova's copy of it is sound to the installed tova-scan.
  TempDir work;
  const std::string sample = std::string(TOVA_SOURCE_DIR) + "/examples/damaged.wp";
  const std::string repaired = work / "REPAIRED.WP";
  const ProcessResult before = RunProcess({scan, "--no-reader", sample});
  EXPECT_EQ(before.exit_code, 1) << before.out << before.err;
  EXPECT_NE(before.out.find("; repair the Ordinary Way (5 repairs, 5 bytes to drop)\n    tova "), std::string::npos)
      << before.out;
  const ProcessResult weighed = RunProcess({scan, "--json", "--read", sample});
  EXPECT_NE(weighed.out.find("\"decided_by\":\"reader\""), std::string::npos) << weighed.out;
  EXPECT_NE(weighed.out.find("\"way\":\"ordinary\""), std::string::npos) << weighed.out;
  EXPECT_EQ(weighed.err.find("not installed"), std::string::npos) << weighed.err;
  // Without its reader the scan goes on and says so.
  const std::string lone = work / "tova-scan";
  ASSERT_EQ(RunProcess({"/bin/cp", scan, lone}).exit_code, 0);
  const ProcessResult unread = RunProcess({lone, "--json", "--read", sample});
  EXPECT_NE(unread.err.find("tova-scan: the WP5 reader (tova-scan-reader) is not installed: the evidence chooses "
                            "the repairs\n"),
            std::string::npos)
      << unread.err;
  EXPECT_NE(unread.out.find("\"decided_by\":\"evidence\""), std::string::npos) << unread.out;
  const ProcessResult repair = RunProcess({tree / "bin/tova", sample, repaired});
  ASSERT_EQ(repair.exit_code, 0) << repair.out << repair.err;
  EXPECT_NE(repair.out.find("DONE"), std::string::npos) << repair.out;
  const ProcessResult after = RunProcess({scan, repaired});
  EXPECT_EQ(after.exit_code, 0) << after.out << after.err;
  EXPECT_NE(after.out.find(": WP5 document; no damage found"), std::string::npos) << after.out;
}

}  // namespace
}  // namespace tova::test
