#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tova::scan {

// The tokens of a reader's text: runs of bytes between blanks and line
// ends, split around the repair's marker **FIX**, which is a token of its
// own ("**FIX**Sluwe" is the marker and "Sluwe").
std::vector<std::string_view> Tokens(std::string_view text);

// Whether a token is the repair's marker.
bool IsMarker(std::string_view token);

// Whether a token reads as a word once the punctuation around it is gone:
// two letters or more (an apostrophe or a hyphen may join them) or a
// number. Damaged bytes the reader shows as characters make tokens that mix
// letters, digits and signs, and a single letter as often as not. The
// marker is no word.
bool IsWord(std::string_view token);

// The words of a document's text as its reader gives it: its tokens that
// are words, so that what damage makes of it weighs little. The marker
// that a repair writes against a word takes nothing from it.
int64_t CountWords(std::string_view text);

}  // namespace tova::scan
