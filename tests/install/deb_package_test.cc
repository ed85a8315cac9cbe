// `cpack -G DEB` of this build, read with dpkg-deb: the control fields
// (the dependencies worked out by dpkg-shlibdeps, the description) and the
// files, which are the install's under /usr, owned by root.

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "install/install_support.h"

namespace tova::test {
namespace {

// Runs cpack anew for each test into that test's own directory, so the package examined comes from
// the present build and not from an earlier run. The tests then read it through dpkg-deb without
// installing it.
class DebPackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dpkg_deb_ = FindProgram("dpkg-deb");
    if (dpkg_deb_.empty() || FindProgram("dpkg-shlibdeps").empty()) GTEST_SKIP() << "no dpkg-deb or dpkg-shlibdeps";
    const ProcessResult made = RunProcess(
        {CPackCommand(), "-G", "DEB", "--config", BuildDir() + "/CPackConfig.cmake", "-B", out_.path()});
    ASSERT_EQ(made.exit_code, 0) << made.out << made.err;
    for (const std::string& name : FilesBelow(out_.path())) {
      // Names are relative to the output directory, so one with a slash lies in a folder below it,
      // such as cpack's working tree, and does not count. The size check keeps the subtraction
      // from wrapping round and wants something before ".deb".
      if (name.find('/') == std::string::npos && name.size() > 4 && name.substr(name.size() - 4) == ".deb") {
        ASSERT_TRUE(deb_.empty()) << "more than one package: " << deb_ << ", " << name;
        deb_ = out_ / name;
      }
    }
    ASSERT_FALSE(deb_.empty()) << made.out;
  }
  // Asked for a single field, dpkg-deb prints its value without the name but with a line end,
  // which is why the expected values carry "\n".
  std::string Field(const std::string& name) {
    const ProcessResult r = RunProcess({dpkg_deb_, "-f", deb_, name});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
  }

  TempDir out_;
  std::string dpkg_deb_;
  std::string deb_;
};

TEST_F(DebPackageTest, ControlFieldsNameThePackageItsDependenciesAndWhatItIs) {
  EXPECT_EQ(Field("Package"), "tova\n");
  EXPECT_EQ(Field("Version"), ProjectVersion() + "\n");
  const ProcessResult arch = RunProcess({FindProgram("dpkg"), "--print-architecture"});
  EXPECT_EQ(Field("Architecture"), arch.out);
  // With version 1.2 and amd64 the name would be tova_1.2_amd64.deb. Lines() takes off the line
  // end that the architecture comparison above keeps.
  EXPECT_EQ(deb_.substr(deb_.rfind('/') + 1), "tova_" + ProjectVersion() + "_" + Lines(arch.out).at(0) + ".deb");
  // dpkg-shlibdeps names the C library with the version the programs need.
  EXPECT_TRUE(std::regex_search(Field("Depends"), std::regex("(^|, )libc6 \\(>= [0-9.]+\\)"))) << Field("Depends");
  EXPECT_FALSE(Field("Maintainer").empty());
  EXPECT_EQ(Field("Section"), "utils\n");

  // The first line is the summary; the lines after it are the longer text, which the control
  // format marks by a leading blank.
  const std::vector<std::string> description = Lines(Field("Description"));
  ASSERT_GE(description.size(), 2u) << "a summary and a longer text";
  EXPECT_NE(description[0].find("WordPerfect"), std::string::npos) << description[0];
  for (size_t k = 1; k < description.size(); ++k) {
    SCOPED_TRACE(description[k]);
    EXPECT_EQ(description[k].rfind(" ", 0), 0u) << "each line of the longer text starts with a blank";
    EXPECT_LE(description[k].size(), 80u) << "a line fits a terminal";
  }
}

TEST_F(DebPackageTest, HoldsTheInstallUnderUsrOwnedByRoot) {
  const ProcessResult listing = RunProcess({dpkg_deb_, "-c", deb_});
  ASSERT_EQ(listing.exit_code, 0) << listing.err;
  // -rwxr-xr-x root/root   516224 2026-01-01 10:00 ./usr/bin/tova
  static const std::regex entry("^(\\S+) (\\S+) +\\d+ \\S+ \\S+ \\./(.*)$");
  std::vector<std::string> files;
  for (const std::string& line : Lines(listing.out)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, entry)) << line;
    const std::string mode = m[1], owner = m[2], path = m[3];
    EXPECT_EQ(owner, "root/root") << line;
    if (mode[0] == 'd') {
      EXPECT_EQ(mode, "drwxr-xr-x") << line;
      continue;
    }
    ASSERT_EQ(path.rfind("usr/", 0), 0u) << line;
    files.push_back(path.substr(4));
    const bool program = path.rfind("usr/bin/", 0) == 0 || path.rfind("usr/libexec/", 0) == 0;
    EXPECT_EQ(mode, program ? "-rwxr-xr-x" : "-rw-r--r--") << line;
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, ExpectedInstalledFiles());
}

// lintian, Debian's own check of a package, finds no error in it: the
// manual pages compressed, a Maintainer with an address, a changelog, the
// copyright file where it belongs.
TEST_F(DebPackageTest, PassesLintianWithoutErrors) {
  const std::string lintian = FindProgram("lintian");
  if (lintian.empty()) GTEST_SKIP() << "no lintian";
  const ProcessResult r = RunProcess({lintian, "--fail-on", "error", deb_});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  for (const std::string& line : Lines(r.out)) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
  EXPECT_EQ(Field("Maintainer"), "TOVA developers <tova@example.org>\n");
}

}  // namespace
}  // namespace tova::test
