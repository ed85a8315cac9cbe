// Zero bytes in a document's text: where WordPerfect, and so a strict
// reader, stops, and how a repair is finished by taking them out.

#include "scan/analysis/zero_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "repair/stream_buffers.h"
#include "scan/analysis/copy_scan.h"
#include "support/wp5_builder.h"

namespace tova::scan {
namespace {

using test::Bytes;
using test::Cat;
using test::Text;

// Twenty in a row, so that a marker written for each zero would show as twenty where the tests
// expect one.
const Bytes kZeros(20, 0x00);

TEST(ZeroBytes, EachRunInTheTextBecomesOneMarkerAndCodesKeepTheirOwn) {
  const Bytes box = test::VarCode(0xD4, 0, Bytes(12, 0x00));  // zeros of a code's contents
  const Bytes flag = test::FixedCode(0xC1, 0x00);
  struct Case {
    const char* name;
    Bytes text;
    // The text expected once the zeros are out. Zeros that follow a marker already in the text add
    // no second one.
    Bytes finished;
  } table[] = {
      {"a run between words", Cat({Text("Dear Sir, "), kZeros, Text("yours.")}),
       Cat({Text("Dear Sir, **FIX**yours.")})},
      {"one zero, and one at the end", Cat({Text("a"), {0x00}, Text("b"), {0x00}}), Text("a**FIX**b**FIX**")},
      {"after a marker the repair wrote", Cat({Text("a**FIX**"), kZeros, Text("b")}), Text("a**FIX**b")},
      {"beside codes with zeros inside", Cat({box, kZeros, flag, Text("end")}),
       Cat({box, Text("**FIX**"), flag, Text("end")})},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    const std::optional<std::vector<uint8_t>> out = ZerosTakenOut(test::IndexedDocument(c.text));
    ASSERT_TRUE(out.has_value());
    // Whole files are compared, so the prefix must also come out just as IndexedDocument builds it
    // for the finished text.
    EXPECT_EQ(*out, test::IndexedDocument(c.finished));
  }
}

TEST(ZeroBytes, NothingIsMadeWhereTheTextHoldsNone) {
  // The prefix holds zeros of its own; the codes hold theirs.
  const Bytes doc = test::IndexedDocument(Cat({Text("Plain words. "), test::VarCode(0xD4, 0, Bytes(8, 0x00))}));
  EXPECT_FALSE(ZerosTakenOut(doc).has_value());
  Bytes pointing_nowhere = doc;
  // The words at 4 and 6 together make the pointer 0x7FFFFFFF, positive even as a signed number
  // and far past the end of the document.
  test::SetWord(pointing_nowhere, 4, 0xFFFF);
  test::SetWord(pointing_nowhere, 6, 0x7FFF);
  EXPECT_FALSE(ZerosTakenOut(pointing_nowhere).has_value());
  // Ten bytes are too few for a 16-byte header, so these zeros count as no text.
  EXPECT_FALSE(ZerosTakenOut(Bytes(10, 0x00)).has_value());
}

TEST(ZeroBytes, AStrictReaderStopsAtAZeroAndReadsOnOnceItIsOut) {
  const Bytes doc = test::IndexedDocument(Cat({Text("one two "), kZeros, Text(" three four five")}));
  repair::StreamBuffers buffers;
  EXPECT_EQ(ScanCopy(doc, buffers).strict_words, 2);
  const std::optional<std::vector<uint8_t>> out = ZerosTakenOut(doc);
  ASSERT_TRUE(out.has_value());
  const CopyVerdict finished = ScanCopy(*out, buffers);
  EXPECT_TRUE(finished.sound);
  // The marker now stands between "two" and "three" and adds nothing to the count: the five are
  // the words typed above.
  EXPECT_EQ(finished.strict_words, 5);
}

}  // namespace
}  // namespace tova::scan
