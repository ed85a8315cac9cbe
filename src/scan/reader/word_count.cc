/*
 * Splits a reader's text into tokens and counts those that read as words. CountWords runs Tokens
 * over the whole text and asks IsWord about each token, which rules out the marker through
 * IsMarker before it looks at characters. The tokens are views into the caller's text, so that
 * text must outlive them.
 */
#include "scan/reader/word_count.h"

#include <cstdint>

#include "repair/fix_marker.h"

namespace tova::scan {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Letters: ASCII ones, and every character beyond ASCII (the letters of
// other languages; their punctuation is rare enough not to matter).
bool IsLetter(char c) {
  // Through uint8_t because char may be signed, and bytes from 0x80 up would then compare as
  // negative.
  const auto b = static_cast<uint8_t>(c);
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 0x80;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordCharacter(char c) { return IsLetter(c) || IsDigit(c); }

}  // namespace

std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  const std::string_view marker = repair::kFixMarker;
  for (size_t at = 0; at < text.size();) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    size_t end = at;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    std::string_view token = text.substr(at, end - at);
    // One run may hold several markers: "ab**FIX**cd" gives "ab", the marker and "cd". A marker at
    // either end leaves no empty token.
    while (!token.empty()) {
      const size_t m = token.find(marker);
      if (m == std::string_view::npos) {
        tokens.push_back(token);
        break;
      }
      if (m > 0) tokens.push_back(token.substr(0, m));
      tokens.push_back(token.substr(m, marker.size()));
      token.remove_prefix(m + marker.size());
    }
    at = end;
  }
  return tokens;
}

bool IsMarker(std::string_view token) { return token == repair::kFixMarker; }

bool IsWord(std::string_view token) {
  if (IsMarker(token)) return false;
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
  // A joiner needs a letter on both sides: "don't" passes with four letters, while "a--b" fails at
  // its first hyphen and "B2" at its digit.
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
  for (std::string_view token : Tokens(text)) words += IsWord(token);
  return words;
}

}  // namespace tova::scan
