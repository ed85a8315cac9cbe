// Sound parts of a document must come out as they went in: the cases where
// a literal reading of the scan rules would damage them.

#include <gtest/gtest.h>

#include "repair_harness.h"

namespace tova::test {
namespace {

// Sound top-level 0xDD and 0xDF-0xFD codes pass whole instead of losing
// their lead byte, and are brought into the window whole like 0xD0 is.
TEST(SoundCodesPass, OtherVariableLengthCodesAtTheTopLevel) {
  const Bytes dd = VarCode(0xDD, 2, Cat({Bytes(13, 'q')}));
  const Bytes long_dd = VarCodeOfLength(0xDD, 1, 6000, 'q');
  const Bytes long_f3 = VarCodeOfLength(0xF3, 0, 6000, 'q');
  ExpectRepairs({
      {"0xDD subgroup 2, length word 17", Cat({Text("a"), dd, Text("b")}), Cat({Text("a"), dd, Text("b")}), 0},
      {"every code 0xDF-0xFD", Cat({VarCode(0xDF, 0, Text("x")), VarCode(0xEE, 1, Text("y")), VarCode(0xFD, 2, Text("z"))}),
       Cat({VarCode(0xDF, 0, Text("x")), VarCode(0xEE, 1, Text("y")), VarCode(0xFD, 2, Text("z"))}), 0},
      {"a long 0xDD across the window's end", Cat({Bytes(9990, 'a'), long_dd, Text("b")}),
       Cat({Bytes(9990, 'a'), long_dd, Text("b")}), 1},
      {"a long 0xF3 across the window's end", Cat({Bytes(9990, 'a'), long_f3, Text("b")}),
       Cat({Bytes(9990, 'a'), long_f3, Text("b")}), 1},
  });
}

// Long 0xDB (subgroups 0-2) and 0xFE codes that cross the window's end
// are brought in whole before their frame is tested.
TEST(SoundCodesPass, LongDbAndFeCodesAcrossTheWindowsEnd) {
  const Bytes long_db = VarCodeOfLength(0xDB, 1, 6000, 'q');
  const Bytes long_fe = VarCodeOfLength(0xFE, 0, 6000, 'q');
  const Bytes db3_damaged = Cat({{0xDB, 0x03, 0x00, 0x00}, Text("pqrstuvwxyz")});
  const Bytes replacement = {0xDB, 0x03, 0x05, 0x00, 0x01, 0x05, 0x00, 0x03, 0xDB};
  ExpectRepairs({
      {"0xDB subgroup 1", Cat({Bytes(9990, 'a'), long_db, Text("b")}), Cat({Bytes(9990, 'a'), long_db, Text("b")}), 1},
      {"0xDB subgroup 1 still makes the replacement due", Cat({Bytes(9990, 'a'), long_db, db3_damaged}),
       Cat({Bytes(9990, 'a'), long_db, Fix(), replacement, Text("vwxyz")}), 1},
      {"0xFE", Cat({Bytes(9990, 'a'), long_fe, Text("b")}), Cat({Bytes(9990, 'a'), long_fe, Text("b")}), 1},
  });
}

// 0xDA of subgroup 0-4: the word at offsets 119-120 counts the rebuilt bytes
// of the first part of its text.
Bytes Da(uint8_t subgroup, uint16_t counted, const Bytes& text) {
  Bytes header(117, 0x00);
  header[115] = static_cast<uint8_t>(counted & 0xFF);
  header[116] = static_cast<uint8_t>(counted >> 8);
  return VarCode(0xDA, subgroup, Cat({header, text}));
}

TEST(CountedText, CountsTheRebuiltBytesOfTheCountedText) {
  const Bytes with_fixed = Cat({Text("a"), FixedCode(0xC3, 'x'), Text("b")});
  ExpectRepairs({
      {"a sound counted text stays as it is", Da(0, 5, Text("abcdefg")), Da(0, 5, Text("abcdefg")), 0},
      {"a run that starts in the counted text stops at its end", Da(0, 5, {'a', 'b', 0xC9, 'c', 'd', 'e', 'f', 'g'}),
       Da(0, 11, Text("ab**FIX**cdefg")), 0},
      {"a counted text reaching the text's end counts its repair", Da(1, 5, {'a', 'b', 0xC9, 'c', 'd'}),
       Da(1, 11, Text("ab**FIX**cd")), 0},
      {"a count larger than the text becomes the text's length", Da(2, 100, Text("abc")), Da(2, 3, Text("abc")), 0},
      {"a count of 0 stays 0", Da(3, 0, {'a', 0xC9, 'b'}), Da(3, 0, Text("a**FIX**b")), 0},
      {"a code across the counted text's end counts whole", Da(4, 2, with_fixed), Da(4, 4, with_fixed), 0},
      {"subgroup 5 holds no text: nothing is rewritten", Da(5, 100, Text("abc")), Da(5, 100, Text("abc")), 0},
  });
}

// A document pointer below 16: the text starts right after the header, the
// scan counts its input from there and the output points there.
TEST(PointerBelow16, TextStartsAfterTheHeader) {
  for (int32_t pointer : {0, 4, 15}) {
    SCOPED_TRACE(pointer);
    const Bytes text(15000, 'a');
    const RepairRun run = RunOrdinaryWay(Cat({Header(pointer), text}));
    EXPECT_EQ(run.output, Cat({Header(16), text}));
    EXPECT_EQ(run.dots, 0);  // all of the text was read at once
  }
}

}  // namespace
}  // namespace tova::test
