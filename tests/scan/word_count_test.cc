// The words a reader's text holds.

#include "scan/reader/word_count.h"

#include <gtest/gtest.h>

namespace tova::scan {
namespace {

TEST(CountWords, WordsAreLettersOrNumbersAndNoMarker) {
  EXPECT_EQ(CountWords("Dear Sir, yours faithfully."), 4);
  EXPECT_EQ(CountWords("  in 1991 it's a well-known (fact)\n"), 5) << "'a' is a single letter";
  EXPECT_EQ(CountWords("X@<'Z#.Roman 2dl3|x PX@-Xx"), 0) << "what damaged bytes look like";
  // The marker a repair writes against a word takes nothing from it.
  EXPECT_EQ(CountWords("dam**FIX**aged letter **FIX**"), 3);
  EXPECT_EQ(CountWords("**FIX**Sluwe Sjaantje"), 2);
  EXPECT_EQ(CountWords("B\xc3\xbcrgerbrief caf\xc3\xa9"), 2);
  EXPECT_EQ(CountWords(""), 0);
}

}  // namespace
}  // namespace tova::scan
