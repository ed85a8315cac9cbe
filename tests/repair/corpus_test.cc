// Real documents through the Ordinary Way, and an independent WP5 reader
// (libwpd's wpd2text) as judge of what comes out.

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "repair_harness.h"
#include "support/test_files.h"

namespace tova::test {
namespace {

constexpr const char* kWpd2Text = "/usr/bin/wpd2text";
constexpr const char* kLockedDocument = "w2l-crypt5.wp";

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The corpus documents that are not locked.
std::vector<std::string> HealthyCorpusFiles() {
  std::vector<std::string> files;
  for (const std::string& path : CorpusFiles()) {
    if (BaseName(path) != kLockedDocument) files.push_back(path);
  }
  return files;
}

int32_t TextStart(const Bytes& doc) {
  return static_cast<int32_t>(doc[4] | doc[5] << 8 | doc[6] << 16 | static_cast<uint32_t>(doc[7]) << 24);
}

// Offsets of the variable-length codes in a document whose frames are all
// sound, found by stepping from code to code.
std::vector<size_t> VariableCodeOffsets(const Bytes& doc) {
  static const int kFixed[8] = {4, 9, 11, 3, 3, 5, 6, 7};
  std::vector<size_t> found;
  size_t at = static_cast<size_t>(TextStart(doc));
  while (at < doc.size()) {
    const uint8_t b = doc[at];
    if (b >= 0xC0 && b <= 0xC7) {
      at += static_cast<size_t>(kFixed[b - 0xC0]);
    } else if (b >= 0xD0 && at + 3 < doc.size()) {
      found.push_back(at);
      at += static_cast<size_t>(doc[at + 2] | doc[at + 3] << 8) + 4;
    } else {
      at += 1;
    }
  }
  return found;
}

TEST(Corpus, HealthyDocumentsComeOutByteIdentical) {
  const auto files = HealthyCorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus folder";
  for (const std::string& path : files) {
    SCOPED_TRACE(BaseName(path));
    const Bytes doc = ReadFile(path);
    const RepairRun run = RunOrdinaryWay(doc);
    EXPECT_EQ(run.output.size(), doc.size());
    EXPECT_TRUE(run.output == doc);
  }
}

TEST(Corpus, LockedDocument) {
  if (CorpusDir().empty()) GTEST_SKIP() << "no corpus folder";
  const Bytes doc = ReadFile(CorpusDir() + "/" + kLockedDocument);
  EXPECT_EQ(RunOrdinaryWay(doc, nullptr, /*answer_locked=*/true).failure, "TOVA cannot process locked files");
  // Answered as not locked, its ciphered text is scanned like any bytes.
  const RepairRun run = RunOrdinaryWay(doc, nullptr, /*answer_locked=*/false);
  EXPECT_EQ(run.output[12], 0);
  EXPECT_EQ(run.output[13], 0);
}

struct Damage {
  const char* name;
  void (*apply)(Bytes& doc);
};

const Damage kDamages[] = {
    {"a broken length word",
     [](Bytes& doc) {
       const auto codes = VariableCodeOffsets(doc);
       if (!codes.empty()) doc[codes.front() + 2] ^= 0x41;
     }},
    {"a broken trailer",
     [](Bytes& doc) {
       const auto codes = VariableCodeOffsets(doc);
       if (codes.empty()) return;
       const size_t at = codes[codes.size() / 2];
       const size_t end = at + static_cast<size_t>(doc[at + 2] | doc[at + 3] << 8) + 3;
       if (end < doc.size()) doc[end] = 'x';
     }},
};

// wpd2text's exit status and the number of bytes it printed.
std::pair<int, size_t> ReadWithWpd2Text(const std::string& path) {
  const std::string command = std::string(kWpd2Text) + " '" + path + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {-1, 0};
  size_t printed = 0;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) printed += n;
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, printed};
}

bool HasWpd2Text() {
  struct stat st;
  return ::stat(kWpd2Text, &st) == 0;
}

TEST(Corpus, ARealWp5ReaderReadsWhatComesOut) {
  const auto files = HealthyCorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus folder";
  if (!HasWpd2Text()) GTEST_SKIP() << "wpd2text is not installed";
  TempDir dir;
  for (const std::string& path : files) {
    const Bytes doc = ReadFile(path);
    const auto [healthy_status, healthy_printed] = ReadWithWpd2Text(path);
    ASSERT_EQ(healthy_status, 0) << path;

    std::vector<std::pair<std::string, Bytes>> inputs = {{"as it is", doc}};
    for (const Damage& d : kDamages) {
      Bytes damaged = doc;
      d.apply(damaged);
      inputs.emplace_back(d.name, damaged);
    }
    for (const auto& [name, input] : inputs) {
      SCOPED_TRACE(BaseName(path) + ", " + name);
      const std::string out = dir / "repaired.wp";
      WriteFile(out, RunOrdinaryWay(input).output);
      const auto [status, printed] = ReadWithWpd2Text(out);
      EXPECT_EQ(status, 0);
      if (healthy_printed > 0) {
        EXPECT_GT(printed, 0u);
      }
    }
  }
}

// Every 512-byte sector of the text in turn zeroed. The reader gives up on
// a few of these even after the repair: a table whose definition was in the
// lost sector. It must then give up on the damaged input as well.
TEST(Corpus, ARealWp5ReaderReadsTheRepairOfEveryZeroedSector) {
  const auto files = HealthyCorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus folder";
  if (!HasWpd2Text()) GTEST_SKIP() << "wpd2text is not installed";
  TempDir dir;
  for (const std::string& path : files) {
    const Bytes doc = ReadFile(path);
    const auto start = static_cast<size_t>(TextStart(doc));
    for (size_t sector = (start + 511) / 512 * 512; sector < doc.size(); sector += 512) {
      SCOPED_TRACE(BaseName(path) + ", sector at " + std::to_string(sector));
      Bytes damaged = doc;
      std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(sector),
                damaged.begin() + static_cast<std::ptrdiff_t>(std::min(doc.size(), sector + 512)), 0);
      const std::string out = dir / "repaired.wp";
      WriteFile(out, RunOrdinaryWay(damaged).output);
      if (ReadWithWpd2Text(out).first == 0) continue;
      const std::string in = dir / "damaged.wp";
      WriteFile(in, damaged);
      EXPECT_NE(ReadWithWpd2Text(in).first, 0) << "the reader reads the damaged file but not its repair";
    }
  }
}

}  // namespace
}  // namespace tova::test
