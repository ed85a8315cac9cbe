// tova-scan's --version and --wp-version: the first asks for the program's
// version and takes no value, the second gives a made-up header its version.

#include "scan/run/scan_command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>

#include "scan/run/scan_program.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"

namespace tova::scan {
namespace {

struct VersionCase {
  std::vector<std::string> arguments;
  bool help;
  bool show_version;
  int wp_version;     // read only when the line is sound; -1: the file's own version byte
  std::string error;
};

TEST(ScanCommandLineTest, VersionAsksForTheProgramsVersionAndWpVersionForTheHeaders) {
  const VersionCase cases[] = {
      {{"--version"}, false, true, -1, ""},
      // It ends the parse as GNU programs do: what follows is not read, not
      // even a value meant for the option's old meaning.
      {{"--version", "1", "ARCHIVE"}, false, true, -1, ""},
      {{"-r", "ARCHIVE", "--version", "--jobs"}, false, true, -1, ""},
      {{"--version", "--help"}, false, true, -1, ""},
      {{"--help", "--version"}, true, false, -1, ""},
      {{"--version=1"}, false, false, 0, "option '--version' takes no value"},
      {{"--frobnicate", "--version"}, false, false, 0, "unknown option '--frobnicate'"},
      {{"--wp-version", "1", "ARCHIVE"}, false, false, 1, ""},
      {{"--wp-version=1", "ARCHIVE"}, false, false, 1, ""},
      {{"--wp-version", "0", "ARCHIVE"}, false, false, 0, ""},
      {{"--wp-version", "2", "ARCHIVE"}, false, false, 0, "--wp-version takes 0 or 1, not '2'"},
      {{"--wp-version=", "ARCHIVE"}, false, false, 0, "--wp-version takes 0 or 1, not ''"},
      {{"ARCHIVE", "--wp-version"}, false, false, 0, "option '--wp-version' needs a value"},
  };
  for (const VersionCase& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += a + " ";
    SCOPED_TRACE(shown);
    const ParsedScanCommandLine parsed = ParseScanCommandLine(c.arguments);
    EXPECT_EQ(parsed.help, c.help);
    EXPECT_EQ(parsed.show_version, c.show_version);
    EXPECT_EQ(parsed.error, c.error);
    if (c.error.empty()) {
      EXPECT_EQ(parsed.options.version, c.wp_version);
    }
  }
}

TEST(ScanCommandLineTest, AVersionAfterTheEndOfTheOptionsIsAFileName) {
  const ParsedScanCommandLine parsed = ParseScanCommandLine({"--", "--version"});
  EXPECT_FALSE(parsed.show_version);
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.paths, std::vector<std::string>{"--version"});
}

// The GNU habits getopt_long gives: short options together, long ones cut
// short while they stay unique, a value attached or apart, names and
// options in any order (even under POSIXLY_CORRECT), "-" a name.
TEST(ScanCommandLineTest, OptionsFollowTheGnuHabits) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> paths;
    std::string error;
  };
  const Case cases[] = {
      {{"-r0j4", "--files-from", "LIST"}, {}, ""},
      {{"A", "--rec", "B", "-j", "2", "--json"}, {"A", "B"}, ""},
      {{"-", "--jobs=3", "-r"}, {"-"}, ""},
      {{"--re", "A"}, {}, "option '--re' is ambiguous"},
      {{"-rx", "A"}, {}, "unknown option '-x'"},
      {{"A", "-j"}, {}, "option '-j' needs a value"},
      {{"--json=yes", "A"}, {}, "option '--json' takes no value"},
      {{"A", "--", "-r", "--json"}, {"A", "-r", "--json"}, ""},
  };
  for (const bool posixly_correct : {false, true}) {
    if (posixly_correct) ::setenv("POSIXLY_CORRECT", "1", 1);
    for (const Case& c : cases) {
      std::string shown;
      for (const std::string& a : c.arguments) shown += a + " ";
      SCOPED_TRACE(shown + (posixly_correct ? "(POSIXLY_CORRECT)" : ""));
      const ParsedScanCommandLine parsed = ParseScanCommandLine(c.arguments);
      EXPECT_EQ(parsed.error, c.error);
      if (!c.error.empty()) continue;
      EXPECT_EQ(parsed.options.paths, c.paths);
    }
    ::unsetenv("POSIXLY_CORRECT");
  }
  const ParsedScanCommandLine together = ParseScanCommandLine({"-r0j4", "--files-from", "LIST"});
  EXPECT_TRUE(together.options.recursive);
  EXPECT_TRUE(together.options.null_separated);
  EXPECT_EQ(together.options.jobs, 4);
  const ParsedScanCommandLine cut = ParseScanCommandLine({"A", "--rec", "--only-d", "--reader-t=5"});
  EXPECT_TRUE(cut.options.recursive);
  EXPECT_TRUE(cut.options.only_damaged);
  EXPECT_EQ(cut.options.reader_timeout, 5);
}

struct ScanRun {
  int status;
  std::string out;
  std::string err;
};

ScanRun RunScanWith(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunScan(arguments, out, err, Terminals{});
  return {status, out.str(), err.str()};
}

TEST(ScanCommandLineTest, VersionPrintsTheProjectsVersionOnStandardOutput) {
  const ScanRun r = RunScanWith({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("tova-scan (TOVA) ") + TOVA_PROJECT_VERSION + "\n");
  EXPECT_TRUE(std::regex_match(r.out, std::regex("tova-scan \\(TOVA\\) [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << r.out;
  EXPECT_EQ(r.err, "");
  // The help stays on standard output too, and names both options.
  const ScanRun help = RunScanWith({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_NE(help.out.find("\n      --version "), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("\n      --wp-version 0|1 "), std::string::npos) << help.out;
}

TEST(ScanCommandLineTest, WpVersionIsTheAnswerGivenForAMadeUpHeader) {
  test::TempDir dir;
  test::Bytes file = test::IndexedDocument(test::Text("A letter.\n"));
  file.at(1) = 'X';  // no longer a WP5 header
  test::WriteFile(dir / "NOTE.WP", file);
  for (const char* version : {"0", "1"}) {
    const ScanRun r = RunScanWith({"--wp-version", version, dir / "NOTE.WP"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find(std::string("printf 'y") + version + "\\n' | tova "), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace tova::scan
