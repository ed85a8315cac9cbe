#pragma once

#include <cstdint>
#include <string_view>

namespace tova::scan {

// The words of a document's text as its reader gives it, counted so that
// what damage makes of it weighs little: tokens between blanks and line
// ends that, with the punctuation around them set aside, are two letters
// or more (an apostrophe or a hyphen may join them) or a number. A token
// that holds the repair's marker **FIX** was cut by damage and is no word.
int64_t CountWords(std::string_view text);

// Whether one token between blanks reads as a word by that rule.
bool IsWord(std::string_view token);

}  // namespace tova::scan
