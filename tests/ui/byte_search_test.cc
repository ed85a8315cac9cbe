// The browser's search against a plain reference: every match position in
// small random texts, in pieces of every small size, from every start.

#include "ui/byte_search.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace tova::ui {
namespace {

using Bytes = std::vector<uint8_t>;

// Checks the matcher on whole buffers, then the search that reads a source piece by piece, and
// last the parsing of hex text and option letters. SameByte, MatchesAt and ReferenceSearch form a
// slow model that shares no code with the matcher; it gives -1 for no match, and the tests
// translate the real results to suit. Random texts come from fixed seeds, so each run sees the
// same data. In the default C locale tolower changes ASCII letters only, which is the folding
// expected of the matcher.
bool SameByte(uint8_t a, uint8_t b, bool ignore_case) {
  return ignore_case ? std::tolower(a) == std::tolower(b) : a == b;
}

bool MatchesAt(const Bytes& text, size_t at, const Bytes& needle, bool ignore_case) {
  // Adding on the left avoids an unsigned subtraction that would wrap when the needle is longer
  // than the text.
  if (at + needle.size() > text.size()) return false;
  for (size_t i = 0; i < needle.size(); ++i) {
    if (!SameByte(text[at + i], needle[i], ignore_case)) return false;
  }
  return true;
}

// The reference: every start, one after the other.
int64_t ReferenceSearch(const Bytes& text, const Bytes& needle, bool ignore_case, bool backward, int64_t from) {
  const auto size = static_cast<int64_t>(text.size());
  if (!backward) {
    // A negative start counts as 0; one at or past the end skips the loop and gives -1.
    for (int64_t at = std::max<int64_t>(from, 0); at < size; ++at) {
      if (MatchesAt(text, static_cast<size_t>(at), needle, ignore_case)) return at;
    }
    return -1;
  }
  // A start past the end is pulled back to the last byte. For an empty text that is -1, so the
  // loop never runs.
  for (int64_t at = std::min(from, size - 1); at >= 0; --at) {
    if (MatchesAt(text, static_cast<size_t>(at), needle, ignore_case)) return at;
  }
  return -1;
}

// Texts of few letters, so that matches and near matches abound.
Bytes RandomText(std::mt19937& random, size_t size) {
  // The last letter is 'A' with its high bit set, so folding that ignored that bit would produce
  // false matches. The modulus of 5 leaves out the string's closing zero.
  static const char kLetters[] = "abAB\xC1";
  Bytes text(size);
  for (uint8_t& b : text) b = static_cast<uint8_t>(kLetters[random() % 5]);
  return text;
}

TEST(ByteMatcherTest, AgreesWithTheReferenceOnRandomTexts) {
  std::mt19937 random(20240611);  // fixed seed: a failure repeats
  for (int round = 0; round < 3000; ++round) {
    // Lengths run from 0 to 39 and needles from 1 to 5 bytes, so empty texts and needles longer
    // than the text both occur.
    const Bytes text = RandomText(random, random() % 40);
    const Bytes needle = RandomText(random, 1 + random() % 5);
    for (bool ignore_case : {false, true}) {
      const ByteMatcher matcher(needle, ignore_case);
      const int64_t first = ReferenceSearch(text, needle, ignore_case, false, 0);
      const int64_t last = ReferenceSearch(text, needle, ignore_case, true, static_cast<int64_t>(text.size()));
      const size_t found_first = matcher.FindFirst(text.data(), text.size());
      const size_t found_last = matcher.FindLast(text.data(), text.size());
      EXPECT_EQ(found_first == ByteMatcher::kNone ? -1 : static_cast<int64_t>(found_first), first)
          << "round " << round;
      EXPECT_EQ(found_last == ByteMatcher::kNone ? -1 : static_cast<int64_t>(found_last), last) << "round " << round;
    }
  }
}

TEST(ByteMatcherTest, IgnoreCaseFoldsAsciiLettersOnly) {
  const Bytes text = {'x', 'H', 'e', 'L', 'l', 'O', 0xC8, 0xE8};
  EXPECT_EQ(ByteMatcher(Bytes{'h', 'e', 'l', 'l', 'o'}, true).FindFirst(text.data(), text.size()), 1u);
  EXPECT_EQ(ByteMatcher(Bytes{'h', 'e', 'l', 'l', 'o'}, false).FindFirst(text.data(), text.size()), ByteMatcher::kNone);
  // 0xC8 and 0xE8 differ by the case bit but are no ASCII letters.
  EXPECT_EQ(ByteMatcher(Bytes{0xE8}, true).FindFirst(text.data(), text.size()), 7u);
  // An empty needle is found nowhere, whereas MatchesAt would accept it at once; the random tests
  // therefore draw at least one byte.
  EXPECT_EQ(ByteMatcher(Bytes{}, false).FindFirst(text.data(), text.size()), ByteMatcher::kNone);
}

TEST(SearchSourceTest, AgreesWithTheReferenceInPiecesFromEveryStart) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    const Bytes text = RandomText(random, 50 + random() % 100);
    const Bytes needle = RandomText(random, 1 + random() % 4);
    const bool ignore_case = round % 2 == 1;
    const ByteMatcher matcher(needle, ignore_case);
    std::unique_ptr<ByteSource> source = MemorySource(text);
    const auto size = static_cast<int64_t>(text.size());
    // The smallest buffer just holds one needle. With a needle of 3 the pieces run from 3 to 14
    // bytes, so matches fall across piece borders in many ways.
    for (size_t piece = needle.size(); piece < needle.size() + 12; ++piece) {
      Bytes buffer(piece);
      for (bool backward : {false, true}) {
        // Starts two places outside either end must behave as in the reference: forward from -2
        // searches everything, backward from -2 finds nothing.
        for (int64_t from = -2; from <= size + 2; ++from) {
          int64_t found = -1;
          const SearchOutcome outcome = SearchSource(*source, size, buffer, matcher, backward, from, found);
          const int64_t expected = ReferenceSearch(text, needle, ignore_case, backward, from);
          ASSERT_EQ(outcome, expected < 0 ? SearchOutcome::kNotFound : SearchOutcome::kFound)
              << "round " << round << " piece " << piece << " backward " << backward << " from " << from;
          if (expected >= 0) {
            ASSERT_EQ(found, expected);
          }
        }
      }
    }
  }
}

// A source that ends before the size the search was given: the file shrank.
TEST(SearchSourceTest, AShortReadIsAFailure) {
  std::unique_ptr<ByteSource> source = MemorySource(Bytes(100, 'a'));
  Bytes buffer(64);
  int64_t found = 0;
  // The needle does not occur in the 100 bytes, so no match can end the search before it needs the
  // bytes that are not there.
  EXPECT_EQ(SearchSource(*source, 200, buffer, ByteMatcher(Bytes{'b'}, false), false, 0, found),
            SearchOutcome::kReadFailed);
  // Going backward, the start itself lies in the part that does not exist.
  EXPECT_EQ(SearchSource(*source, 200, buffer, ByteMatcher(Bytes{'b'}, false), true, 199, found),
            SearchOutcome::kReadFailed);
}

TEST(SearchTextTest, HexBytes) {
  struct Case {
    const char* text;
    bool valid;
    Bytes bytes;
  };
  // Blanks may stand around pairs or be left out, but may not split one: "F 57" is refused
  // although "ff575043" passes. An odd digit count and a text without digits are refused too.
  const Case cases[] = {
      {"FF 57 50 43", true, {0xFF, 0x57, 0x50, 0x43}},
      {"ff575043", true, {0xFF, 0x57, 0x50, 0x43}},
      {"  0a  ", true, {0x0A}},
      {"F 57", false, {}},
      {"FG", false, {}},
      {"", false, {}},
      {"   ", false, {}},
      {"123", false, {}},
  };
  for (const Case& c : cases) {
    // Starts with a stray byte, so a parser that appended instead of replacing would fail the
    // comparison.
    Bytes bytes = {0x99};
    EXPECT_EQ(ParseHexBytes(c.text, bytes), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(bytes, c.bytes) << c.text;
    }
  }
}

TEST(SearchTextTest, OptionLettersInEitherCase) {
  SearchOptions options;
  ASSERT_TRUE(ParseSearchOptions("ub X", options));
  EXPECT_TRUE(options.ignore_case);
  EXPECT_TRUE(options.backward);
  EXPECT_TRUE(options.hex);
  EXPECT_FALSE(options.whole_file);
  // The same object is used again with backward still set, which shows that each accepted text
  // replaces all earlier options instead of adding to them.
  ASSERT_TRUE(ParseSearchOptions("g", options));
  EXPECT_TRUE(options.whole_file);
  EXPECT_FALSE(options.backward);
  ASSERT_TRUE(ParseSearchOptions("", options));
  EXPECT_FALSE(options.ignore_case || options.backward || options.hex || options.whole_file);
  // The parse before cleared every option, so one is set by hand. A parser that reset the options
  // before it met the bad Z would lose it.
  options.backward = true;
  EXPECT_FALSE(ParseSearchOptions("UZ", options));
  EXPECT_TRUE(options.backward) << "a refused text changes nothing";
}

}  // namespace
}  // namespace tova::ui
