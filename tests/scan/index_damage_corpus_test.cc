// Real documents with damaged index bytes, judged by an independent WP5
// reader (libwpd's wpd2text): every copy the reader gives up on breaks the
// index-chain rule, no healthy document does, and Drastic Surgery with the
// default prefix at the header's pointer, as the scan recommends, makes the
// copy readable again.

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "repair/stream_buffers.h"
#include "scan/copies/batch_repair.h"
#include "scan/analysis/evidence_decision.h"
#include "scan/analysis/triage.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"
#include "wp5/index_chain.h"
#include "wp5/prefix.h"

namespace tova::scan {
namespace {

using test::Bytes;

constexpr const char* kWpd2Text = "/usr/bin/wpd2text";

bool ReaderReads(const std::string& path) {
  const std::string command = std::string(kWpd2Text) + " '" + path + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The blocks of a sound chain: offset and size.
std::vector<std::pair<size_t, size_t>> Blocks(const Bytes& doc) {
  std::vector<std::pair<size_t, size_t>> blocks;
  for (size_t at = 16; at != 0;) {
    blocks.emplace_back(at, static_cast<size_t>(test::Word(doc, at + 4)));
    at = static_cast<size_t>(doc[at + 6] | doc[at + 7] << 8 | doc[at + 8] << 16 | doc[at + 9] << 24);
  }
  return blocks;
}

FileReport Triaged(const std::string& path, repair::StreamBuffers& buffers) {
  HeldBytes held;
  FileReport report;
  report.listing.path = path;
  InputOpener opener;
  TriageFile(report, TriageOptions{}, buffers, held, opener);
  report.decision = EvidenceDecision(report.findings, false);
  return report;
}

TEST(IndexDamageCorpus, WhatTheReaderRefusesBreaksTheChainRule) {
  std::vector<std::string> healthy;
  for (const std::string& path : test::CorpusFiles()) {
    const Bytes doc = test::ReadFile(path);
    if (wp5::EncryptionKey(doc.data()) == 0) healthy.push_back(path);
  }
  if (healthy.empty()) GTEST_SKIP() << "no corpus folder";
  struct stat st;
  if (::stat(kWpd2Text, &st) != 0) GTEST_SKIP() << "wpd2text is not installed (apt-get install libwpd-tools)";

  test::TempDir dir;
  repair::StreamBuffers buffers;
  std::mt19937 rng(5);
  int copies = 0;
  int refused = 0;
  for (const std::string& path : healthy) {
    const Bytes doc = test::ReadFile(path);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const FileReport sound = Triaged(path, buffers);
    const Findings& found = sound.findings;
    ASSERT_TRUE(found.index_chain && found.index_chain->sound) << name << ": " << found.index_chain->problem;
    EXPECT_EQ(sound.decision.recommendation, Recommendation::kNone) << name;

    // Two copies per index block: one byte of its header changed, and one
    // byte of its entries.
    for (const auto& [at, size] : Blocks(doc)) {
      for (int part = 0; part < 2; ++part) {
        Bytes copy = doc;
        const size_t where = part == 0 ? at + rng() % 10 : at + 10 + rng() % (size - 10);
        copy[where] ^= static_cast<uint8_t>(1 + rng() % 255);
        const std::string copy_path = dir / ("copy-" + std::to_string(copies++) + ".wp");
        test::WriteFile(copy_path, copy);
        if (ReaderReads(copy_path)) continue;
        ++refused;
        SCOPED_TRACE(name + " with byte " + std::to_string(where) + " changed");
        FileReport report = Triaged(copy_path, buffers);
        ASSERT_TRUE(report.findings.index_chain.has_value());
        EXPECT_FALSE(report.findings.index_chain->sound) << "the reader refuses a copy whose chain is sound";
        EXPECT_TRUE(report.decision.repairs_by(RepairWay::kDrastic));
        // The recommended repair makes it readable.
        report.listing.relative = "repaired-" + std::to_string(copies) + ".wp";
        CopyOptions into;
        into.into = dir.path();
        CopyGuard guard;
        MadeRepairs made(copy);
        RepairInto(report, into, guard, made, buffers);
        ASSERT_EQ(report.copy.outcome, RepairOutcome::kRepaired) << report.copy.reason;
        EXPECT_TRUE(ReaderReads(report.copy.path)) << "the reader refuses the repair too";
      }
    }
  }
  std::printf("[ measured ] %d copies with damaged index bytes, %d refused by the reader\n", copies, refused);
  EXPECT_GT(refused, 0) << "the damage should be visible to the reader";
}

}  // namespace
}  // namespace tova::scan
