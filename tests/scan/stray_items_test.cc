// Stray items in a document's text (zero bytes, the codes of a table whose
// definition is lost): where a strict reader stops at a zero, and how a
// repair is finished by taking them out.

#include "scan/analysis/stray_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "repair/stream_buffers.h"
#include "scan/analysis/copy_scan.h"
#include "scan/analysis/repair_plan.h"
#include "support/wp5_builder.h"

namespace tova::scan {
namespace {

using test::Bytes;
using test::Cat;
using test::Text;

const Bytes kZeros(20, 0x00);

TEST(StrayItems, EachRunInTheTextBecomesOneMarkerAndCodesKeepTheirOwn) {
  const Bytes box = test::VarCode(0xD4, 0, Bytes(12, 0x00));  // zeros of a code's contents
  const Bytes flag = test::FixedCode(0xC1, 0x00);
  const Bytes definition = test::VarCode(0xD2, 11, Bytes(40, 0x01));
  const Bytes row = test::VarCode(0xDC, 1, Bytes(8, 0x02));
  const Bytes cell = test::VarCode(0xDC, 0, Bytes(8, 0x03));
  const Bytes table_off = test::VarCode(0xDC, 2, Bytes(8, 0x04));
  const Bytes off_at_page_end = test::VarCode(0xDD, 2, Bytes(8, 0x04));
  const Bytes other = test::VarCode(0xDC, 3, Bytes(8, 0x05));
  struct Case {
    const char* name;
    Bytes text;
    Bytes finished;
  } table[] = {
      {"a run between words", Cat({Text("Dear Sir, "), kZeros, Text("yours.")}),
       Cat({Text("Dear Sir, **FIX**yours.")})},
      {"one zero, and one at the end", Cat({Text("a"), {0x00}, Text("b"), {0x00}}), Text("a**FIX**b**FIX**")},
      {"after a marker the repair wrote", Cat({Text("a**FIX**"), kZeros, Text("b")}), Text("a**FIX**b")},
      {"beside codes with zeros inside", Cat({box, kZeros, flag, Text("end")}),
       Cat({box, Text("**FIX**"), flag, Text("end")})},
      {"a table's cells with its definition lost", Cat({Text("a "), row, cell, Text("b"), cell, table_off, other}),
       Cat({Text("a **FIX**b**FIX**"), other})},
      {"cells of a table stay, those after its end go",
       Cat({definition, row, cell, Text("x"), cell, off_at_page_end, Text("y"), cell, Text("z")}),
       Cat({definition, row, cell, Text("x"), cell, off_at_page_end, Text("y**FIX**z")})},
      {"a zero and a cell in a row", Cat({Text("p"), kZeros, cell, Text("q")}), Text("p**FIX**q")},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    const std::optional<std::vector<uint8_t>> out = StraysTakenOut(test::IndexedDocument(c.text));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, test::IndexedDocument(c.finished));
  }
}

TEST(StrayItems, NothingIsMadeWhereTheTextHoldsNone) {
  // The prefix holds zeros of its own; the codes hold theirs; a table's
  // codes stand in the table.
  const Bytes doc = test::IndexedDocument(Cat({Text("Plain words. "), test::VarCode(0xD4, 0, Bytes(8, 0x00)),
                                               test::VarCode(0xD2, 11, Bytes(40, 0x01)),
                                               test::VarCode(0xDC, 0, Bytes(8, 0x00)),
                                               test::VarCode(0xDC, 2, Bytes(8, 0x00))}));
  EXPECT_FALSE(StraysTakenOut(doc).has_value());
  Bytes pointing_nowhere = doc;
  test::SetWord(pointing_nowhere, 4, 0xFFFF);
  test::SetWord(pointing_nowhere, 6, 0x7FFF);
  EXPECT_FALSE(StraysTakenOut(pointing_nowhere).has_value());
  EXPECT_FALSE(StraysTakenOut(Bytes(10, 0x00)).has_value());
}

// The Ordinary Way keeps the lead byte of a broken fixed-length code inside
// a code that holds text, behind its marker: its copy scans damaged there
// again. Finished, the byte is a blank, every length word as it was.
TEST(StrayItems, ALeadByteKeptInsideACodeBecomesABlank) {
  const Bytes note = test::VarCode(0xD7, 3, Cat({Text("a note "), {0xC2, 'q', 'r'}, Text(" goes on")}));
  const Bytes doc = test::IndexedDocument(Cat({Text("Dear Sir, "), note, Text(" yours.")}));
  repair::StreamBuffers buffers;
  Result<std::vector<uint8_t>> made = MakeRepair(RepairPlan{}, doc, buffers);
  ASSERT_TRUE(made.ok());
  ASSERT_FALSE(ScanCopy(*made, buffers).sound) << "the repair as the Ordinary Way makes it";
  const std::optional<std::vector<uint8_t>> finished = StraysFinished(*made, buffers);
  ASSERT_TRUE(finished.has_value());
  EXPECT_TRUE(ScanCopy(*finished, buffers).sound);
  EXPECT_EQ(finished->size(), made->size());
  EXPECT_EQ(std::count(finished->begin(), finished->end(), 0xC2), 0);
}

TEST(StrayItems, AStrictReaderStopsAtAZeroAndReadsOnOnceItIsOut) {
  const Bytes doc = test::IndexedDocument(Cat({Text("one two "), kZeros, Text(" three four five")}));
  repair::StreamBuffers buffers;
  EXPECT_EQ(ScanCopy(doc, buffers).strict_words, 2);
  const std::optional<std::vector<uint8_t>> out = StraysTakenOut(doc);
  ASSERT_TRUE(out.has_value());
  const CopyVerdict finished = ScanCopy(*out, buffers);
  EXPECT_TRUE(finished.sound);
  EXPECT_EQ(finished.strict_words, 5);
}

}  // namespace
}  // namespace tova::scan
