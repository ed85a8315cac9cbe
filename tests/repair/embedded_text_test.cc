// Codes that carry text are rebuilt with their text repaired.

#include "repair/embedded_text.h"

#include <gtest/gtest.h>

#include "repair/ordinary_way.h"
#include "repair_harness.h"
#include "util/fatal.h"

namespace tova::test {
namespace {

// Text-holding codes with their fixed headers (zero-filled) before the text.
Bytes D5(const Bytes& text) { return VarCode(0xD5, 0, Cat({Bytes(18, 0x00), text})); }
Bytes D7s3(const Bytes& text) { return VarCode(0xD7, 3, text); }
Bytes D7s4(const Bytes& text) { return VarCode(0xD7, 4, Cat({{0x11}, text})); }
Bytes D9s2(const Bytes& text) { return VarCode(0xD9, 2, Cat({Bytes(3, 0x22), text})); }
Bytes D6s1(const Bytes& text) { return VarCode(0xD6, 1, Cat({Bytes(7, 0x33), text})); }
// 0xD6 of another subgroup: its header runs to 2 * ((b7 + 1) mod 256) + 17.
Bytes D6s0(uint8_t b7, const Bytes& text) {
  Bytes header(static_cast<size_t>(2 * ((b7 + 1) % 256) + 17 - 4), 0x44);
  header[3] = b7;
  return VarCode(0xD6, 0, Cat({header, text}));
}

const Bytes kD0Nine = {0xD0, 0x00, 0x09, 0x00, 'w', 'x', 'y', 'z', 0x08, 0x00, 0x00, 0xD0};
const Bytes kD0Mended = {0xD0, 0x00, 0x08, 0x00, 'w', 'x', 'y', 'z', 0x08, 0x00, 0x00, 0xD0};
const Bytes kDb3Damaged = Cat({{0xDB, 0x03, 0x00, 0x00}, Text("pqrstuvwxyz")});
const Bytes kReplacement = {0xDB, 0x03, 0x05, 0x00, 0x01, 0x05, 0x00, 0x03, 0xDB};

Bytes Marked(std::string_view before, std::string_view after) {
  return Cat({Text(before), Fix(), Text(after)});
}

TEST(EmbeddedText, WhereEachCodeKindsTextBegins) {
  const Bytes bad = {'a', 0xC9, 'b'};
  const Bytes mended = Marked("a", "b");
  ExpectRepairs({
      {"0xD5 after 22 header bytes", D5(bad), D5(mended)},
      {"0xD7 subgroup 3 after 4", D7s3(bad), D7s3(mended)},
      {"0xD7 subgroup 4 after 5", D7s4(bad), D7s4(mended)},
      {"0xD9 subgroup 2 after 7", D9s2(bad), D9s2(mended)},
      {"0xD6 subgroup 1 after 11", D6s1(bad), D6s1(mended)},
      {"0xD6 subgroup 0, b7 = 1: after 21", D6s0(1, bad), D6s0(1, mended)},
      {"0xD6 subgroup 0, b7 = 255: after 17", D6s0(255, bad), D6s0(255, mended)},
      {"0xD7 subgroup 2 holds no text", VarCode(0xD7, 2, bad), VarCode(0xD7, 2, bad)},
      {"0xD9 subgroup 1 holds no text", VarCode(0xD9, 1, Cat({Bytes(3, 0), bad})), VarCode(0xD9, 1, Cat({Bytes(3, 0), bad}))},
      {"0xDA subgroup 5 holds no text", VarCode(0xDA, 5, Cat({Bytes(117, 0), bad})),
       VarCode(0xDA, 5, Cat({Bytes(117, 0), bad}))},
  });
}

TEST(EmbeddedText, ItemsInsideTheText) {
  Bytes broken_inner = D7s3(Text("q"));
  broken_inner.back() = 'z';
  ExpectRepairs({
      {"plain text comes out identical", D5(Text("a note")), D5(Text("a note"))},
      {"0x00 is text inside", D5({0, 'a', 0}), D5({0, 'a', 0})},
      {"an invalid byte grows the code by the marker's 6 more bytes", D7s3({'a', 0xC9, 'b'}),
       D7s3(Marked("a", "b"))},
      {"a damaged fixed code keeps its lead byte after the marker", D7s3({'a', 0xC0, 'b', 'c', 'd'}),
       D7s3(Cat({Text("a"), Fix(), {0xC0}, Text("bcd")}))},
      {"a sound fixed code passes", D5(Cat({Text("a"), FixedCode(0xC1, 'm')})), D5(Cat({Text("a"), FixedCode(0xC1, 'm')}))},
      {"a run of invalid bytes is one marker", D5({'a', 0xC8, 0xCF, 0xC9, 'b'}), D5(Marked("a", "b"))},
      {"a stray 0xDD stays, unmarked", D5({'a', 0xDD, 'b'}), D5({'a', 0xDD, 'b'})},
      {"single 0xFF bytes stay", D5({'a', 0xFF, 0xFF, 'b'}), D5({'a', 0xFF, 0xFF, 'b'})},
      {"a sound 0xFF code passes", D5(VarCode(0xFF, 0, Text("zz"))), D5(VarCode(0xFF, 0, Text("zz")))},
      {"a damaged text-holding code keeps its lead byte, unmarked", D5(broken_inner), D5(broken_inner)},
      {"a code with a wrong length word mended to 8", D5(Cat({kD0Nine, Text("t")})),
       D5(Cat({Fix(), kD0Mended, Text("t")}))},
      {"a damaged code dropped with bound 10", D5(Cat({{0xD0, 12}, Text("abcdefghijkl")})), D5(Cat({Fix(), Text("jkl")}))},
      {"0xDB subgroup 7 dropped with 10 bytes, unmarked", D5(Cat({{0xDB, 0x07}, Text("abcdefghijkl")})), D5(Text("jkl"))},
      {"a damaged 0xDB subgroup 3, nothing due", D5(kDb3Damaged), D5(Cat({Fix(), Text("vwxyz")}))},
      {"an 0xDB subgroup 0 with a broken frame searches 40",
       D5(Cat({{0xDB, 0x00, 0x40, 0x00}, Bytes(50, 'a')})), D5(Cat({Fix(), Bytes(13, 'a')}))},
  });
}

TEST(EmbeddedText, ReplacementDueIsSharedWithTheTopLevel) {
  ExpectRepairs({
      {"a subgroup 1 at the top level, a damaged subgroup 3 inside",
       Cat({VarCode(0xDB, 1, Text("ab")), D5(kDb3Damaged)}),
       Cat({VarCode(0xDB, 1, Text("ab")), D5(Cat({Fix(), kReplacement, Text("vwxyz")}))})},
      {"a subgroup 2 inside, a damaged subgroup 3 at the top level",
       Cat({D5(VarCode(0xDB, 2, Text("x"))), kDb3Damaged}),
       Cat({D5(VarCode(0xDB, 2, Text("x"))), Fix(), kReplacement, Text("vwxyz")})},
  });
}

TEST(EmbeddedText, NestedCodesAreRebuiltFirst) {
  const Bytes inner = D7s3({'a', 0xC9, 'b'});
  const Bytes inner_rebuilt = D7s3(Marked("a", "b"));
  ExpectRepairs({
      {"the outer length word counts the inner code's new size", D5(Cat({Text("x"), inner, Text("y")})),
       D5(Cat({Text("x"), inner_rebuilt, Text("y")}))},
      {"three levels", D5(D7s4(Cat({inner, Text("z")}))), D5(D7s4(Cat({inner_rebuilt, Text("z")})))},
      {"markers at each level are the level's own",
       D5(Cat({{'p', 0xC8}, D7s3({0xC8, 'q'}), {0xC8}})),
       D5(Cat({Marked("p", ""), D7s3(Marked("", "q")), Fix()}))},
  });
}

TEST(EmbeddedText, LengthWordSmallerThanTheHeaderPassesAsFound) {
  // Length word 10 while the 0xD5 header needs 22 bytes: nothing to walk.
  const Bytes short_d5 = VarCode(0xD5, 0, {'a', 0xC9, 'b', 'c', 'd', 'e'});
  // An 0xD6 whose b7 would reach past the code is never read.
  const Bytes short_d6 = VarCode(0xD6, 0, {'a', 'b', 'c', 0xC9, 'e'});
  // 0xDA: the counted-text word itself lies beyond the text.
  const Bytes short_da = VarCode(0xDA, 0, Bytes(100, 0xC9));
  // A frame with length word 2 overlaps its own header.
  const Bytes tiny_d5 = {0xD5, 0x02, 0x02, 0x00, 0x02, 0xD5};
  ExpectRepairs({
      {"0xD5", Cat({short_d5, Text("t")}), Cat({short_d5, Text("t")})},
      {"0xD6", Cat({short_d6, Text("t")}), Cat({short_d6, Text("t")})},
      {"0xDA", Cat({short_da, Text("t")}), Cat({short_da, Text("t")})},
      {"overlapping frame", Cat({tiny_d5, Text("t")}), Cat({tiny_d5, Text("t")})},
  });
}

// Each damaged fixed code inside text becomes marker + lead byte: 8 bytes
// for 1. 0xC3 0xC4 0xC5 repeated never has a sound one.
Bytes DamagedFixedCodes(size_t count) {
  Bytes b;
  for (size_t k = 0; k < count; ++k) b.push_back(static_cast<uint8_t>(0xC3 + k % 3));
  return b;
}
Bytes MarkedEach(const Bytes& bytes) {
  Bytes b;
  for (uint8_t x : bytes) b = Cat({b, Fix(), {x}});
  return b;
}

TEST(EmbeddedText, RebuiltCodeMayOutgrowFourTimesItsSize) {
  const Bytes bad = DamagedFixedCodes(600);
  const RepairRun run = RepairTextOf(D7s3(bad));
  EXPECT_EQ(run.text, D7s3(MarkedEach(bad)));
  EXPECT_GT(run.text.size(), 4 * (bad.size() + 8));
}

TEST(EmbeddedText, RebuiltCodeLargerThanTheOutputBuffer) {
  const Bytes bad = DamagedFixedCodes(4002);
  const Bytes rebuilt = D7s3(MarkedEach(bad));
  ASSERT_GT(rebuilt.size(), 25000u);
  const RepairRun run = RepairTextOf(Cat({Text("abc"), D7s3(bad), Text("z")}));
  EXPECT_EQ(run.text, Cat({Text("abc"), rebuilt, Text("z")}));
  // The buffered bytes first, the piece's head on its own, its last
  // 25000 bytes through the buffer, which the next byte then writes out.
  EXPECT_EQ(run.loads, (std::vector<size_t>{3, rebuilt.size() - 25000, 25000, 1}));
}

TEST(EmbeddedText, CodeTooLargeToRebuildPassesAsFound) {
  // 8 x 14000 bytes would not fit a 16-bit length word. The damaged 0xDB
  // at the start has its length word forced to 5 in the window during the
  // walk; the code still comes out as it was read.
  const Bytes code = D7s3(Cat({{0xDB, 0x03, 0x07, 0x00}, DamagedFixedCodes(14000)}));
  ASSERT_LE(code.size(), 15000u);
  const RepairRun run = RepairTextOf(Cat({code, Text("z")}));
  EXPECT_EQ(run.text, Cat({code, Text("z")}));
}

TEST(EmbeddedText, NestedCodeTooLargeToRebuildStandsAsFoundInItsRebuiltContainer) {
  // The inner code would grow past a 16-bit length word; the outer one,
  // with the inner one as it was read, fits and is still repaired.
  const Bytes inner = D7s3(Cat({{0xDB, 0x03, 0x07, 0x00}, DamagedFixedCodes(8200)}));
  const RepairRun run = RepairTextOf(D5(Cat({{'a', 0xC9}, inner, Text("b")})));
  EXPECT_EQ(run.text, D5(Cat({Marked("a", ""), inner, Text("b")})));
}

TEST(EmbeddedText, CodeTooLargeToRebuildIsStillWalkedToItsEnd) {
  // The 0xDB subgroup 0 near the end of the text sets the replacement due
  // although the code as a whole is given up; the damaged subgroup 3 that
  // follows at the top level is then replaced.
  const Bytes code = D7s3(Cat({DamagedFixedCodes(9000), VarCode(0xDB, 0, Text("k"))}));
  ASSERT_LE(code.size(), 15000u);
  const RepairRun run = RepairTextOf(Cat({code, kDb3Damaged}));
  EXPECT_EQ(run.text, Cat({code, Fix(), kReplacement, Text("vwxyz")}));
}

// Runs the Ordinary Way with a ceiling on the rebuild's memory; returns the
// failure's message ("" if none) and what the output file holds.
std::string RunWithMemoryLimit(const Bytes& text, size_t limit, Bytes* output_held) {
  MemoryFile input(Document(text));
  MemoryFile output;
  ScriptedQuestions questions;
  repair::StreamBuffers buffers;
  repair::ScanState state;
  state.rebuild_memory_limit = limit;
  std::string message;
  const Result<repair::DocumentText> start = repair::CopyCheckedPrefix(input, output, buffers, questions);
  EXPECT_TRUE(start.ok());
  const Status repaired = repair::RepairText(buffers, state, *start);
  if (!repaired.ok()) {
    EXPECT_EQ(repaired.failure().kind, FailureKind::kOutOfMemory);
    message = repaired.failure().message;
  }
  *output_held = output.bytes();
  return message;
}

TEST(EmbeddedText, NoMemoryForARebuild) {
  const Bytes inner = D7s3(Text("abc"));    // 11 bytes
  const Bytes outer = D5(inner);             // 4 + 18 + 11 + 4 = 37 bytes
  const Bytes text = Cat({Text("before"), outer});
  ASSERT_EQ(outer.size(), 37u);
  Bytes held;
  EXPECT_EQ(RunWithMemoryLimit(text, 4 * 37 - 1, &held), "Insufficient Memory");
  EXPECT_EQ(held, Header(16));  // the buffered text is not written
  EXPECT_EQ(RunWithMemoryLimit(text, 4 * 37 + 4 * 11 - 1, &held), "Insufficient memory");
  EXPECT_EQ(RunWithMemoryLimit(text, 4 * 37 + 4 * 11, &held), "");
  EXPECT_EQ(held, Cat({Header(16), text}));
}

}  // namespace
}  // namespace tova::test
