#include "scan/reader/word_count.h"

#include <cstdint>

#include "repair/fix_marker.h"

namespace tova::scan {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Letters: ASCII ones, and every character beyond ASCII (the letters of
// other languages; their punctuation is rare enough not to matter).
bool IsLetter(char c) {
  const auto b = static_cast<uint8_t>(c);
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 0x80;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordCharacter(char c) { return IsLetter(c) || IsDigit(c); }

// A token that reads as a word once the punctuation around it is gone: two
// letters or more (with an apostrophe or hyphen between them), or a
// number. Damaged bytes the reader shows as characters make tokens that
// mix letters, digits and signs, and a single letter as often as not.
}  // namespace

bool IsWord(std::string_view token) {
  size_t first = 0;
  size_t last = token.size();
  while (first < last && !IsWordCharacter(token[first])) ++first;
  while (last > first && !IsWordCharacter(token[last - 1])) --last;
  const std::string_view core = token.substr(first, last - first);
  if (core.empty()) return false;
  bool digits = true;
  for (char c : core) digits = digits && IsDigit(c);
  if (digits) return true;
  size_t letters = 0;
  for (size_t k = 0; k < core.size(); ++k) {
    const char c = core[k];
    if (IsLetter(c)) {
      ++letters;
    } else if (!((c == '\'' || c == '-') && k > 0 && k + 1 < core.size() && IsLetter(core[k - 1]) &&
                 IsLetter(core[k + 1]))) {
      return false;
    }
  }
  return letters >= 2;
}

int64_t CountWords(std::string_view text) {
  int64_t words = 0;
  for (size_t at = 0; at < text.size();) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && !IsBlank(text[at])) ++at;
    const std::string_view token = text.substr(start, at - start);
    if (token.find(repair::kFixMarker) == std::string_view::npos && IsWord(token)) ++words;
  }
  return words;
}

}  // namespace tova::scan
