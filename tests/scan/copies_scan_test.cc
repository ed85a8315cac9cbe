// tova-scan --copies run as a user runs it: the groups of copies of one
// document in an archive, whatever their names, listed after the files in
// every form of the report and read back by report, merge and --resume;
// with --repair-into each group combined beside its map and recorded.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "scan/run/copy_grouping.h"
#include "scan/run/scan_command_line.h"
#include "support/damage.h"
#include "support/doc_generator.h"
#include "support/run_process.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"

namespace tova::scan {
namespace {

using test::Bytes;
using Json = nlohmann::json;

using test::Lines;
using test::WithSector;

// An archive of one document three times, under names that say nothing
// of it (one lost a sector, one has another overwritten), beside another
// document, a version of the first with a paragraph added, and notes that
// are no WP5 document.
class CopiesScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::ScanBinary().empty() || !test::PathExists(test::ScanBinary())) GTEST_SKIP() << "no tova-scan binary";
    ::mkdir((dir_ / "archive").c_str(), 0755);
    ::mkdir((dir_ / "archive/1991").c_str(), 0755);
    ::mkdir((dir_ / "archive/backup").c_str(), 0755);
    Put("archive/1991/memo.wp", WithSector(original_, 4, Bytes(512, 0)));
    Put("archive/1991/plan.wp", test::IndexedDocument(test::GeneratedText(9000, 4)));
    Bytes version = original_;
    const Bytes paragraph = test::GeneratedText(600, 5);
    version.insert(version.end() - 1000, paragraph.begin(), paragraph.end());
    Put("archive/1991/memo-2.wp", version);
    Put("archive/backup/DISK2.BAK", WithSector(original_, 11, test::RandomBytes(512, 5)));
    Put("archive/backup/notes.txt", test::Text("no document at all, just notes"));
    Put("archive/old copy", original_);
  }
  test::ProcessResult Scan(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {test::ScanBinary(), "--no-progress"});
    return test::RunProcess(arguments);
  }
  void Put(const std::string& name, const Bytes& bytes) { test::WriteFile(dir_ / name, bytes); }

  test::TempDir dir_;
  const Bytes original_ = test::IndexedDocument(test::GeneratedText(9000, 3));
  const std::string archive_ = dir_ / "archive";
  const std::vector<std::string> copies_ = {archive_ + "/1991/memo.wp", archive_ + "/backup/DISK2.BAK",
                                            archive_ + "/old copy"};
};

TEST_F(CopiesScanTest, TheTextReportListsTheGroupAfterTheFiles) {
  const test::ProcessResult r = Scan({"-r", "--copies", "--no-reader", archive_});
  EXPECT_EQ(r.exit_code, 1) << r.err;  // the damaged copies
  // The files' lines as they are without --copies, then the group.
  const test::ProcessResult plain = Scan({"-r", "--no-reader", archive_});
  EXPECT_EQ(plain.err.find("group"), std::string::npos) << plain.err;
  std::vector<std::string> lines = Lines(plain.out);
  lines.push_back("Copies of one document: 1 group of 3 files");
  lines.push_back("  group 1, 3 files: '" + copies_[0] + "', '" + copies_[1] + "', '" + copies_[2] + "'");
  lines.push_back("      tova-scan combine " + copies_[0] + " " + copies_[1] + " '" + copies_[2] + "' -o COMBINED");
  EXPECT_EQ(Lines(r.out), lines);
  EXPECT_NE(r.err.find("; 1 group of copies (3 files)\n"), std::string::npos) << r.err;
}

// With --repair-into the group is combined into the copies folder under its
// first file's name: the document as it was before the damage, its map
// beside it, its record in the manifest naming every copy it was made of.
// A second run finds it there, unchanged.
TEST_F(CopiesScanTest, WithRepairIntoTheGroupIsCombinedBesideItsMap) {
  const std::string fixed = dir_ / "fixed";
  const test::ProcessResult r = Scan({"-r", "--copies", "--json", archive_, "--repair-into", fixed});
  ASSERT_EQ(r.exit_code, 1) << r.err;
  const std::string combined = fixed + "/1991/memo.combined.wp";
  EXPECT_TRUE(test::ReadFile(combined) == original_);
  const std::string map = test::ReadText(combined + ".map");
  EXPECT_EQ(map.rfind("# Mapfile of tova-scan combine", 0), 0u) << map;
  EXPECT_NE(map.find("# Command line: tova-scan combine " + copies_[0] + " " + copies_[1] + " '" + copies_[2] +
                     "' -o " + combined + "\n"),
            std::string::npos)
      << map;
  // The reader read it, on the thread that combined it: sound as it is.
  EXPECT_NE(map.find("\n# Reason: the combined document (as it is, no damage found: "), std::string::npos) << map;

  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 7u) << r.out;
  for (size_t k = 0; k < 6; ++k) EXPECT_TRUE(Json::parse(lines[k]).contains("file")) << lines[k];
  const Json group = Json::parse(lines[6]);
  EXPECT_EQ(group["record"], "copy-group");
  EXPECT_FALSE(group.contains("file"));
  EXPECT_EQ(group["files"], Json(copies_));
  EXPECT_EQ(group["combined_outcome"], "written");
  EXPECT_EQ(group["combined"], combined);
  EXPECT_EQ(group["map"], combined + ".map");
  EXPECT_EQ(group["damage_remains"], false);
  EXPECT_NE(r.err.find("1 group of copies (3 files), 1 combined"), std::string::npos) << r.err;

  const auto combined_lines = [&] {
    size_t lines = 0;
    for (const std::string& line : Lines(test::ReadText(fixed + "/tova-manifest.jsonl"))) {
      const Json m = Json::parse(line);
      if (m["kind"] != "combined") continue;
      ++lines;
      EXPECT_EQ(m["source"], copies_[0]);
      EXPECT_EQ(m["written"], combined);
      EXPECT_EQ(m["sources"].size(), 3u);
      EXPECT_EQ(m["sources"].back()["path"], copies_[2]);
    }
    return lines;
  };
  EXPECT_EQ(combined_lines(), 1u);

  // Run again, the document is there already; resumed, it is the run's own,
  // recorded once.
  const test::ProcessResult again = Scan({"-r", "--copies", archive_, "--repair-into", fixed});
  EXPECT_NE(again.out.find("      not combined: '" + combined + "' is there already, unchanged\n"), std::string::npos)
      << again.out;
  const test::ProcessResult resumed = Scan({"-r", "--copies", archive_, "--repair-into", fixed, "--resume"});
  EXPECT_NE(resumed.out.find("      combined into '" + combined + "'"), std::string::npos) << resumed.out;
  EXPECT_EQ(combined_lines(), 1u);
}

// A file in the way of the combined document keeps its place without
// --force, and the group says why it was not written.
TEST_F(CopiesScanTest, AFileInTheWayIsNotReplacedWithoutForce) {
  const std::string fixed = dir_ / "fixed";
  ::mkdir(fixed.c_str(), 0755);
  ::mkdir((fixed + "/1991").c_str(), 0755);
  const Bytes mine = test::Text("mine");
  test::WriteFile(fixed + "/1991/memo.combined.wp", mine);
  const test::ProcessResult r = Scan({"-r", "--copies", "--no-reader", archive_, "--repair-into", fixed});
  EXPECT_NE(r.out.find("not combined: '" + fixed + "/1991/memo.combined.wp' exists (--force replaces it)"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(test::ReadFile(fixed + "/1991/memo.combined.wp") == mine);
  const test::ProcessResult forced =
      Scan({"-r", "--copies", "--no-reader", archive_, "--repair-into", fixed, "--force"});
  EXPECT_TRUE(test::ReadFile(fixed + "/1991/memo.combined.wp") == original_) << forced.out;
}

// Files that hold one file's bytes are a group with nothing to combine:
// no document is written for it.
TEST_F(CopiesScanTest, AGroupOfTheVeryBytesIsNotCombined) {
  const std::string same = dir_ / "same";
  ::mkdir(same.c_str(), 0755);
  test::WriteFile(same + "/a.wp", original_);
  test::WriteFile(same + "/b.wp", original_);
  const std::string fixed = dir_ / "fixed";
  const test::ProcessResult r = Scan({"-r", "--copies", "--no-reader", same, "--repair-into", fixed});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("  group 1, 2 files: '" + same + "/a.wp', '" + same + "/b.wp'\n"
                       "      not combined: its files hold the very same bytes\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(test::PathExists(fixed + "/a.combined.wp"));
}

// The group's record is no file's: tova-scan report makes a page of the
// records that lists the group, merge keeps it after the files' lines, and
// --resume takes the run resumed's group out, so that the report holds the
// group once.
TEST_F(CopiesScanTest, TheGroupsRecordIsReadBackByReportMergeAndResume) {
  const std::string report = dir_ / "run.jsonl";
  const test::ProcessResult r = Scan({"-r", "--copies", "--json", "--no-reader", archive_, "-o", report});
  ASSERT_EQ(r.exit_code, 1) << r.err;
  const test::ProcessResult page =
      test::RunProcess({test::ScanBinary(), "report", "--html", dir_ / "page.html", report});
  EXPECT_EQ(page.exit_code, 0) << page.err;
  const std::string html = test::ReadText(dir_ / "page.html");
  const size_t groups = html.find("<h3>Copies of one document</h3>");
  ASSERT_NE(groups, std::string::npos);
  for (const std::string& copy : copies_) EXPECT_NE(html.find(">" + copy + "</a>", groups), std::string::npos) << copy;
  const test::ProcessResult merged = test::RunProcess({test::ScanBinary(), "merge", dir_ / "merged.jsonl", report});
  EXPECT_EQ(merged.exit_code, 0) << merged.err;
  EXPECT_NE(merged.err.find("; 1 group of copies (3 files)\n"), std::string::npos) << merged.err;
  EXPECT_EQ(test::ReadText(dir_ / "merged.jsonl"), test::ReadText(report));

  const test::ProcessResult resumed =
      Scan({"-r", "--copies", "--json", "--no-reader", archive_, "-o", report, "--resume"});
  ASSERT_EQ(resumed.exit_code, 1) << resumed.err;
  const std::vector<std::string> lines = Lines(test::ReadText(report));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(Json::parse(lines.back())["record"], "copy-group");
  EXPECT_NE(resumed.err.find("Resumed: 6 files"), std::string::npos) << resumed.err;
}

TEST(CopiesCommandLineTest, CopiesGoesWithEveryFormAndShard) {
  const std::vector<std::vector<std::string>> lines = {
      {"--copies", "A"},
      {"--copies", "--json", "--shard", "1/4", "A"},
      {"--copies", "--csv", "--repair-into", "D", "A"},
      {"--copies", "--repair-into", "D", "--bag", "A"},
  };
  for (const std::vector<std::string>& line : lines) {
    const ParsedScanCommandLine parsed = ParseScanCommandLine(line);
    EXPECT_EQ(parsed.error, "") << line[1];
    EXPECT_TRUE(parsed.options.copies) << line[1];
  }
  EXPECT_FALSE(ParseScanCommandLine({"A"}).options.copies);
  EXPECT_EQ(ParseScanCommandLine({"--copies=yes", "A"}).error, "option '--copies' takes no value");
}

TEST(CopiesCommandLineTest, TheCombinedNameKeepsTheExtensionLast) {
  const std::pair<std::string, std::string> cases[] = {
      {"memo.wp", "memo.combined.wp"},
      {"1991/memo.wp", "1991/memo.combined.wp"},
      {"1991.d/memo", "1991.d/memo.combined"},
      {".hidden", ".hidden.combined"},
      {"old copy", "old copy.combined"},
  };
  for (const auto& [relative, combined] : cases) EXPECT_EQ(CombinedName(relative), combined) << relative;
}

// Damaged copies of the corpus documents, each twice under other names,
// among the documents themselves: a group of each document's files.
TEST(CopiesCorpusTest, DamagedCopiesOfTheCorpusGroupByDocument) {
  if (test::CorpusDir().empty()) GTEST_SKIP() << "no corpus";
  if (test::ScanBinary().empty() || !test::PathExists(test::ScanBinary())) GTEST_SKIP() << "no tova-scan binary";
  test::TempDir dir;
  size_t expected = 0;
  int n = 0;
  for (const std::string& path : test::CorpusFiles()) {
    const Bytes original = test::ReadFile(path);
    const std::string name = "doc" + std::to_string(n++);
    test::WriteFile(dir / (name + ".wp"), original);
    test::WriteFile(dir / (name + "-a.bak"), test::Damage(original, test::DamageClass::kByteFlips, 1).bytes);
    test::WriteFile(dir / (name + "-b"), test::Damage(original, test::DamageClass::kSectorsZeroed, 2).bytes);
    expected += 1;
  }
  const test::ProcessResult r = test::RunProcess(
      {test::ScanBinary(), "--no-progress", "--no-reader", "--copies", "--json", "-r", dir.path()});
  std::vector<Json> groups;
  size_t locked = 0;  // files of locked documents, which are not signed
  for (const std::string& line : Lines(r.out)) {
    const Json j = Json::parse(line);
    if (j.contains("record")) groups.push_back(j);
    locked += j.value("header", "") == "locked";
  }
  // A group of each document's three files, and of no other.
  EXPECT_EQ(groups.size(), expected - locked / 3) << r.out;
  const auto document = [](const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    return name.substr(0, name.find_first_of(".-"));
  };
  for (const Json& g : groups) {
    EXPECT_EQ(g["files"].size(), 3u) << g.dump();
    for (const Json& f : g["files"]) EXPECT_EQ(document(f), document(g["files"][0])) << g.dump();
  }
}

}  // namespace
}  // namespace tova::scan
