// Two copies of a document's text set side by side byte for byte: damage in
// place keeps the offsets, bytes inserted into either copy move them, a cut
// end leaves the rest to the longer copy; and neither a wiped stretch nor a
// stretch the document repeats puts two copies in step where they are not.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/combine/byte_alignment.h"
#include "support/doc_generator.h"

namespace tova::scan {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Replaced(Bytes bytes, size_t at, const Bytes& with) {
  for (size_t k = 0; k < with.size(); ++k) bytes.at(at + k) = with[k];
  return bytes;
}

Bytes Inserted(Bytes bytes, size_t at, const Bytes& what) {
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), what.begin(), what.end());
  return bytes;
}

// Every match holds the same bytes in both, in order, none overlapping.
void ExpectMatchesSound(const Bytes& a, const Bytes& b, const std::vector<Match>& matches) {
  int64_t a_end = 0;
  int64_t b_end = 0;
  for (const Match& m : matches) {
    EXPECT_GE(m.a_at, a_end);
    EXPECT_GE(m.b_at, b_end);
    EXPECT_TRUE(std::equal(a.begin() + m.a_at, a.begin() + m.a_end(), b.begin() + m.b_at));
    a_end = m.a_end();
    b_end = m.b_end();
  }
}

class AlignBytesTest : public ::testing::Test {
 protected:
  const Bytes text_ = test::GeneratedText(6000, 11);
};

TEST_F(AlignBytesTest, EachKindOfDamageKeepsTheCopiesInStepAroundIt) {
  const Bytes garbage = test::RandomBytes(150, 3);
  const Bytes zeros(512, 0);
  struct Case {
    const char* name;
    Bytes a;
    Bytes b;
    std::vector<Match> expected;
  };
  const int64_t n = static_cast<int64_t>(text_.size());
  const Case cases[] = {
      {"the same", text_, text_, {{0, 0, n}}},
      {"a sector overwritten",
       text_,
       Replaced(text_, 1024, test::RandomBytes(512, 4)),
       {{0, 0, 1024}, {1536, 1536, n - 1536}}},
      {"a sector wiped", text_, Replaced(text_, 2048, zeros), {{0, 0, 2048}, {2560, 2560, n - 2560}}},
      {"bytes inserted into the second", text_, Inserted(text_, 3000, garbage), {{0, 0, 3000}, {3000, 3150, n - 3000}}},
      {"bytes inserted into the first", Inserted(text_, 1500, garbage), text_, {{0, 0, 1500}, {1650, 1500, n - 1500}}},
      {"the second cut short", text_, Bytes(text_.begin(), text_.begin() + 4000), {{0, 0, 4000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Match> matches = AlignBytes(c.a, c.b);
    ExpectMatchesSound(c.a, c.b, matches);
    // Bytes of damage may match the original's by chance at the edges.
    ASSERT_EQ(matches.size(), c.expected.size());
    for (size_t k = 0; k < matches.size(); ++k) {
      EXPECT_NEAR(static_cast<double>(matches[k].a_at), static_cast<double>(c.expected[k].a_at), 2) << k;
      EXPECT_EQ(matches[k].b_at - matches[k].a_at, c.expected[k].b_at - c.expected[k].a_at) << k;
      EXPECT_NEAR(static_cast<double>(matches[k].a_end()), static_cast<double>(c.expected[k].a_end()), 2) << k;
    }
  }
}

// The first copy lost one sector, the second the next: where each holds
// zeros the other holds text, and the zeros of one meet the zeros of the
// other on no offsets but their own.
TEST_F(AlignBytesTest, AWipedStretchPutsNoCopiesInStep) {
  const Bytes zeros(512, 0);
  const Bytes a = Replaced(text_, 1024, zeros);
  const Bytes b = Replaced(text_, 1536, zeros);
  const std::vector<Match> matches = AlignBytes(a, b);
  ExpectMatchesSound(a, b, matches);
  for (const Match& m : matches) EXPECT_EQ(m.a_at, m.b_at);
}

// A stretch the document holds twice, the first time where the second copy
// lost its sector, matches its second place: the copies stay on their
// offsets all the same.
TEST_F(AlignBytesTest, ARepeatedStretchPutsNoCopiesInStep) {
  Bytes a = text_;
  const Bytes repeated(text_.begin() + 1100, text_.begin() + 1400);
  a = Replaced(a, 1700, repeated);
  const Bytes b = Replaced(a, 1024, test::RandomBytes(512, 9));
  const std::vector<Match> matches = AlignBytes(a, b);
  ExpectMatchesSound(a, b, matches);
  for (const Match& m : matches) EXPECT_EQ(m.a_at, m.b_at);
}

// Two copies of different texts: nothing matches but what they share by
// chance (a first code or two).
TEST_F(AlignBytesTest, UnrelatedCopiesMatchNowhere) {
  const Bytes other = test::GeneratedText(6000, 12);
  int64_t matched = 0;
  for (const Match& m : AlignBytes(text_, other)) matched += m.length;
  EXPECT_LT(matched, 100);
}

}  // namespace
}  // namespace tova::scan
