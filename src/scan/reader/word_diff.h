#pragma once

// Two readings of one document set side by side, word by word: the reader's
// text of a file as it is and of a repair of it. What the repair gains,
// what damaged bytes the reader showed as words and the repair dropped, and
// what real words it loses.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scan/reader/word_count.h"

namespace tova::scan {

// What a stretch of the alignment is.
enum class ReadingChange : uint8_t {
  kSame,    // in both readings
  kGained,  // only in the repair's
  kGone,    // only in the file's, where the repair wrote **FIX**: damaged
            // bytes the reader showed as characters, dropped or mended
  kLost,    // only in the file's, and nothing of the repair's stands for it
  kMarker,  // the marker the repair wrote
};
// "same", "gained", "gone", "lost", "marker".
std::string_view ReadingChangeName(ReadingChange change);

// A stretch of tokens of one kind, in the order of the readings.
struct ReadingStretch {
  ReadingChange change = ReadingChange::kSame;
  std::vector<std::string_view> tokens;  // views into the texts compared
};

struct ReadingAlignment {
  std::vector<ReadingStretch> stretches;
  // The words (as CountWords counts them) of each kind.
  int64_t words_same = 0;
  int64_t words_gained = 0;
  int64_t words_gone = 0;
  int64_t words_lost = 0;
  // False where the readings differ too much to align within the budget:
  // the middle that differs is then set side by side whole, and the words
  // lost are those the file's reading holds more often than the repair's.
  bool exact = true;
};

// Aligns the reading of a file as it is (first) with the reading of a
// repair of it (second): a word-level diff, the longest common run of
// tokens found within budget edit steps (its memory grows with the square
// of the steps: 2,000 take 16 MB). A stretch only in the first is
// gone where its part of the diff (the stretch between two runs of words
// that both hold; a common token that is no word does not end it) holds
// the marker on the repair's side, else lost.
ReadingAlignment AlignReadings(std::string_view first, std::string_view second, size_t budget = 2000);

// The first count words of a list of lost words, for a reason: 'Sluwe
// Sjaantje ...'.
std::string FirstWords(const std::vector<std::string_view>& words, size_t count);

}  // namespace tova::scan
