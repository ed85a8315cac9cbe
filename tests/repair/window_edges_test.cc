// Where the window is refilled and where the OutputBuffer is written out:
// codes across positions 10000 and 15000, and write-outs at 25000 bytes.

#include <gtest/gtest.h>

#include "repair_harness.h"
#include "support/doc_generator.h"

namespace tova::test {
namespace {

struct EdgeCase {
  const char* name;
  Bytes text;
  Bytes expected;
  int dots;
  std::vector<size_t> loads;  // the OutputBuffer's write-outs; empty: not checked
};

TEST(WindowEdges, RefillsAndWriteOuts) {
  const Bytes long_code = VarCodeOfLength(0xD0, 0, 6000, 'f');
  const Bytes too_long = {0xD0, 0x00, 0xFF, 0x3F};  // length word 16383: can never fit
  const std::vector<EdgeCase> cases = {
      {"a fixed code across position 10000 passes, then the window is refilled",
       Cat({Bytes(9998, 'a'), FixedCode(0xC1, 'k'), Bytes(9993, 'a')}),
       Cat({Bytes(9998, 'a'), FixedCode(0xC1, 'k'), Bytes(9993, 'a')}), 1, {}},
      {"a long code across position 15000 is brought in whole by one refill",
       Cat({Bytes(9990, 'a'), long_code, Bytes(100, 'b')}), Cat({Bytes(9990, 'a'), long_code, Bytes(100, 'b')}), 1,
       {}},
      {"a code that can never fit costs one refill, then is judged damaged",
       Cat({Bytes(9990, 'a'), too_long, Bytes(10000, 'a')}), Cat({Bytes(9990, 'a'), Fix(), Bytes(9991, 'a')}), 1, {}},
      {"a text run across position 15000", Bytes(40000, 'a'), Bytes(40000, 'a'), 2, {15000, 25000}},
      {"a piece that fills the buffer exactly is written with the next one",
       Cat({Bytes(12000, 'a'), FixedCode(0xC3, 'x'), Bytes(12997, 'b'), FixedCode(0xC3, 'y'), Bytes(10, 'c')}),
       Cat({Bytes(12000, 'a'), FixedCode(0xC3, 'x'), Bytes(12997, 'b'), FixedCode(0xC3, 'y'), Bytes(10, 'c')}), 1,
       {25000, 13}},
      {"a marker that does not fit starts the fresh buffer; the next is suppressed",
       Cat({Bytes(24995, 'a'), {0xC8, 0xFF, 0xFF}, Text("b")}), Cat({Bytes(24995, 'a'), Fix(), Text("b")}), 1,
       {24995, 8}},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RepairRun run = RepairTextOf(c.text);
    EXPECT_EQ(run.text.size(), c.expected.size());
    EXPECT_TRUE(run.text == c.expected);
    EXPECT_EQ(run.dots, c.dots);
    if (!c.loads.empty()) {
      EXPECT_EQ(run.loads, c.loads);
    }
  }
}

TEST(WindowEdges, FifteenThousandOneByteCodeIsDamagedEvenWhenSound) {
  // Total 15001 bytes, frame intact: it cannot fit the window. The length
  // word is mended to 8 (subgroup 0), the re-test fails on the zero
  // contents, the 12 bytes after the code byte go, then the zeros are
  // dropped one by one and the trailer's own bytes remain.
  const Bytes code = VarCodeOfLength(0xD0, 0, 14997, 0x00);
  const RepairRun run = RepairTextOf(code);
  EXPECT_EQ(Printable(run.text), Printable(Cat({Fix(), {0x95, 0x3A, 0x00}, Fix()})));
  EXPECT_EQ(run.dots, 2);
}

// Sound text and codes at every kind of position relative to the refill
// points and the write-outs: nothing may change.
TEST(WindowEdges, GeneratedDocumentsPassUnchanged) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    const Bytes text = GeneratedText(400000, seed);
    const RepairRun run = RepairTextOf(text);
    EXPECT_TRUE(run.text == text) << seed;
    EXPECT_GE(run.dots, 30) << seed;
  }
}

}  // namespace
}  // namespace tova::test
