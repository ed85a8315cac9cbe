// Two readings of one document aligned word by word.

#include "scan/reader/word_diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tova::scan {
namespace {

// The alignment as text: each stretch as "kind:token token".
std::vector<std::string> Shown(const ReadingAlignment& a) {
  std::vector<std::string> out;
  for (const ReadingStretch& s : a.stretches) {
    // A stretch of two gained words shows as "gained:beta gamma"; the space goes before each token
    // but the first.
    std::string text = std::string(ReadingChangeName(s.change)) + ":";
    for (size_t k = 0; k < s.tokens.size(); ++k) text += (k > 0 ? " " : "") + std::string(s.tokens[k]);
    out.push_back(text);
  }
  return out;
}

TEST(Tokens, TheMarkerIsATokenOfItsOwn) {
  // A marker splits the word it stands in, so "dam**FIX**aged" gives three tokens, and it parts
  // from a word written against it.
  const std::vector<std::string_view> expected = {"in", "**FIX**", "Sluwe", "dam", "**FIX**", "aged", "**FIX**"};
  EXPECT_EQ(Tokens(" in **FIX**Sluwe\n dam**FIX**aged **FIX**"), expected);
  EXPECT_TRUE(Tokens(" \n\t").empty());
}

TEST(AlignReadings, WhatARepairGainsDropsAndLoses) {
  struct Case {
    const char* name;
    std::string as_is;
    std::string repair;
    std::vector<std::string> shown;
    // Counted in words, with markers in none of the three. Words missing from the repair are gone
    // where a marker accounts for them and lost where none does. In the row with "P" in common,
    // "Wv" after it still counts as gone, because one shared letter does not close the damage.
    int64_t gained, gone, lost;
  };
  const Case cases[] = {
      {"the same text", "Dear Sir, yours", "Dear Sir, yours", {"same:Dear Sir, yours"}, 0, 0, 0},
      {"damage read as a word, mended", "de Xx Sluwe Sjaantje", "de **FIX**Sluwe Sjaantje",
       {"same:de", "gone:Xx", "marker:**FIX**", "same:Sluwe Sjaantje"}, 0, 1, 0},
      {"words dropped with no marker", "one two three four five", "one two five",
       {"same:one two", "lost:three four", "same:five"}, 0, 0, 2},
      {"a letter in common does not end the damage", "begin Qz P Wv end", "begin **FIX** P end",
       {"same:begin", "gone:Qz", "marker:**FIX**", "same:P", "gone:Wv", "same:end"}, 0, 2, 0},
      {"words only the repair reads", "alpha omega", "alpha beta gamma omega",
       {"same:alpha", "gained:beta gamma", "same:omega"}, 2, 0, 0},
      {"a lost prefix's junk before the text", "Courier Helvetica Dear Sir", "Dear Sir",
       {"lost:Courier Helvetica", "same:Dear Sir"}, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadingAlignment a = AlignReadings(c.as_is, c.repair);
    EXPECT_TRUE(a.exact);
    EXPECT_EQ(Shown(a), c.shown);
    EXPECT_EQ(a.words_gained, c.gained);
    EXPECT_EQ(a.words_gone, c.gone);
    EXPECT_EQ(a.words_lost, c.lost);
  }
}

// A word of letters for each number: "ba", "bb", ...
std::string Word(int k) { return std::string{static_cast<char>('b' + k / 26), static_cast<char>('a' + k % 26)}; }

TEST(AlignReadings, ReadingsTooFarApartAreCountedNotAligned) {
  std::string as_is;
  std::string repair;
  for (int k = 0; k < 300; ++k) {
    // The same 300 distinct words go into both readings, in opposite orders, so that the two
    // differ almost everywhere while holding the same vocabulary.
    as_is += Word(k) + " ";
    repair += Word(299 - k) + " ";
  }
  // Only the first reading gets these two, so they are the whole difference once order is ignored.
  as_is += "extra words";
  const ReadingAlignment a = AlignReadings(as_is, repair, 50);
  EXPECT_FALSE(a.exact);
  EXPECT_EQ(a.words_lost, 2) << "the words the repair's reading lacks, whatever their order";
  // Of two opposite orders an alignment can keep just one word in common, so 299 of the 300 are
  // lost besides the two extra ones.
  EXPECT_EQ(AlignReadings(as_is, repair).words_lost, 2 + 299) << "aligned, the order counts";
}

TEST(FirstWords, CutsALongListWithAnEllipsis) {
  EXPECT_EQ(FirstWords({"Sluwe", "Sjaantje"}, 5), "'Sluwe Sjaantje'");
  // The limit counts words, not characters; the ellipsis follows the last word kept, after a space
  // and inside the quotes.
  EXPECT_EQ(FirstWords({"a", "b", "c"}, 2), "'a b \xE2\x80\xA6'");
}

}  // namespace
}  // namespace tova::scan
