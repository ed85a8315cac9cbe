/*
 * Trims, tests and formats short pieces of text: hex values, base64, UTC times, grouped decimals
 * and the start-up banner. The hex functions build on one another: IsHexText trims and upper-cases
 * its argument in place, so that HexTextToValue, which knows only the upper-case digits, can read
 * what is left, and HexDigits writes the same form. The functions share no state beyond the digit
 * table in the header.
 */
#include "util/text.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace tova {

void TrimLeading(std::string& text, char c) {
  size_t n = 0;
  while (n < text.size() && text[n] == c) ++n;
  text.erase(0, n);
}

void TrimTrailing(std::string& text, char c) {
  while (!text.empty() && text.back() == c) text.pop_back();
}

void UpperCaseLetters(std::string& text) {
  for (char& ch : text) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
}

std::string UpperCase(std::string text) {
  UpperCaseLetters(text);
  return text;
}

size_t LeadingSpan(std::string_view chars, std::string_view text) {
  size_t n = 0;
  while (n < text.size() && chars.find(text[n]) != std::string_view::npos) ++n;
  return n;
}

bool IsHexText(std::string& text) {
  TrimLeading(text, ' ');
  TrimTrailing(text, ' ');
  if (text.empty()) return false;
  if (text.front() == '$') {
    text.erase(0, 1);
  } else if (text.back() == 'h') {
    // Only one of the two marks goes: "$1fh" becomes "1fh", and the "h" left over makes the test
    // fail.
    text.pop_back();
  }
  if (text.empty() || text.size() > 8) return false;
  UpperCaseLetters(text);
  // Every character is a hex digit exactly when the leading run of them covers the whole text.
  return LeadingSpan(kHexDigits, text) == text.size();
}

int32_t HexTextToValue(std::string_view text) {
  uint32_t value = 0;
  // Unsigned, so that wrap-around is defined. After eight digits place has wrapped to 0, and
  // digits further left add nothing.
  uint32_t place = 1;
  for (size_t i = text.size(); i-- > 0;) {
    size_t digit = kHexDigits.find(text[i]);
    if (digit == std::string_view::npos) digit = 0;
    value += static_cast<uint32_t>(digit) * place;
    place *= 16;
  }
  return static_cast<int32_t>(value);
}

std::string HexDigits(uint64_t value, int at_least) {
  std::string text;
  // The body runs at least once, so 0 gives "0". Digits come lowest first and the padding follows
  // them: 0x1A with at_least 4 builds "A1", then "A100", and is reversed to "001A".
  do {
    text += kHexDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (static_cast<int>(text.size()) < at_least) text += '0';
  return {text.rbegin(), text.rend()};
}

std::string HexText(uint32_t value) { return HexDigits(value, 8); }

std::string Base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  encoded.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t at = 0; at < bytes.size(); at += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - at);
    uint32_t group = 0;
    for (size_t k = 0; k < 3; ++k) group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[at + k]) : 0u);
    // n bytes fill n + 1 characters and '=' takes the rest: the single byte 0x4D makes group
    // 0x4D0000, whose indices 19 and 16 give "TQ==".
    for (size_t k = 0; k < 4; ++k) encoded += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return encoded;
}

std::string UtcText(int64_t seconds, const char* format) {
  if (seconds < 0) return "";
  const time_t t = static_cast<time_t>(seconds);
  tm utc{};
  gmtime_r(&t, &utc);
  char text[64];
  // strftime returns 0 when the result does not fit in the buffer, whose contents are then
  // unspecified, so they are not used.
  return std::strftime(text, sizeof text, format, &utc) > 0 ? text : "";
}

std::string GroupedNumberText(int64_t value) {
  const bool negative = value < 0;
  // Negated as unsigned, because the lowest int64_t has no positive counterpart.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // Counts the digits still to come: 1234567 gets a comma where 6 and then 3 remain, giving
    // 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return negative ? "-" + grouped : grouped;
}

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

std::vector<std::string> BannerLines(std::string_view title, std::string_view attribution) {
  return {
      std::string(title),
      "  Salvages damaged WP5 (WordPerfect 5.0/5.1) document files.",
      "  " + std::string(attribution),
      "  The damaged file is only read; the repair goes to a new file.",
      "  Usage: tova Infile Outfile [-d[hex]] [-s] [-gfilespec] [-m]",
      "",
  };
}

}  // namespace tova
