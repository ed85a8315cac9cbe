#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tova {

inline constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// Removes every c at the start (TrimLeading) or the end (TrimTrailing).
void TrimLeading(std::string& text, char c);
void TrimTrailing(std::string& text, char c);
// a to z become A to Z; every other byte stays.
void UpperCaseLetters(std::string& text);
std::string UpperCase(std::string text);

// Inline: the repair engine asks it for every marker it may write.
inline bool BytesEqual(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

// Number of leading characters of text that occur in chars.
size_t LeadingSpan(std::string_view chars, std::string_view text);

// The -d hex test. Rewrites text in place: blanks trimmed at both ends, then
// a leading "$" or else a trailing lower-case "h" removed, then (for 1 to 8
// characters) upper-cased. True when 1 to 8 hex digits remain.
bool IsHexText(std::string& text);

// Hex digits to a 32-bit value with wrap-around, read as signed: FFFFFFFF
// gives -1. A character outside kHexDigits counts as digit 0; an empty text
// gives 0.
int32_t HexTextToValue(std::string_view text);

// Upper-case hex digits, with leading zeros up to at_least of them: the
// form -d reads back (IsHexText, HexTextToValue) and the hex view shows.
std::string HexDigits(uint64_t value, int at_least = 1);
// Eight of them: HexDigits(value, 8).
std::string HexText(uint32_t value);

// Decimal with a comma between groups of three digits: -1,234,567.
std::string GroupedNumberText(int64_t value);

// The standard base64 of bytes, padded (RFC 4648).
std::string Base64(std::string_view bytes);

// A time in seconds since 1970 as strftime's format has it, in UTC
// ("%Y-%m-%d": 2027-01-03); "" for a time before 1970.
std::string UtcText(int64_t seconds, const char* format);

bool HasWildcard(std::string_view text);

// The six console lines of the start-up banner: the title, four lines of
// attribution holding attribution, and an empty line.
std::vector<std::string> BannerLines(std::string_view title, std::string_view attribution);

}  // namespace tova
