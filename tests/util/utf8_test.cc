#include "util/utf8.h"

#include <gtest/gtest.h>

namespace tova {
namespace {

TEST(PlainLineText, ControlCharactersBecomeQuestionMarks) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"plain text", "plain text"},
      {"esc\x1b[2Jbell\a", "esc?[2Jbell?"},
      {"line\nend\rdel\x7f", "line?end?del?"},
      // C1 as a bare byte (CSI to an 8-bit terminal) and as UTF-8 U+009B.
      {"csi\x9b" "2J", "csi?2J"},
      {"u+009b\xc2\x9b" "2J", "u+009b?2J"},
      {"nel\xc2\x85", "nel?"},
      // Printable UTF-8 and other bytes of an 8-bit name stay.
      {"B\xc3\xbcrgerbrief \xe2\x82\xac", "B\xc3\xbcrgerbrief \xe2\x82\xac"},
      {"latin-1 \xfc\xe9", "latin-1 \xfc\xe9"},
      {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},
      // A cut sequence: its bytes one by one, 0x82 a C1 control then.
      {"cut\xe2\x82", "cut\xe2?"},
      {"cut\xc2", "cut\xc2"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainLineText(c.in), c.out) << c.in;
}

TEST(DecodeUtf8, RefusesWhatIsNoCharacter) {
  char32_t c = 0;
  EXPECT_EQ(DecodeUtf8("\xe2\x82\xac", 0, c), 3);
  EXPECT_EQ(c, U'\u20AC');
  EXPECT_EQ(DecodeUtf8("\xf0\x9f\x98\x80", 0, c), 4);
  EXPECT_EQ(c, U'\U0001F600');
  for (const char* bad : {"\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80", "\xe2\x28\xa1"}) {
    EXPECT_EQ(DecodeUtf8(bad, 0, c), 0) << "bytes " << bad;
  }
}

}  // namespace
}  // namespace tova
