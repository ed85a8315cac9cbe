// tova-scan report: the HTML page of saved JSON Lines, and what keeps it
// from being made.

#include "scan/run/report_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_files.h"
#include "util/sha256.h"

namespace tova::scan {
namespace {

using test::TempDir;

// One whole JSON Lines record, its newline included, so that joined records make a file and their
// size() is its byte count. The name goes in unescaped: one with a quote or a backslash would
// break the JSON.
std::string Record(const std::string& file) {
  return "{\"schema\":1,\"file\":\"" + file +
         "\",\"status\":\"well-formed\",\"recommendation\":\"none\",\"size\":10}\n";
}

void Write(const std::string& path, const std::string& text) {
  test::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string Read(const std::string& path) {
  const std::vector<uint8_t> bytes = test::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Hashes the text in memory, so that the page's checksum is held against what the test meant to
// write, not against a file read back.
std::string Sha256Of(const std::string& text) {
  Sha256 sha;
  sha.Add(text.data(), text.size());
  return sha.HexDigest();
}

struct ReportRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the command inside the test process, with string streams in place of the real ones. The
// input is what an argument of "-" reads; without one, standard input is empty.
ReportRun Report(const std::vector<std::string>& arguments, const std::string& input = "") {
  std::ostringstream out, err;
  std::istringstream in(input);
  const int status = RunReport(arguments, out, err, &in);
  return {status, out.str(), err.str()};
}

TEST(ReportCommand, MakesOnePageOfTheShardsOfARunNamingEachWithItsChecksum) {
  TempDir dir;
  const std::string one = Record("a/1.wp") + Record("a/2.wp");
  const std::string two = Record("b/3.wp");
  Write(dir / "one.jsonl", one);
  Write(dir / "two.jsonl", two);
  // The "-" stands between two files, so standard input is taken as one more shard among them.
  const ReportRun run =
      Report({"--html", dir / "page.html", dir / "one.jsonl", "-", dir / "two.jsonl"}, Record("c/4.wp"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string page = Read(dir / "page.html");
  // The search begins after the shard's name, at the colon, and ties the count, size and checksum
  // together: a checksum set beside another shard's size would not match.
  EXPECT_NE(page.find(": 2 records, " + std::to_string(one.size()) + " bytes, SHA-256 <code>" + Sha256Of(one)),
            std::string::npos);
  EXPECT_NE(page.find("<li>standard input: 1 record, "), std::string::npos);
  EXPECT_NE(page.find(": 1 record, " + std::to_string(two.size()) + " bytes, SHA-256 <code>" + Sha256Of(two)),
            std::string::npos);
  // The title counts records over all the inputs, 2 + 1 + 1 = 4, not the three inputs.
  EXPECT_NE(page.find("<title>tova-scan report: 4 files</title>"), std::string::npos);
  for (const char* name : {"a/1.wp", "a/2.wp", "b/3.wp", "c/4.wp"})
    EXPECT_NE(page.find(name), std::string::npos) << name;
}

TEST(ReportCommand, RefusesWhatWouldMakeAWrongPageAndSaysWhy) {
  TempDir dir;
  Write(dir / "one.jsonl", Record("a.wp") + Record("b.wp"));
  Write(dir / "again.jsonl", Record("c.wp") + "\n" + Record("b.wp"));
  Write(dir / "bad.jsonl", Record("d.wp") + "{\"file\":\"e.wp\",\"status\":\"odd\"}\n");
  // A second name for the same file, which comparing the paths as text would not find.
  ASSERT_EQ(::symlink((dir / "one.jsonl").c_str(), (dir / "link.jsonl").c_str()), 0);
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // Each error is the start of the expected message, without the program's prefix. In these
  // expressions / binds tighter than +, so a path is joined before the quotes go round it.
  const Case cases[] = {
      {{dir / "one.jsonl"}, "--html PAGE is needed"},
      {{"--html", dir / "page.html"}, "no JSON Lines to make the page of"},
      {{"--html", dir / "page.html", "--colour", dir / "one.jsonl"}, "unknown option '--colour'"},
      {{"--html"}, "option '--html' needs a value"},
      {{"--html", dir / "page.html", dir / "one.jsonl", dir / "one.jsonl"},
       "'" + dir / "one.jsonl" + "' is named twice"},
      {{"--html", dir / "page.html", dir / "one.jsonl", dir / "link.jsonl"},
       "'" + dir / "one.jsonl" + "' and '" + dir / "link.jsonl" + "' are the same file"},
      {{"--html", dir / "page.html", dir / "one.jsonl", dir / "again.jsonl"},
       "the file 'b.wp' is in two records: '" + dir / "one.jsonl" + "' line 2 and '" + dir / "again.jsonl" +
           "' line 3"},
      {{"--html", dir / "page.html", dir / "bad.jsonl"}, dir / "bad.jsonl" + ":2: unknown status 'odd'"},
      {{"--html", dir / "page.html", dir / "missing.jsonl"},
       "cannot open '" + dir / "missing.jsonl" + "': No such file or directory"},
      {{"--html", dir / "page.html", dir.path()}, "'" + dir.path() + "' is a folder, not JSON Lines"},
      {{"--html", dir / "link.jsonl", dir / "one.jsonl"},
       "the page '" + dir / "link.jsonl" + "' would replace its input '" + dir / "one.jsonl" + "'"},
      {{"--html", dir / "no/such/folder/page.html", dir / "one.jsonl"},
       "cannot write '" + dir / "no/such/folder/page.html" + "': No such file or directory"},
  };
  for (const Case& c : cases) {
    const ReportRun run = Report(c.arguments);
    EXPECT_EQ(run.status, 2) << c.error;
    // rfind from position 0 matches only at the start, so the message may go on after the expected
    // text.
    EXPECT_EQ(run.err.rfind("tova-scan report: " + c.error, 0), 0u) << run.err;
    // The cases share one folder, so a page left by one of them would also fail those after it.
    EXPECT_FALSE(test::PathExists(dir / "page.html")) << c.error;
  }
  // The case with link.jsonl as the page would write through the link into this file.
  EXPECT_EQ(Read(dir / "one.jsonl"), Record("a.wp") + Record("b.wp"));
}

TEST(ReportCommand, HelpTellsTheCommandLine) {
  const ReportRun run = Report({"--help"});
  EXPECT_EQ(run.status, 0);
  // Help asked for goes to standard output with status 0, unlike the refusals, which give 2 and
  // write to standard error.
  EXPECT_EQ(run.out, ReportUsage());
  EXPECT_EQ(run.out.rfind("Usage: tova-scan report --html PAGE", 0), 0u);
}

// The program itself sends "report" to the command, before the scan's own
// parsing would take it for a file to scan.
TEST(ReportCommand, TheProgramRunsItAsItsFirstWord) {
  TempDir dir;
  Write(dir / "run.jsonl", Record("a.wp"));
  // The single quotes keep the shell from splitting a path at a space.
  const std::string command =
      test::ScanBinary() + " report --html '" + dir / "page.html" + "' '" + dir / "run.jsonl" + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_NE(Read(dir / "page.html").find("<!DOCTYPE html>"), std::string::npos);
}

}  // namespace
}  // namespace tova::scan
