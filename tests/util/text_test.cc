/*
 * Checks the text helpers on fixed inputs: hexadecimal text judged and converted, numbers grouped
 * by commas, Base64, trimming, small byte operations and the banner lines. Most tests walk a table
 * of inputs and expected results, and name the input when a row fails. The helpers that edit a
 * string in place are checked through the string they leave behind. The last test also reads the
 * manual page from the source tree, so the usage line and the manual have to change together.
 */
#include "util/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/test_files.h"

namespace tova {
namespace {

// The rewritten text is compared for rejected input too, so the edits made before a rejection are
// part of what is pinned.
struct HexCase {
  std::string input;
  bool valid;
  std::string rewritten;
};

// Blanks at the ends go, and one marker may go with them: a leading $ or a trailing small h. With
// both, only the $ is taken, so "$12h" becomes "12H" and fails on the H. Nine digits are too many,
// and nothing left after stripping is invalid.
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

// Eight digits fill all 32 bits, so from 80000000 upwards the result is negative.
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

// The sign must not count as a digit, or -999 would gain a comma. INT32_MIN has no positive
// counterpart in 32 bits, so plain negation would overflow there.
TEST(GroupedNumberText, CommasBetweenGroupsOfThree) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0"},           {999, "999"},         {1000, "1,000"},
      {1234567, "1,234,567"}, {100000, "100,000"}, {-999, "-999"},
      {-1000, "-1,000"},  {INT32_MIN, "-2,147,483,648"},
  };
  for (auto [value, text] : cases) EXPECT_EQ(GroupedNumberText(value), text) << value;
}

// The test vectors of RFC 4648, and bytes of every high value.
TEST(Base64, TheStandardAlphabetPadded) {
  // The last two rows have bytes above 0x7F, which go wrong if a signed char is widened with its
  // sign.
  const struct {
    std::string_view bytes, encoded;
  } cases[] = {{"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"caf\xe9", "Y2Fm6Q=="},
               {"\xff\xfe\xfd", "//79"}};
  for (const auto& c : cases) EXPECT_EQ(Base64(c.bytes), c.encoded) << c.bytes;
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
  // The byte 0xE9 lies outside ASCII and stays as it is.
  EXPECT_EQ(UpperCase("letter.doc\xe9"), "LETTER.DOC\xe9");
  EXPECT_EQ(LeadingSpan(kHexDigits, "1AZ"), 2u);
  EXPECT_EQ(LeadingSpan(kHexDigits, ""), 0u);
  EXPECT_TRUE(BytesEqual("**FIX**", "**FIX**", 7));
  // Only the seventh and last byte differs, so a comparison that stops one short would fail here.
  EXPECT_FALSE(BytesEqual("**FIX*!", "**FIX**", 7));
}

// The banner shows the title and the attribution it is given, ends with an
// empty line so that what follows on the console stands apart, and its usage
// line shows no option that the manual page does not give.
TEST(BannerLines, ShowWhatTheyAreGivenAndTheOptionsTheManualGives) {
  const std::pair<std::string, std::string> givens[] = {{"A title", "the test edition"},
                                                        {"Another, longer title", "a second attribution"}};
  // Two different pairs, so that a fixed title or attribution in the banner cannot pass.
  for (const auto& [title, attribution] : givens) {
    const std::vector<std::string> lines = BannerLines(title, attribution);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), title);
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) {
                              // The size test comes first because the unsigned subtraction would
                              // wrap on a shorter line and compare would throw.
                              return line.size() >= attribution.size() &&
                                     line.compare(line.size() - attribution.size(), attribution.size(),
                                                  attribution) == 0;
                            }),
              1)
        << attribution;
  }

  const std::vector<std::string> lines = BannerLines("t", "a");
  const auto usage = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& line) { return line.find("Usage: tova ") != std::string::npos; });
  ASSERT_NE(usage, lines.end());
  const std::vector<uint8_t> page = test::ReadFile(std::string(TOVA_SOURCE_DIR) + "/doc/tova.1.scd");
  const std::string manual(page.begin(), page.end());
  // Gathers the letter captured by the pattern's first group; the set drops repeats and order.
  const auto options_of = [](const std::string& text, const std::regex& option) {
    std::set<std::string> found;
    for (auto m = std::sregex_iterator(text.begin(), text.end(), option); m != std::sregex_iterator(); ++m) {
      found.insert((*m)[1]);
    }
    return found;
  };
  const std::set<std::string> shown = options_of(*usage, std::regex(R"(\[-([a-z]))"));
  // The manual's source puts asterisks around an option, so [-x in the usage line matches [*-x*
  // here.
  const std::set<std::string> documented = options_of(manual, std::regex(R"(\[\*-([a-z])\*)"));
  // Two empty sets would be equal, so a pattern that matches nothing must fail here.
  EXPECT_FALSE(shown.empty()) << *usage;
  EXPECT_EQ(shown, documented) << *usage;
}

}  // namespace
}  // namespace tova
