// tova-scan combine: one document out of damaged copies, written safely
// beside its map, what it says of what it took from where, its exit
// status, and what keeps it from writing anything.

#include "scan/run/combine_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/damage.h"
#include "support/doc_generator.h"
#include "support/run_process.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"

namespace tova::scan {
namespace {

using test::Bytes;
using test::TempDir;

struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;
};

using test::WithSector;

class CombineCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::ScanBinary().empty() || !test::PathExists(test::ScanBinary())) GTEST_SKIP() << "no tova-scan binary";
  }
  CommandRun Combine(std::vector<std::string> arguments) {
    std::ostringstream out, err;
    const int status = RunCombine(arguments, out, err, test::ScanBinary());
    return {status, out.str(), err.str()};
  }
  std::string Put(const std::string& name, const Bytes& bytes) {
    test::WriteFile(dir_ / name, bytes);
    return dir_ / name;
  }

  TempDir dir_;
  const Bytes original_ = test::IndexedDocument(test::GeneratedText(9000, 3));
  const std::string out_ = dir_ / "combined.wp";
};

// One copy lost a sector, the other has another overwritten: the document
// comes back whole, the copies as they were, and the map names the copy of
// each stretch.
TEST_F(CombineCommandTest, WritesTheDocumentAndItsMapAndLeavesTheCopiesAsTheyWere) {
  const Bytes wiped = WithSector(original_, 4, Bytes(512, 0));
  const Bytes overwritten = WithSector(original_, 11, test::RandomBytes(512, 5));
  const std::string a = Put("a.wp", wiped);
  const std::string b = Put("b.wp", overwritten);
  const CommandRun r = Combine({a, b, "-o", out_});
  EXPECT_EQ(r.status, kCombineSound) << r.err;
  EXPECT_TRUE(test::ReadFile(out_) == original_);
  EXPECT_TRUE(test::ReadFile(a) == wiped);
  EXPECT_TRUE(test::ReadFile(b) == overwritten);
  const std::string map = test::ReadText(out_ + ".map");
  EXPECT_EQ(map.rfind("# Mapfile of tova-scan combine", 0), 0u) << map;
  EXPECT_NE(map.find("# pos  size  copy  copy_pos  basis\n"), std::string::npos) << map;
  // The wiped sector from the second copy, the overwritten one from the
  // first, each because its bytes scan sound there.
  EXPECT_NE(map.find("\n0x00000800  0x00000200  2  0x00000800  sound\n"), std::string::npos) << map;
  EXPECT_NE(map.find("\n0x00001600  0x00000200  1  0x00001600  sound\n"), std::string::npos) << map;
  EXPECT_NE(r.out.find("from copy 2 '" + b + "' at 0x00000800"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("map: '" + out_ + ".map'"), std::string::npos) << r.out;
}

// --json: one object that says the same as the map, its stretches covering
// the document written.
TEST_F(CombineCommandTest, JsonSaysWhatTheMapSays) {
  const std::string a = Put("a.wp", WithSector(original_, 5, Bytes(512, 0)));
  const std::string b = Put("b.wp", original_);
  Bytes flipped = original_;
  flipped[7 * 512 + 100] = 'Q';
  const std::string c = Put("c.wp", flipped);
  const CommandRun r = Combine({"--json", a, b, c, "-o", out_});
  ASSERT_EQ(r.status, kCombineSound) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["exit_status"], 0);
  EXPECT_EQ(j["output"], out_);
  EXPECT_EQ(j["map"], out_ + ".map");
  EXPECT_EQ(j["written_from"], "combined");
  EXPECT_EQ(j["size"], original_.size());
  ASSERT_EQ(j["copies"].size(), 3u);
  EXPECT_EQ(j["copies"][2]["file"], c);
  int64_t at = 0;
  for (const nlohmann::json& p : j["pieces"]) {
    EXPECT_EQ(p["offset"], at);
    at += p["size"].get<int64_t>();
  }
  EXPECT_EQ(at, static_cast<int64_t>(original_.size()));
  // Of three copies, two hold the letter: a conflict the majority settled.
  ASSERT_EQ(j["conflicts"].size(), 1u) << r.out;
  const nlohmann::json& conflict = j["conflicts"][0];
  EXPECT_EQ(conflict["offset"], 7 * 512 + 100);
  EXPECT_EQ(conflict["kind"], "versions-sound");
  EXPECT_EQ(conflict["majority"], true);
  EXPECT_EQ(conflict["copies"].size(), 3u);
}

// Both copies lost the same sector: the document written is repaired
// there, a conflict of the map says so, and the exit status is 1.
TEST_F(CombineCommandTest, DamageThatEveryCopyHoldsRemainsAndSaysSo) {
  const std::string a = Put("a.wp", WithSector(original_, 9, Bytes(512, 0)));
  const std::string b = Put("b.wp", WithSector(original_, 9, test::RandomBytes(512, 6)));
  const CommandRun r = Combine({a, b, "-o", out_});
  EXPECT_EQ(r.status, kCombineDamageRemains) << r.err;
  EXPECT_TRUE(test::PathExists(out_));
  EXPECT_NE(test::ReadText(out_ + ".map").find("none-sound"), std::string::npos);
}

// What keeps the command from writing anything: it says why, names the
// file, and leaves no document and no map.
TEST_F(CombineCommandTest, RefusalsNameWhatIsWrongAndWriteNothing) {
  const std::string a = Put("a.wp", WithSector(original_, 4, Bytes(512, 0)));
  const std::string b = Put("b.wp", original_);
  Bytes edited = original_;
  for (size_t at = 400; at + 10 < edited.size(); at += 150) {
    if (edited[at] >= 'a' && edited[at] <= 'y') edited[at] = static_cast<uint8_t>(edited[at] + 1);
  }
  const std::string version = Put("version.wp", edited);
  const std::string noise = Put("noise.wp", test::RandomBytes(original_.size(), 7));
  const std::string empty = Put("empty.wp", {});
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string said;
  };
  const Case cases[] = {
      {"one copy", {a, "-o", out_}, "at least two copies are needed"},
      {"no output", {a, b}, "-o OUT is needed"},
      {"an unknown option", {a, b, "-o", out_, "--frobnicate"}, "unknown option '--frobnicate'"},
      {"one file twice", {a, dir_.path() + "/./a.wp", "-o", out_}, "are one file"},
      {"a copy that is not there", {a, dir_ / "none.wp", "-o", out_}, "cannot read '" + dir_ / "none.wp" + "'"},
      {"no WP5 document", {a, noise, "-o", out_}, "'" + noise + "' is no WP5 document"},
      {"an empty file", {empty, a, "-o", out_}, "'" + empty + "' is no WP5 document"},
      {"a version", {a, b, version, "-o", out_}, "'" + version + "' is no copy of"},
      {"over a copy", {a, b, "-o", b}, "'" + b + "' is the copy '" + b + "': a copy is never written over"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun r = Combine(c.arguments);
    EXPECT_EQ(r.status, kCombineRefused);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_FALSE(test::PathExists(out_));
    EXPECT_FALSE(test::PathExists(out_ + ".map"));
  }
  EXPECT_TRUE(test::ReadFile(b) == original_);
  EXPECT_NE(Combine({a, b, version, "-o", out_}).err.find("versions of a document are not damage"), std::string::npos);
}

// A document or a map there already is replaced only with --force.
TEST_F(CombineCommandTest, WhatIsThereIsReplacedOnlyWithForce) {
  const std::string a = Put("a.wp", WithSector(original_, 4, Bytes(512, 0)));
  const std::string b = Put("b.wp", original_);
  for (const std::string& there : {out_, out_ + ".map"}) {
    SCOPED_TRACE(there);
    const Bytes before = {'o', 'l', 'd'};
    test::WriteFile(there, before);
    const CommandRun refused = Combine({a, b, "-o", out_});
    EXPECT_EQ(refused.status, kCombineRefused);
    EXPECT_NE(refused.err.find("'" + there + "' exists (--force replaces it)"), std::string::npos) << refused.err;
    EXPECT_TRUE(test::ReadFile(there) == before);
    const CommandRun forced = Combine({a, b, "-o", out_, "--force"});
    EXPECT_EQ(forced.status, kCombineSound) << forced.err;
    EXPECT_TRUE(test::ReadFile(out_) == original_);
    ::unlink(out_.c_str());
    ::unlink((out_ + ".map").c_str());
  }
}

// A folder that takes no new file: the command fails, and leaves nothing.
TEST_F(CombineCommandTest, AFolderThatTakesNoFileIsAFailure) {
  std::vector<std::string> argv = {test::ScanBinary()};
  if (::geteuid() == 0) {
    if (::access("/usr/sbin/runuser", X_OK) != 0) GTEST_SKIP() << "root, and no runuser";
    argv = {"/usr/sbin/runuser", "-u", "nobody", "--", test::ScanBinary()};
  }
  const std::string a = Put("a.wp", WithSector(original_, 4, Bytes(512, 0)));
  const std::string b = Put("b.wp", original_);
  ::chmod(a.c_str(), 0644);
  ::chmod(b.c_str(), 0644);
  ::chmod(dir_.path().c_str(), 0755);
  const std::string shut = dir_ / "shut";
  ::mkdir(shut.c_str(), 0555);
  for (const std::string& w : {std::string("combine"), a, b, std::string("-o"), shut + "/out.wp"}) argv.push_back(w);
  const test::ProcessResult r = test::RunProcess(argv);
  EXPECT_EQ(r.exit_code, kCombineRefused) << r.err;
  EXPECT_NE(r.err.find("cannot write '" + shut + "/out.wp'"), std::string::npos) << r.err;
  EXPECT_TRUE(test::AllEntriesIn(shut).empty());
}

TEST_F(CombineCommandTest, HelpSaysHowToUseIt) {
  const CommandRun r = Combine({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Usage: tova-scan combine COPY COPY [COPY]... -o OUT", 0), 0u) << r.out;
  const test::ProcessResult spawned = test::RunProcess({test::ScanBinary(), "combine", "--help"});
  EXPECT_EQ(spawned.exit_code, 0);
  EXPECT_EQ(spawned.out, r.out);
}

// Three copies of a real document, each with other sectors lost or
// overwritten: it comes back byte for byte, weighed by the reader.
TEST_F(CombineCommandTest, ThreeDamagedCopiesOfARealDocumentGiveItBack) {
  if (test::CorpusDir().empty()) GTEST_SKIP() << "no corpus";
  const Bytes original = test::ReadFile(test::CorpusDir() + "/tika-wp51.wp");
  const std::string a = Put("a.wp", WithSector(original, 20, Bytes(512, 0)));
  const std::string b = Put("b.wp", WithSector(original, 25, test::RandomBytes(512, 8)));
  const std::string c = Put("c.wp", WithSector(WithSector(original, 20, test::RandomBytes(512, 9)), 30, Bytes(512, 0)));
  const CommandRun r = Combine({a, b, c, "-o", out_});
  EXPECT_EQ(r.status, kCombineSound) << r.err << r.out;
  EXPECT_TRUE(test::ReadFile(out_) == original);
  EXPECT_NE(r.out.find("the combined document (as it is, no damage found: "), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tova::scan
