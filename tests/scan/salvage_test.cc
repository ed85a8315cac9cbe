// Salvage without a person: damaged copies of real documents, one for each
// kind of damage, scanned and repaired unattended; the reader's verdict on
// each copy; a reader that crashes or hangs.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <sstream>

#include "scan/reader/wp5_reader.h"
#include "support/damage.h"
#include "support/run_process.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"

namespace tova::test {
namespace {

using scan::ReadWithLibwpd;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The text of a JSON string field of line ("" when absent or null).
std::string Field(const std::string& line, const std::string& key) {
  const std::string start = "\"" + key + "\":\"";
  size_t at = line.find(start);
  if (at == std::string::npos) return "";
  std::string value;
  for (at += start.size(); at < line.size() && line[at] != '"'; ++at) {
    if (line[at] != '\\') {
      value += line[at];
      continue;
    }
    const char escaped = line[++at];
    value += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
  }
  return value;
}

// The number in a JSON field of line (-1 when absent or null).
int64_t Number(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":");
  if (at == std::string::npos) return -1;
  const std::string rest = line.substr(at + key.size() + 3);
  return rest.rfind("null", 0) == 0 ? -1 : std::stoll(rest);
}

int64_t WordsOf(const Bytes& document) {
  const scan::ReaderVerdict v = ReadWithLibwpd(document.data(), document.size());
  return v.read() ? v.words : -1;
}

// The tokens of the reader's text of a document, the marker a repair
// writes set aside.
std::multiset<std::string> TokensOf(const Bytes& document) {
  std::string text;
  if (!ReadWithLibwpd(document.data(), document.size(), scan::ReaderWants::kText, &text).read()) return {};
  for (size_t at; (at = text.find("**FIX**")) != std::string::npos;) text.replace(at, 7, " ");
  std::multiset<std::string> tokens;
  std::istringstream in(text);
  for (std::string token; in >> token;) tokens.insert(token);
  return tokens;
}

// How many of the original's tokens the reader gets from a copy of it.
int64_t OriginalWordsIn(const Bytes& original, const Bytes& copy) {
  std::multiset<std::string> left = TokensOf(copy);
  int64_t found = 0;
  for (const std::string& token : TokensOf(original)) {
    const auto it = left.find(token);
    if (it == left.end()) continue;
    left.erase(it);
    ++found;
  }
  return found;
}

class SalvageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PathExists(ScanBinary()) || !PathExists(TovaBinary())) GTEST_SKIP() << "no binaries";
    if (CorpusDir().empty()) GTEST_SKIP() << "no corpus";
    ::mkdir(in_.c_str(), 0755);
  }
  ProcessResult Scan(std::vector<std::string> arguments, const std::vector<std::string>& environment = {}) {
    arguments.insert(arguments.begin(), {ScanBinary(), "--no-progress"});
    return RunProcess(arguments, "", environment);
  }
  TempDir dir_;
  const std::string in_ = dir_ / "in";
  const std::string out_ = dir_ / "out";
};

// Each kind of damage to the header or the prefix, done to a real document:
// the scan finds the way and the start a person who knew the damage would
// take, and the copy it writes gives the reader every word of the original.
TEST_F(SalvageTest, EachDamagedHeaderOrPrefixComesBackWhole) {
  const Bytes original = ReadFile(CorpusDir() + "/tika-wp50.wp");
  const int64_t words = WordsOf(original);
  ASSERT_GT(words, 300);
  struct Case {
    DamageClass damage;
    const char* way;
  };
  const Case cases[] = {
      {DamageClass::kSignature, "ordinary"},       {DamageClass::kHeaderZeroed, "drastic"},
      {DamageClass::kKey, "ordinary"},             {DamageClass::kPointerShort, "drastic"},
      {DamageClass::kPointerLong, "drastic"},      {DamageClass::kPointerPastEnd, "drastic"},
      {DamageClass::kPointerNegative, "drastic"},  {DamageClass::kIndexRandom, "drastic"},
      {DamageClass::kHeadZeroed, "drastic"},       {DamageClass::kHeadRandom, "drastic"},
  };
  std::vector<DamagedDocument> damaged;
  for (const Case& c : cases) {
    damaged.push_back(Damage(original, c.damage, 4242));
    WriteFile(in_ + "/" + DamageClassName(c.damage) + ".wp", damaged.back().bytes);
  }
  const ProcessResult r = Scan({"--json", "-r", in_, "--repair-into", out_});
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), std::size(cases)) << r.out << r.err;
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    const std::string name = std::string(DamageClassName(c.damage)) + ".wp";
    SCOPED_TRACE(name + ": " + damaged[k].choices);
    const std::string* line = nullptr;
    for (const std::string& l : lines) {
      if (l.find("/" + name + "\"") != std::string::npos) line = &l;
    }
    ASSERT_NE(line, nullptr) << r.out;
    EXPECT_EQ(Field(*line, "recommendation"), c.way) << *line;
    if (std::string(c.way) == "drastic") {
      EXPECT_EQ(Number(*line, "start"), damaged[k].text_start) << *line;
    }
    ASSERT_TRUE(PathExists(out_ + "/" + name)) << *line;
    const Bytes copy = ReadFile(out_ + "/" + name);
    // The head classes lose the bytes they overwrite of the text, if any.
    if (damaged[k].text_start == 7083 || c.damage == DamageClass::kSignature || c.damage == DamageClass::kKey) {
      EXPECT_EQ(WordsOf(copy), words);
    }
    // The copy is what the command of its line makes.
    const std::string command = Field(*line, "command");
    ASSERT_NE(command.find(out_ + "/" + name), std::string::npos) << command;
    ASSERT_EQ(::rename((out_ + "/" + name).c_str(), (dir_ / "first.wp").c_str()), 0);
    const std::string tova_folder = TovaBinary().substr(0, TovaBinary().rfind('/'));
    const ProcessResult again = RunProcess({"/bin/sh", "-c", command}, "", {"PATH=" + tova_folder + ":/usr/bin:/bin"});
    EXPECT_EQ(again.exit_code, 0) << command << again.err;
    EXPECT_TRUE(ReadFile(out_ + "/" + name) == copy) << command;
  }
}

// Damage to the text: where damage is found, a repair that scans sound is
// written unless it loses real words; no copy reads fewer of the
// original's words than the file as it is, give or take two words or 1%.
TEST_F(SalvageTest, NoCopyLosesTheWordsTheFileAsItIsHolds) {
  for (const char* name : {"w2l-test5.wp", "opf-wp50.wp"}) {
    const Bytes original = ReadFile(CorpusDir() + "/" + name);
    for (DamageClass damage : {DamageClass::kSectorsZeroed, DamageClass::kSectorsRandom, DamageClass::kTruncated,
                               DamageClass::kInserted, DamageClass::kCodeFrames, DamageClass::kByteFlips,
                               DamageClass::kVarcodeLength}) {
      for (uint32_t seed : {1u, 2u, 3u}) {
        WriteFile(in_ + "/" + std::string(name) + "-" + DamageClassName(damage) + std::to_string(seed) + ".wp",
                  Damage(original, damage, seed).bytes);
      }
    }
  }
  const ProcessResult r = Scan({"--json", "-r", in_, "--repair-into", out_});
  int written = 0;
  for (const std::string& line : Lines(r.out)) {
    const std::string file = Field(line, "file");
    const std::string copy = out_ + file.substr(file.rfind('/'));
    if (Field(line, "repair_outcome") != "repaired") {
      EXPECT_FALSE(PathExists(copy)) << line;
      continue;
    }
    ++written;
    const std::string original = CorpusDir() + "/" + file.substr(file.rfind('/') + 1, file.find(".wp-") - file.rfind('/') + 2);
    const int64_t as_is = OriginalWordsIn(ReadFile(original), ReadFile(file));
    const int64_t repaired = OriginalWordsIn(ReadFile(original), ReadFile(copy));
    EXPECT_GE(repaired, as_is - std::max<int64_t>(2, as_is / 100)) << line;
    EXPECT_EQ(Field(line, "decided_by"), "reader");
  }
  EXPECT_GT(written, 30) << "damage the reader shows as words keeps no file as it is";
}

// A document of pictures alone whose only damage is a stray key: locked to
// the reader, and no repair gives it a word, but the repair opens (it keeps
// every byte of the text, so the file as it is need not even be read), and
// it is the original byte for byte.
TEST_F(SalvageTest, ReadableIsAGainAtAnyNumberOfWords) {
  Bytes keyed = ReadFile(CorpusDir() + "/w2l-images5.wp");
  const Bytes original = keyed;
  keyed[12] = 0x2C;
  WriteFile(in_ + "/IMAGES.WP", keyed);
  const ProcessResult r = Scan({"--json", "-r", in_, "--repair-into", out_});
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 1u) << r.out << r.err;
  EXPECT_EQ(Field(lines[0], "recommendation"), "ordinary") << lines[0];
  EXPECT_EQ(Field(lines[0], "decided_by"), "reader") << lines[0];
  EXPECT_EQ(Field(lines[0], "copy_status"), "well-formed") << lines[0];
  EXPECT_TRUE(ReadFile(out_ + "/IMAGES.WP") == original);
}

// A sector wiped where a table's definition stood: its cells and rows stand
// where no table is open, and libwpd reads no document with one. The copy
// written takes them out, and reads.
TEST_F(SalvageTest, TheCellsOfATableWhoseDefinitionIsLostAreTakenOut) {
  Bytes wiped = ReadFile(CorpusDir() + "/w2l-test5.wp");
  ASSERT_GT(wiped.size(), 0x9200u);
  std::fill(wiped.begin() + 0x9000, wiped.begin() + 0x9200, 0);
  ASSERT_LT(WordsOf(wiped), 0) << "the reader reads it as it is";
  WriteFile(in_ + "/TABLES.WP", wiped);
  const ProcessResult r = Scan({"--json", "-r", in_, "--repair-into", out_});
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 1u) << r.out << r.err;
  EXPECT_EQ(Field(lines[0], "recommendation"), "ordinary") << lines[0];
  EXPECT_NE(Field(lines[0], "reason").find("stray bytes and codes taken out"), std::string::npos) << lines[0];
  EXPECT_EQ(Field(lines[0], "copy_status"), "well-formed") << lines[0];
  const Bytes copy = ReadFile(out_ + "/TABLES.WP");
  EXPECT_GT(OriginalWordsIn(ReadFile(CorpusDir() + "/w2l-test5.wp"), copy), 400);
}

// A triage that writes nothing reads no document: the evidence decides, and
// a reader that would crash on any file is never started.
TEST_F(SalvageTest, ATriageReadsNothing) {
  const Bytes original = ReadFile(CorpusDir() + "/opf-wp50.wp");
  WriteFile(in_ + "/ONE.WP", Damage(original, DamageClass::kHeaderZeroed, 1).bytes);
  WriteFile(in_ + "/TWO.WP", Damage(original, DamageClass::kVarcodeLength, 1).bytes);
  const ProcessResult r = Scan({"--json", "-r", in_}, {"TOVA_SCAN_READER=" + std::string(TOVA_FAKE_READER)});
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out << r.err;
  for (const std::string& line : lines) {
    EXPECT_EQ(Field(line, "decided_by"), "evidence") << line;
    EXPECT_EQ(Field(line, "input_reader_status"), "not-read") << line;
    EXPECT_EQ(Field(line, "status"), "damaged") << line;
  }
  // --read asks it all the same.
  const ProcessResult read = Scan({"--json", "--read", in_ + "/ONE.WP"});
  EXPECT_EQ(Field(read.out, "decided_by"), "reader") << read.out;
}

TEST_F(SalvageTest, AnEncryptedDocumentStaysLockedAndHealthyOnesAreNotRead) {
  for (const char* name : {"opf-wp51.wp", "w2l-crypt5.wp", "w2l-equation5.wp"}) {
    WriteFile(in_ + "/" + name, ReadFile(CorpusDir() + "/" + name));
  }
  const ProcessResult r = Scan({"--json", "-r", in_, "--repair-into", out_});
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_EQ(Field(lines[1], "header"), "locked") << lines[1];
  EXPECT_EQ(Field(lines[1], "repair_outcome"), "skipped");
  EXPECT_NE(lines[1].find("\"candidates\":[]"), std::string::npos);
  for (size_t k : {0, 2}) {
    EXPECT_EQ(Field(lines[k], "recommendation"), "none") << lines[k];
    EXPECT_NE(lines[k].find("\"readable\":null,"), std::string::npos) << "no reader for a sound file";
    EXPECT_NE(lines[k].find("\"candidates\":[]"), std::string::npos);
  }
  EXPECT_EQ(AllEntriesIn(out_), std::vector<std::string>{});
  // With --read-all the reader reads them: the sound ones it reads.
  const ProcessResult all = Scan({"--json", "--read-all", in_ + "/opf-wp51.wp"});
  EXPECT_NE(all.out.find("\"readable\":true,\"words\":72,"), std::string::npos) << all.out;
}

// A reader that crashes or hangs on a file is a verdict on it: the scan goes
// on, and the way is the evidence's.
TEST_F(SalvageTest, AReaderThatCrashesOrHangsIsAVerdict) {
  const Bytes original = ReadFile(CorpusDir() + "/opf-wp50.wp");
  WriteFile(in_ + "/ONE.WP", Damage(original, DamageClass::kHeaderZeroed, 1).bytes);
  WriteFile(in_ + "/TWO.WP", Damage(original, DamageClass::kPointerLong, 1).bytes);
  WriteFile(in_ + "/SOUND.WP", original);
  const std::string fake = TOVA_FAKE_READER;
  struct Case {
    const char* how;
    const char* status;
  };
  for (const Case& c : {Case{"crash", "reader-crashed"}, Case{"hang", "reader-timed-out"}}) {
    SCOPED_TRACE(c.how);
    const auto started = std::chrono::steady_clock::now();
    const ProcessResult r = Scan({"--json", "--read", "-j", "2", "--reader-timeout", "1", "-r", in_},
                                 {"TOVA_SCAN_READER=" + fake, std::string("TOVA_FAKE_READER=") + c.how});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out << r.err;
    EXPECT_EQ(r.exit_code, 1);
    for (size_t k : {0, 2}) {  // ONE.WP and TWO.WP
      EXPECT_EQ(Field(lines[k], "input_reader_status"), c.status) << lines[k];
      EXPECT_EQ(Field(lines[k], "recommendation"), "drastic") << lines[k];
      EXPECT_NE(lines[k].find("\"reader_status\":\"" + std::string(c.status) + "\""), std::string::npos);
      EXPECT_NE(Field(lines[k], "reason").find("the reader gave no verdict"), std::string::npos);
    }
    EXPECT_EQ(Field(lines[1], "recommendation"), "none");
  }
}

}  // namespace
}  // namespace tova::test
