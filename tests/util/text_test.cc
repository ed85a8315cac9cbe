#include "util/text.h"

#include <gtest/gtest.h>

namespace tova {
namespace {

struct HexCase {
  std::string input;
  bool valid;
  std::string rewritten;
};

TEST(IsHexText, RewritesInPlaceAndJudges) {
  const HexCase cases[] = {
      {" 1a2b ", true, "1A2B"},   {"$ff", true, "FF"},          {"ffh", true, "FF"},
      {"12345678", true, "12345678"}, {"123456789", false, "123456789"},
      {"$", false, ""},           {"h", false, ""},             {"$12h", false, "12H"},
      {"1F40H", false, "1F40H"},  {"$1F40h", false, "1F40H"},   {"   ", false, ""},
      {"1f40", true, "1F40"},     {"$1F40", true, "1F40"},      {"1g", false, "1G"},
  };
  for (const HexCase& c : cases) {
    std::string text = c.input;
    EXPECT_EQ(IsHexText(text), c.valid) << "input '" << c.input << "'";
    EXPECT_EQ(text, c.rewritten) << "input '" << c.input << "'";
  }
}

TEST(HexTextToValue, WrapsToSigned32Bits) {
  EXPECT_EQ(HexTextToValue("1F40"), 8000);
  EXPECT_EQ(HexTextToValue("7FFFFFFF"), 2147483647);
  EXPECT_EQ(HexTextToValue("80000000"), INT32_MIN);
  EXPECT_EQ(HexTextToValue("FFFFFFFF"), -1);
  EXPECT_EQ(HexTextToValue(""), 0);
  EXPECT_EQ(HexTextToValue("1A0"), 416);
  EXPECT_EQ(HexTextToValue("1 0"), 0x100);  // a blank counts as digit 0
}

TEST(HexText, EightUpperCaseDigits) {
  EXPECT_EQ(HexText(293), "00000125");
  EXPECT_EQ(HexText(0xFFFFFFFFu), "FFFFFFFF");
  EXPECT_EQ(HexText(0), "00000000");
}

TEST(GroupedNumberText, CommasBetweenGroupsOfThree) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0"},           {999, "999"},         {1000, "1,000"},
      {1234567, "1,234,567"}, {100000, "100,000"}, {-999, "-999"},
      {-1000, "-1,000"},  {INT32_MIN, "-2,147,483,648"},
  };
  for (auto [value, text] : cases) EXPECT_EQ(GroupedNumberText(value), text) << value;
}

TEST(Trim, RemovesOnlyTheGivenCharacterAtItsEnd) {
  std::string blanks = "    ";
  TrimLeading(blanks, ' ');
  EXPECT_EQ(blanks, "");
  std::string a = "  x  ";
  TrimLeading(a, ' ');
  EXPECT_EQ(a, "x  ");
  TrimTrailing(a, ' ');
  EXPECT_EQ(a, "x");
}

TEST(SmallTextOperations, WildcardsCaseAndSpans) {
  EXPECT_TRUE(HasWildcard("*.*"));
  EXPECT_TRUE(HasWildcard("A?.DOC"));
  EXPECT_FALSE(HasWildcard("A.DOC"));
  EXPECT_EQ(UpperCase("letter.doc\xe9"), "LETTER.DOC\xe9");
  EXPECT_EQ(LeadingSpan(kHexDigits, "1AZ"), 2u);
  EXPECT_EQ(LeadingSpan(kHexDigits, ""), 0u);
  EXPECT_TRUE(BytesEqual("**FIX**", "**FIX**", 7));
  EXPECT_FALSE(BytesEqual("**FIX*!", "**FIX**", 7));
}

TEST(BannerLines, SixLinesEndingEmpty) {
  auto lines = BannerLines("TOVA -- The Mendwell For WPerf5.x Version 3.0", "x");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "TOVA -- The Mendwell For WPerf5.x Version 3.0");
  EXPECT_EQ(lines[5], "");
}

}  // namespace
}  // namespace tova
