// The engine against the plain reference of the Ordinary Way: for every
// document below, the output file, the progress dots and the loads of the
// repaired text must be the same. The reference writes each load with its
// own call, as the DOS program did; the engine writes them in batches,
// which must end where loads end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "reference_documents.h"
#include "reference_ordinary_way.h"
#include "repair/ordinary_way.h"
#include "repair_harness.h"
#include "support/doc_generator.h"
#include "support/test_files.h"

namespace tova::test {
namespace {

constexpr uint32_t kDefaultSeed = 20240611;

uint32_t Seed() {
  const char* env = std::getenv("TOVA_REFERENCE_SEED");
  return env ? static_cast<uint32_t>(std::strtoul(env, nullptr, 10)) : kDefaultSeed;
}

std::string Hex(const Bytes& bytes, size_t from, size_t count) {
  std::string s;
  for (size_t k = from; k < std::min(bytes.size(), from + count); ++k) {
    char h[4];
    std::snprintf(h, sizeof h, "%02X ", bytes[k]);
    s += h;
  }
  return s;
}

// The engine's run on one document. With shared buffers the engine's
// StreamBuffers serve one run after another, as its state must allow;
// otherwise each run has its own, as a fresh process would.
RepairRun RunEngine(const Bytes& doc, repair::StreamBuffers* shared) {
  if (!shared) return RunOrdinaryWay(doc);
  MemoryFile input(doc, "IN.DOC");
  MemoryFile output({}, "OUT.DOC");
  ScriptedQuestions questions(true, 0, false);
  RepairRun run;
  shared->window().set_on_refill([&run] { ++run.dots; });
  shared->output().set_on_write_out([&run](size_t size) { run.loads.push_back(size); });
  repair::ScanState state;
  const Result<repair::DocumentText> text = repair::CopyCheckedPrefix(input, output, *shared, questions);
  if (!text.ok()) ADD_FAILURE() << text.failure().message;
  const size_t prefix_writes = output.write_sizes().size();
  if (text.ok()) {
    EXPECT_TRUE(repair::RepairText(*shared, state, *text).ok());
  }
  shared->window().set_on_refill(nullptr);
  shared->output().set_on_write_out(nullptr);
  run.output = output.bytes();
  run.text_writes.assign(output.write_sizes().begin() + static_cast<std::ptrdiff_t>(prefix_writes),
                         output.write_sizes().end());
  return run;
}

// Compares one document; reports the first difference. Stops reporting
// after a few failures so that one fault does not flood the log.
class Differ {
 public:
  // Runs of many small documents share the engine's buffers; that is much
  // faster, and shows that nothing of one run leaks into the next.
  explicit Differ(bool share_buffers = false) {
    if (share_buffers) shared_ = std::make_unique<repair::StreamBuffers>();
  }

  bool Same(const Bytes& doc, const std::string& what) {
    ++documents_;
    const RepairRun engine = RunEngine(doc, shared_.get());
    const ReferenceRun reference = ReferenceRepair(doc);
    ExpectBatchedWrites(engine.loads, engine.text_writes);
    if (engine.output == reference.output && engine.dots == reference.dots &&
        engine.loads == reference.text_writes) {
      return true;
    }
    if (const char* dump = std::getenv("TOVA_REFERENCE_DUMP")) {
      // For a closer look at a disagreement: the input as a file.
      WriteFile(std::string(dump) + "/disagreement-" + std::to_string(documents_) + ".wp", doc);
    }
    if (++failures_ <= 5) {
      size_t at = 0;
      while (at < engine.output.size() && at < reference.output.size() && engine.output[at] == reference.output[at]) ++at;
      const size_t from = at < 24 ? 0 : at - 24;
      ADD_FAILURE() << what << ": input " << doc.size() << " bytes; engine output " << engine.output.size()
                    << " bytes, " << engine.dots << " dots, " << engine.loads.size() << " loads; reference "
                    << reference.output.size() << " bytes, " << reference.dots << " dots, "
                    << reference.text_writes.size() << " writes; first difference at output offset " << at
                    << "\n  engine:    " << Hex(engine.output, from, 64)
                    << "\n  reference: " << Hex(reference.output, from, 64)
                    << "\n  input:     " << Hex(doc, 0, std::min<size_t>(doc.size(), 48));
    }
    return false;
  }
  int documents() const { return documents_; }

 private:
  std::unique_ptr<repair::StreamBuffers> shared_;
  int documents_ = 0;
  int failures_ = 0;
};

TEST(ReferenceDifferential, EveryTextOfOneAndTwoBytes) {
  Differ differ(true);
  // One byte of text needs a pointer into the header, since the prefix
  // check wants two bytes behind the pointer.
  for (int a = 0; a < 256; ++a) {
    Bytes doc = Header(15);
    doc.push_back(static_cast<uint8_t>(a));
    differ.Same(doc, "text " + Hex(doc, 16, 1));
  }
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const Bytes doc = Document({static_cast<uint8_t>(a), static_cast<uint8_t>(b)});
      differ.Same(doc, "text " + Hex(doc, 16, 2));
    }
  }
}

TEST(ReferenceDifferential, EveryTextOfThreeInterestingBytes) {
  static const uint8_t kBytes[] = {0x00, 0x01, 0x02, 0x03, 0x05, 0x41, 0xBF, 0xC0, 0xC3, 0xC7, 0xC8, 0xCF, 0xD0,
                                   0xD4, 0xD5, 0xD6, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xFD, 0xFE, 0xFF};
  Differ differ(true);
  for (uint8_t a : kBytes) {
    for (uint8_t b : kBytes) {
      for (uint8_t c : kBytes) {
        const Bytes doc = Document({a, b, c});
        differ.Same(doc, "text " + Hex(doc, 16, 3));
      }
    }
  }
}

// Six bytes are enough for the smallest variable-length frame (length
// word 2) and for a lone code followed by another code's lead bytes.
TEST(ReferenceDifferential, EveryTextOfSixFramingBytes) {
  static const uint8_t kBytes[] = {0x00, 0x02, 0x03, 0x05, 0xD0, 0xDB, 0xDD};
  Differ differ(true);
  Bytes text(6);
  for (int n = 0; n < 7 * 7 * 7 * 7 * 7 * 7; ++n) {
    for (int k = 0, v = n; k < 6; ++k, v /= 7) text[static_cast<size_t>(k)] = kBytes[v % 7];
    differ.Same(Document(text), "text " + Hex(text, 0, 6));
  }
}

// Codes of every kind placed at each position around the points where the
// window is refilled (10000) or ends (15000), with the text ending right
// behind them or running on.
TEST(ReferenceDifferential, CodesAroundTheWindowsEdges) {
  Bytes long_text_code = VarCode(0xD5, 0, Bytes(5200, 'w'));
  Bytes long_fe = VarCode(0xFE, 1, Bytes(4990, 0x20));
  Bytes long_db = VarCode(0xDB, 1, Bytes(5010, 0x20));
  Bytes long_dd = VarCode(0xDD, 2, Bytes(4996, 0x20));
  Bytes broken_long = VarCode(0xD4, 0, Bytes(6000, 0x20));
  broken_long.back() = 0;
  const std::vector<Bytes> codes = {
      FixedCode(0xC2, 'f'), VarCode(0xD0, 0, Bytes(8, 'v')), VarCodeOfLength(0xD0, 0, 9), VarCode(0xD6, 1, Bytes(40, 't')),
      {0xDB, 3, 9, 9, 1, 5, 0, 3, 0xDB}, {0xDB, 1}, {0xFF, 0xFF}, {0xC8, 0xC9}, long_text_code, long_fe, long_db,
      long_dd, broken_long, VarCode(0xD4, 0, Bytes(14992, 0x20))};
  Differ differ(true);
  for (int base : {10000, 15000, 20000}) {
    for (int x = base - 16; x <= base + 6; ++x) {
      for (size_t c = 0; c < codes.size(); ++c) {
        for (bool more : {false, true}) {
          Bytes text(static_cast<size_t>(x), 'p');
          text.insert(text.end(), codes[c].begin(), codes[c].end());
          text.insert(text.end(), more ? 20000 : 3, 'e');
          differ.Same(Document(text), "code " + std::to_string(c) + " at offset " + std::to_string(x) +
                                          (more ? ", more text behind" : ", at the end"));
        }
      }
    }
  }
}

// Markers near a write-out of the OutputBuffer: only the buffered bytes
// count, so a marker after a write-out is written even when the file so
// far, read with the buffer, ends with one.
TEST(ReferenceDifferential, MarkersAroundWriteOuts) {
  const std::vector<Bytes> tails = {
      Cat({Text("**FIX"), {0xDD}, Text("**"), {0xC8}, Text("after")}),
      Cat({Text("**FIX**"), {0xC8}, Text("x")}),
      Cat({Text("**FIX*"), {0xFF}, Text("*"), {0xC9, 0x41}}),
      Cat({Text("ab"), {0xC0}, Text("cd"), {0xC3, 0x20, 0xC3}, {0xCA}}),
      Cat({VarCode(0xD5, 0, Cat({Bytes(18, 's'), {0xC9}, Text("in")})), {0xCB}}),
  };
  Differ differ(true);
  for (int x = 24980; x <= 25006; ++x) {
    for (const Bytes& tail : tails) {
      Bytes text(static_cast<size_t>(x), 'q');
      text.insert(text.end(), tail.begin(), tail.end());
      differ.Same(Document(text), "tail after " + std::to_string(x) + " bytes");
      // The same with an invalid byte first, so the buffer holds a marker
      // where the write-out falls.
      text[static_cast<size_t>(x) - 1] = 0xCC;
      differ.Same(Document(text), "tail after a marker at " + std::to_string(x));
    }
  }
}

TEST(ReferenceDifferential, GeneratedDamagedDocuments) {
  const uint32_t seed = Seed();
  std::cout << "[ seed     ] " << seed << " (TOVA_REFERENCE_SEED overrides)\n";
  DamagedTextGenerator gen(seed);
  Differ differ(true);
  for (int k = 0; k < 3000; ++k) {
    const int size_class = gen.Roll(100);
    const size_t size = size_class < 70   ? static_cast<size_t>(2 + gen.Roll(300))
                        : size_class < 92 ? static_cast<size_t>(300 + gen.Roll(20000))
                                          : static_cast<size_t>(25000 + gen.Roll(150000));
    Bytes text = gen.Text(size);
    for (int d = gen.Roll(4) - 1; d > 0; --d) gen.Damage(text);
    differ.Same(gen.DocumentAround(text), "generated document " + std::to_string(k) + " of seed " + std::to_string(seed));
  }
  std::cout << "[ compared ] " << differ.documents() << " documents\n";
}

TEST(ReferenceDifferential, RandomBytes) {
  const uint32_t seed = Seed();
  DamagedTextGenerator gen(seed ^ 0x5EED);
  Differ differ(true);
  static const uint8_t kCodeBytes[] = {0x00, 0x20, 0x41, 0xC0, 0xC1, 0xC3, 0xC6, 0xC8, 0xD0, 0xD3, 0xD5, 0xD6,
                                       0xD7, 0xD9, 0xDA, 0xDB, 0xDD, 0xDE, 0xE0, 0xFE, 0xFF, 0x01, 0x02, 0x03,
                                       0x04, 0x05, 0x06, 0x08, 0x0C};
  for (int k = 0; k < 300; ++k) {
    const size_t size = k % 10 == 0 ? static_cast<size_t>(2 + gen.Roll(60000)) : static_cast<size_t>(2 + gen.Roll(400));
    Bytes text(size);
    const bool codes_only = k % 2 == 1;
    for (uint8_t& b : text) b = codes_only ? kCodeBytes[gen.Roll(sizeof kCodeBytes)] : gen.AnyByte();
    differ.Same(Document(text), "random text " + std::to_string(k) + " of seed " + std::to_string(seed));
  }
  differ.Same(Document(RandomBytes(100000, seed)), "100000 random bytes");
  differ.Same(Document(GeneratedText(200000, seed)), "200000 bytes of sound generated text");
}

// Documents several times the read-ahead: the store is compacted and read
// into again and again while passed text waits to be copied out, and the
// output goes out in many batches.
TEST(ReferenceDifferential, DocumentsOfSeveralMegabytes) {
  const uint32_t seed = Seed();
  DamagedTextGenerator gen(seed ^ 0xB16);
  Differ differ;
  for (int k = 0; k < 4; ++k) {
    Bytes text = GeneratedText(1500000 + static_cast<size_t>(k) * 700000, seed + static_cast<uint32_t>(k));
    for (int d = 0; d < k * 3; ++d) gen.Damage(text);
    differ.Same(Document(text), "document " + std::to_string(k) + " of " + std::to_string(text.size()) + " bytes");
  }
}

TEST(ReferenceDifferential, FuzzSeeds) {
  const std::vector<std::string> seeds = FilesIn(TOVA_FUZZ_SEED_DIR);
  ASSERT_FALSE(seeds.empty()) << "no seeds in " << TOVA_FUZZ_SEED_DIR;
  Differ differ;
  for (const std::string& path : seeds) {
    const Bytes text = ReadFile(path);
    if (text.size() < 2) continue;
    differ.Same(Document(text), path);
  }
}

TEST(ReferenceDifferential, RealDocumentsAndDamagedCopies) {
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus folder";
  Differ differ;
  DamagedTextGenerator gen(Seed() ^ 0xC0FFEE);
  for (const std::string& path : files) {
    const Bytes doc = ReadFile(path);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    differ.Same(doc, name);
    const size_t start = static_cast<size_t>(doc[4] | doc[5] << 8 | doc[6] << 16);
    if (start + 16 >= doc.size()) continue;
    // Variable-length codes by their lead bytes; some are really
    // characters, which is as good a place for damage.
    std::vector<size_t> codes;
    for (size_t at = start; at + 4 < doc.size(); ++at) {
      if (doc[at] >= 0xD0) codes.push_back(at);
    }
    for (int k = 0; k < 12; ++k) {
      Bytes copy = doc;
      const size_t sector = start + static_cast<size_t>(gen.Roll(static_cast<int>(doc.size() - start)));
      std::fill(copy.begin() + static_cast<std::ptrdiff_t>(sector),
                copy.begin() + static_cast<std::ptrdiff_t>(std::min(sector + 512, copy.size())), 0);
      differ.Same(copy, name + " with the sector at " + std::to_string(sector) + " zeroed");
    }
    for (int k = 0; k < 25 && !codes.empty(); ++k) {
      const size_t at = codes[static_cast<size_t>(gen.Roll(static_cast<int>(codes.size())))];
      Bytes broken_length = doc;
      broken_length[at + 2 + static_cast<size_t>(gen.Roll(2))] ^= static_cast<uint8_t>(1 + gen.Roll(255));
      differ.Same(broken_length, name + " with a broken length word at " + std::to_string(at));
      // The trailer, where the length word says it is.
      const size_t end = at + static_cast<size_t>(doc[at + 2] | doc[at + 3] << 8) + 3;
      if (end < doc.size()) {
        Bytes broken_trailer = doc;
        broken_trailer[end - static_cast<size_t>(gen.Roll(4))] ^= static_cast<uint8_t>(1 + gen.Roll(255));
        differ.Same(broken_trailer, name + " with a broken trailer at " + std::to_string(end));
      }
    }
  }
}

}  // namespace
}  // namespace tova::test
