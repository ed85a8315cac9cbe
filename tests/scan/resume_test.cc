// --resume: a run stopped at any moment, then run again with --resume,
// ends as the one run would have: every file once in the report, every
// copy once in the manifest and of the bytes its record names.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "support/run_process.h"
#include "support/spawned.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"
#include "util/sha256.h"

namespace tova::test {
namespace {

using Json = nlohmann::json;

void Write(const std::string& path, const std::string& text) { WriteFile(path, Bytes(text.begin(), text.end())); }

std::string Sha256Of(const std::string& path) {
  const Bytes bytes = ReadFile(path);
  Sha256 sha;
  sha.Add(bytes.data(), bytes.size());
  return sha.HexDigest();
}

// A manifest's lines as a multiset, but for when and where each run stood.
std::multiset<std::string> ManifestLines(const std::string& path) {
  std::multiset<std::string> lines;
  for (const std::string& line : Lines(ReadText(path))) {
    Json entry = Json::parse(line);
    entry.erase("time");
    entry.erase("run");
    lines.insert(entry.dump());
  }
  return lines;
}

class ResumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PathExists(ScanBinary())) GTEST_SKIP() << "no tova-scan";
    ::mkdir(in_.c_str(), 0755);
  }
  std::vector<std::string> Command(bool resume, const std::string& jobs = "-j2") const {
    std::vector<std::string> argv = {ScanBinary(), "--no-progress", "--no-reader", jobs,     "-r", in_, "--json",
                                     "-o",         report_,         "--repair-into", out_};
    if (resume) argv.push_back("--resume");
    return argv;
  }
  ProcessResult Run(bool resume, const std::string& jobs = "-j2") { return RunProcess(Command(resume, jobs)); }
  // count documents, every third sound, the rest damaged with their own text.
  void PutDocuments(int count) {
    for (int k = 0; k < count; ++k) {
      const std::string words = "letter " + std::to_string(k) + " of the archive";
      char name[32];
      std::snprintf(name, sizeof name, "/doc%04d.wp", k);
      WriteFile(in_ + name, k % 3 == 0 ? IndexedDocument(Text(words))
                                       : Cat({Header(16), Text(words), {0xC8}, Text(" and more.")}));
    }
  }
  // The report and manifest of the whole run, made once, then the folder
  // and report emptied for the runs under test.
  void RunWholeFirst() {
    const ProcessResult whole = Run(false);
    ASSERT_EQ(whole.exit_code, 1) << whole.err;
    one_report_ = ReadText(report_);
    one_manifest_ = ManifestLines(manifest_);
    ClearOutputs();
  }
  void ClearOutputs() {
    RunProcess({"/bin/rm", "-rf", out_, report_});
  }
  // What a resumed run must end with, whatever came before it.
  void ExpectTheOneRun(const ProcessResult& resumed) {
    EXPECT_EQ(resumed.exit_code, 1) << resumed.err;
    EXPECT_EQ(ReadText(report_), one_report_) << resumed.err;
    EXPECT_EQ(ManifestLines(manifest_), one_manifest_);
    for (const std::string& line : Lines(ReadText(manifest_))) {
      const Json entry = Json::parse(line);
      if (entry["kind"] != "repair") continue;
      EXPECT_EQ(Sha256Of(entry["written"].get<std::string>()), entry["written_sha256"]) << line;
    }
  }

  TempDir dir_;
  const std::string in_ = dir_ / "in";
  const std::string out_ = dir_ / "fixed";
  const std::string report_ = dir_ / "report.jsonl";
  const std::string manifest_ = out_ + "/tova-manifest.jsonl";
  std::string one_report_;
  std::multiset<std::string> one_manifest_;
};

// A run stopped as a SIGKILL can stop it: the report's last line half
// written, a copy named and not yet recorded, the manifest's last record
// half written, later copies not made, no fixity checks. The resumed run
// keeps what was done, records the copy it finds unrecorded, and does the
// rest.
TEST_F(ResumeTest, ARunCutShortEndsAsTheOneRun) {
  PutDocuments(12);
  RunWholeFirst();
  // On one thread: the records come in the order of the report.
  ASSERT_EQ(Run(false, "-j1").exit_code, 1);
  const std::vector<std::string> report = Lines(ReadText(report_));
  Write(report_, report[0] + "\n" + report[1] + "\n" + report[2] + "\n" + report[3] + "\n" +
                     report[4].substr(0, report[4].size() / 2));
  // Records in the order the copies were named: of the files in the
  // report, and one named but unrecorded.
  std::vector<std::string> records;
  for (const std::string& line : Lines(ReadText(manifest_))) {
    if (Json::parse(line)["kind"] == "repair") records.push_back(line);
  }
  ASSERT_GE(records.size(), 6u);
  const std::string unrecorded = Json::parse(records[3])["written"];
  const std::string cut = records[4].substr(0, records[4].size() / 3);
  Write(manifest_, records[0] + "\n" + records[1] + "\n" + records[2] + "\n" + cut);
  for (size_t k = 4; k < records.size(); ++k) ::unlink(Json::parse(records[k])["written"].get<std::string>().c_str());
  struct stat kept_before {};
  ASSERT_EQ(::stat(Json::parse(records[0])["written"].get<std::string>().c_str(), &kept_before), 0);

  const ProcessResult resumed = Run(true);
  ExpectTheOneRun(resumed);
  EXPECT_NE(resumed.err.find("Resumed: 4 files were done by the run resumed and not done again."), std::string::npos)
      << resumed.err;
  struct stat kept_after {};
  ASSERT_EQ(::stat(Json::parse(records[0])["written"].get<std::string>().c_str(), &kept_after), 0);
  EXPECT_EQ(kept_after.st_ino, kept_before.st_ino) << "a recorded copy is not written again";
  EXPECT_TRUE(PathExists(unrecorded));

  // Resumed once more, nothing is left to do and nothing changes.
  const ProcessResult again = Run(true);
  ExpectTheOneRun(again);
  EXPECT_NE(again.err.find("Resumed: 12 files were"), std::string::npos) << again.err;
}

// SIGKILL at a moment chosen by random, as often as it takes to stop the
// run in the middle a few times: each resumed run is the one run.
TEST_F(ResumeTest, ARunKilledAnywhereEndsAsTheOneRun) {
  PutDocuments(1500);
  RunWholeFirst();
  const uint32_t seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  int stopped = 0;
  for (int trial = 0; trial < 20 && stopped < 3; ++trial) {
    ClearOutputs();
    // Killed once the manifest has passed a size chosen by random: the
    // copies are being made.
    const off_t at = std::uniform_int_distribution<off_t>(1, 400000)(random);
    {
      Spawned run(Command(true));
      struct stat st {};
      while (run.Running() && (::stat(manifest_.c_str(), &st) != 0 || st.st_size < at)) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      if (!run.Running()) continue;
      run.Signal(SIGKILL);
      ASSERT_EQ(run.Wait(), 128 + SIGKILL);
    }
    ++stopped;
    SCOPED_TRACE("killed after " + std::to_string(at) + " bytes of manifest");
    ExpectTheOneRun(Run(true));
  }
  EXPECT_GT(stopped, 0) << "the run was never stopped in the middle";
}

// A file changed since, or gone, is not the earlier run's: the changed one
// is done again and has its new line in place of its old one, the gone
// one's line goes.
TEST_F(ResumeTest, AFileChangedOrGoneSinceHasNoEarlierLine) {
  PutDocuments(6);
  ASSERT_EQ(Run(false).exit_code, 1);
  WriteFile(in_ + "/doc0000.wp", IndexedDocument(Text("another letter altogether")));
  struct stat st {};
  ASSERT_EQ(::stat((in_ + "/doc0000.wp").c_str(), &st), 0);
  ::unlink((in_ + "/doc0003.wp").c_str());
  const ProcessResult resumed = Run(true);
  EXPECT_EQ(resumed.exit_code, 1) << resumed.err;
  EXPECT_NE(resumed.err.find("Resumed: 4 files were"), std::string::npos) << resumed.err;
  std::map<std::string, int> lines;
  for (const std::string& line : Lines(ReadText(report_))) lines[Json::parse(line)["file"]] += 1;
  EXPECT_EQ(lines.size(), 5u);
  for (const auto& [file, count] : lines) EXPECT_EQ(count, 1) << file;
  EXPECT_EQ(lines.count(in_ + "/doc0003.wp"), 0u);
  const std::vector<std::string> report = Lines(ReadText(report_));
  EXPECT_EQ(Json::parse(report.back())["file"], in_ + "/doc0000.wp") << "done again, at the end";
  EXPECT_EQ(Json::parse(report.back())["size"], st.st_size);
}

TEST_F(ResumeTest, WhatCannotBeResumedIsRefusedAndSaysWhy) {
  PutDocuments(3);
  ASSERT_EQ(Run(false).exit_code, 1);
  const std::string saved = ReadText(report_) + "not a record\n";
  Write(report_, saved);
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{in_, "--resume"},
       "--resume goes on from what an earlier run recorded: it needs -o FILE with --json, or --repair-into"},
      {{in_, "--resume", "-o", report_}, "--resume reads back the report of -o FILE: it needs --json"},
      {{in_, "--resume", "--json", "-o", report_}, "--resume: '" + report_ + "' line 4: not JSON"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {ScanBinary(), "--no-reader"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const ProcessResult r = RunProcess(argv);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find("tova-scan: " + c.error), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadText(report_), saved) << "a report refused is left as it was";
}

}  // namespace
}  // namespace tova::test
