// The top-level dispatch, one row of cases per kind of byte.

#include "repair/scanner.h"

#include <gtest/gtest.h>

#include "repair_harness.h"

namespace tova::test {
namespace {

// 0x00 is left out because its fate depends on where it stands: dropped at the start of a step,
// kept inside a run of text.
Bytes AllTextBytes() {
  Bytes b;
  for (int v = 1; v <= 0xBF; ++v) b.push_back(static_cast<uint8_t>(v));
  return b;
}

Bytes AllFixedCodes() {
  Bytes b;
  // The "t" after each code makes the scan go back to plain text before the next one, so both
  // changes are exercised for all eight codes.
  for (int code = 0xC0; code <= 0xC7; ++code) b = Cat({b, FixedCode(static_cast<uint8_t>(code), 'k'), Text("t")});
  return b;
}

// A footnote-like 0xD5 code: 22 header bytes, then its text.
Bytes D5(const Bytes& text) { return VarCode(0xD5, 0, Cat({Bytes(18, 0x00), text})); }

// A fixed-length code is judged by its last byte, which must repeat the first. When it does not,
// only the lead byte goes and the bytes after it are scanned afresh: 0xC0 "bcd" becomes a marker
// and "bcd". A lone 0x00 disappears without a marker.
TEST(ScanDispatch, TextZeroAndFixedCodes) {
  ExpectRepairs({
      {"characters pass unchanged, no marker", AllTextBytes(), AllTextBytes()},
      {"0x00 where a step starts is dropped, inside a run it stays", {0, 'a', 0, 'b'}, {'a', 0, 'b'}},
      {"0x00 right after a code is dropped", Cat({FixedCode(0xC3, 'x'), {0}, Text("a")}),
       Cat({FixedCode(0xC3, 'x'), Text("a")})},
      {"every fixed-length code passes whole", AllFixedCodes(), AllFixedCodes()},
      {"0xC3 is sound whatever its middle byte", {'a', 0xC3, 0xFF, 0xC3}, {'a', 0xC3, 0xFF, 0xC3}},
      {"a fixed code whose last byte differs loses its lead byte", Cat({Text("a"), {0xC0, 'b', 'c', 'd'}, Text("e")}),
       Cat({Text("a"), Fix(), Text("bcde")})},
      {"a fixed code cut off by the end", {'a', 'b', 0xC1, 'x'}, Cat({Text("ab"), Fix(), Text("x")})},
      {"a run of invalid code bytes is one marker", {'a', 0xC8, 0xCF, 0xC9, 0xCC, 'b'},
       Cat({Text("a"), Fix(), Text("b")})},
      {"invalid bytes at the very end", {'a', 0xCD, 0xCD}, Cat({Text("a"), Fix()})},
  });
}

TEST(ScanDispatch, StrayAndOtherVariableLengthCodes) {
  Bytes dd_broken = VarCode(0xDD, 1, Text("abc"));
  // Only the closing byte is wrong, so the code fails as a whole. Its remaining 10 bytes come out
  // as text, the zero bytes among them, because the run starts at the subgroup byte 0x01.
  dd_broken.back() = 'z';
  ExpectRepairs({
      {"a single 0xFF is dropped unmarked", {'a', 0xFF, 'b'}, Text("ab")},
      {"0xFF at the very end", {'a', 0xFF}, Text("a")},
      {"a run of 0xFF is one marker", {'a', 0xFF, 0xFF, 0xFF, 'b'}, Cat({Text("a"), Fix(), Text("b")})},
      {"a stray 0xDD is dropped unmarked", {'a', 0xDD, 'b'}, Text("ab")},
      {"a stray 0xF0 is dropped, the bytes after classed alone", {'a', 0xF0, 'b', 'c', 'd'}, Text("abcd")},
      {"a sound 0xDD code passes whole", Cat({Text("a"), VarCode(0xDD, 2, Bytes(13, 'q')), Text("b")}),
       Cat({Text("a"), VarCode(0xDD, 2, Bytes(13, 'q')), Text("b")})},
      {"a sound 0xE7 code passes whole", Cat({VarCode(0xE7, 0, Text("xyz")), Text("b")}),
       Cat({VarCode(0xE7, 0, Text("xyz")), Text("b")})},
      {"an 0xDD with a broken trailer loses only its lead byte", dd_broken, Bytes(dd_broken.begin() + 1, dd_broken.end())},
      {"a sound 0xFE code passes whole", Cat({VarCode(0xFE, 3, Text("abc")), Text("d")}),
       Cat({VarCode(0xFE, 3, Text("abc")), Text("d")})},
      {"a damaged run of 0xFE is one marker", {'a', 0xFE, 0xFE, 0xFE, 'b'}, Cat({Text("a"), Fix(), Text("b")})},
  });
}

// A damaged code of this group leaves a marker, where a stray 0xDD or 0xF0 goes unmarked. In the
// row with the damaged 0xD5, 7 bytes are dropped before the next 0xD5 is met, well within the 20,
// and that code is then judged on its own.
TEST(ScanDispatch, VariableLengthCodes) {
  // The length words disagree, 9 in front and 8 in the trailer. Setting the front one to 8 makes
  // the 12 bytes a sound code, so nothing is dropped, but the marker still goes before it.
  const Bytes d0_nine = {0xD0, 0x00, 0x09, 0x00, 'w', 'x', 'y', 'z', 0x08, 0x00, 0x00, 0xD0};
  const Bytes d0_mended = {0xD0, 0x00, 0x08, 0x00, 'w', 'x', 'y', 'z', 0x08, 0x00, 0x00, 0xD0};
  ExpectRepairs({
      {"a sound code passes whole", Cat({VarCodeOfLength(0xD0, 0, 8, 'f'), Text("a")}),
       Cat({VarCodeOfLength(0xD0, 0, 8, 'f'), Text("a")})},
      {"header and trailer agreeing on an unusual length pass", VarCodeOfLength(0xD0, 0, 20, 'f'),
       VarCodeOfLength(0xD0, 0, 20, 'f')},
      {"0xDE passes when sound", VarCodeOfLength(0xDE, 9, 30, 'f'), VarCodeOfLength(0xDE, 9, 30, 'f')},
      {"a length word of 9 mended to 8", Cat({d0_nine, Text("a")}), Cat({Fix(), d0_mended, Text("a")})},
      {"a text-holding code with plain text comes out identical", Cat({Text("a"), D5(Text("note")), Text("b")}),
       Cat({Text("a"), D5(Text("note")), Text("b")})},
      {"a damaged 0xD5 goes on at the next 0xD5 within 20 bytes",
       Cat({{0xD5, 0x01, 'x', 'x', 'a', 'b', 'c'}, D5(Text("n")), Text("t")}),
       Cat({Fix(), D5(Text("n")), Text("t")})},
      {"a variable code cut off by the end", {'a', 'b', 0xD3}, Cat({Text("ab"), Fix()})},
  });
}

// A sound code of subgroup 1 or 2 makes a replacement due. The next damaged subgroup 3 uses it up,
// and a sound subgroup 3 cancels it. So of two damaged codes in a row the first gives marker and
// replacement, the second the marker alone.
TEST(ScanDispatch, DbCodes) {
  const Bytes db3_sound = {0xDB, 0x03, 0x05, 0x00, 0x01, 0x05, 0x00, 0x03, 0xDB};
  const Bytes db3_wrong_word = {0xDB, 0x03, 0x07, 0x00, 0x01, 0x05, 0x00, 0x03, 0xDB};
  // Nothing in these 15 bytes repeats 0xDB, so the search of 9 runs out: the lead byte and 9 more
  // go, up to "u", and "vwxyz" is left.
  const Bytes db3_damaged = Cat({{0xDB, 0x03, 0x00, 0x00}, Text("pqrstuvwxyz")});
  const Bytes replacement = db3_sound;
  ExpectRepairs({
      {"subgroup above 3: dropped unmarked up to 10 bytes on", Cat({{0xDB, 0x07}, Text("abcdefghijkl")}), Text("jkl")},
      {"subgroup above 3: stops on the next 0xDB", Cat({{0xDB, 0x07}, Text("ab"), db3_sound, Text("c")}),
       Cat({db3_sound, Text("c")})},
      {"a sound subgroup 1 code passes", Cat({VarCode(0xDB, 1, Text("ab")), Text("x")}),
       Cat({VarCode(0xDB, 1, Text("ab")), Text("x")})},
      {"subgroup 3 with a wrong length word passes with 5", db3_wrong_word, db3_sound},
      {"a damaged subgroup 3 after a subgroup 1 is replaced once",
       Cat({VarCode(0xDB, 1, Text("ab")), Text("x"), db3_damaged, db3_damaged}),
       Cat({VarCode(0xDB, 1, Text("ab")), Text("x"), Fix(), replacement, Text("vwxyz"), Fix(), Text("vwxyz")})},
      {"a damaged subgroup 3 with nothing due gets only the marker", Cat({Text("x"), db3_damaged}),
       Cat({Text("x"), Fix(), Text("vwxyz")})},
      {"a sound subgroup 3 clears the replacement",
       Cat({VarCode(0xDB, 2, Text("ab")), db3_sound, db3_damaged}),
       Cat({VarCode(0xDB, 2, Text("ab")), db3_sound, Fix(), Text("vwxyz")})},
      {"a damaged subgroup 0 searches 40 bytes for the next 0xDB",
       Cat({{0xDB, 0x00, 0x50, 0x00}, Bytes(50, 'a')}), Cat({Fix(), Bytes(13, 'a')})},
      {"0xDB as the last byte of the text", {'a', 'b', 0xDB}, Cat({Text("ab"), Fix()})},
      {"0xDB and its subgroup as the last two bytes", {'a', 0xDB, 0x03}, Cat({Text("a"), Fix(), {0x03}})},
  });
}

// After a damaged code the scan goes on at the next byte equal to its code
// byte within a bound that depends on the subgroup; here no such byte comes,
// so the bound shows in how many filler bytes are dropped.
TEST(LengthRepair, SearchBoundsAfterADroppedCode) {
  struct BoundCase {
    const char* name;
    uint8_t code;
    uint8_t subgroup;
    int bound;
  };
  // With a known expected length the bound is that length plus 4, the size of the whole code. It
  // is 20 where the length varies and 10 where the subgroup is invalid.
  const BoundCase cases[] = {
      {"subgroup above the limit", 0xD0, 12, 10},
      {"invalid subgroup within the limit", 0xD0, 9, 10},
      {"0xDC subgroup 3 is invalid", 0xDC, 3, 10},
      {"length varies", 0xD5, 0, 20},
      {"length varies (0xD2 subgroup 11)", 0xD2, 11, 20},
      {"0xDE: every subgroup varies", 0xDE, 77, 20},
      {"a known length that does not mend it", 0xD0, 0, 8 + 4},
      {"0xD3 subgroup 18 fails even with 64", 0xD3, 18, 64 + 4},
      {"the largest expected length", 0xD2, 0, 212 + 4},
  };
  // Longer than the largest bound, 212 + 4 = 216, so filler remains in each case and the count
  // shows the bound.
  constexpr int kFiller = 400;
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes text = Cat({{c.code, c.subgroup}, Bytes(kFiller, 'a')});
    // The text has 402 bytes, of which 1 + bound are dropped. A bound of 10 leaves 391 filler
    // bytes, one of 216 leaves 185. Bytes 2 and 3, where a length word may be written over the
    // filler, are always among those dropped.
    const RepairRun run = RepairTextOf(text);
    // The code byte, then `bound` bytes from the subgroup byte on, are dropped.
    EXPECT_EQ(Printable(run.text), Printable(Cat({Fix(), Bytes(static_cast<size_t>(kFiller + 1 - c.bound), 'a')})));
  }
}

TEST(LengthRepair, SearchStopsOnTheNextEqualByteWithinTheBound) {
  // 0xD0 subgroup 12 (bound 10); a sound 0xD0 code 6 bytes on.
  const Bytes sound = VarCodeOfLength(0xD0, 0, 8, 'f');
  const RepairRun run = RepairTextOf(Cat({{0xD0, 12}, Text("abcde"), sound, Text("z")}));
  // Counted from the subgroup byte the next 0xD0 is 6 bytes on, inside the bound of 10. It is kept
  // and scanned as a new code, so it comes out whole.
  EXPECT_EQ(Printable(run.text), Printable(Cat({Fix(), sound, Text("z")})));
}

TEST(LengthRepair, FailedMendDropsTheBoundWithTheOverwrittenWord) {
  // 0xD0 subgroup 0 that does not fit: its length word is overwritten with
  // 8, the re-test fails, and the search (bound 12) finds no 0xD0, so the
  // 12 bytes from the subgroup byte on are dropped, the word among them.
  const Bytes text = Cat({{0xD0, 0x00, 0x30, 0x00}, Bytes(20, 'q')});
  const RepairRun run = RepairTextOf(text);
  // Of 24 bytes the lead byte and 12 more go, which leaves 11. Had the overwritten word survived,
  // it would show as <08><00> before them.
  EXPECT_EQ(Printable(run.text), Printable(Cat({Fix(), Bytes(24 - 13, 'q')})));
}

TEST(ScanDispatch, MarkersInARowCollapse) {
  // The 0xFF run and the broken 0xC0 both come while the output still ends in the marker for 0xC8,
  // so neither adds another. The "x" kept from the broken code ends the row, and 0xCA gets a
  // marker of its own.
  const RepairRun run = RepairTextOf({'a', 0xC8, 0xFF, 0xFF, 0xC0, 'x', 0xCA, 'b'});
  EXPECT_EQ(Printable(run.text), Printable(Cat({Text("a"), Fix(), Text("x"), Fix(), Text("b")})));
}

TEST(ScanDispatch, TextEndingInTheMarkerSuppressesOne) {
  // The marker here is the document's own text, yet it counts like one written by the repair: the
  // invalid byte is removed and no second marker follows.
  const RepairRun run = RepairTextOf(Cat({Text("a**FIX**"), {0xC8}, Text("b")}));
  EXPECT_EQ(Printable(run.text), Printable(Text("a**FIX**b")));
}

}  // namespace
}  // namespace tova::test
