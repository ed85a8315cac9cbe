/*
 * Decodes and encodes UTF-8 one character at a time. DecodeUtf8 holds all the validity rules;
 * PlainLineText and IsUtf8 walk a text by the length it returns. They differ at a 0: IsUtf8 stops
 * there, while PlainLineText handles that one byte alone and goes on.
 */
#include "util/utf8.h"

#include <cstdint>

namespace tova {

// at must lie inside text, as the lead byte is read unchecked. c is written only on success.
int DecodeUtf8(std::string_view text, size_t at, char32_t& c) {
  const auto lead = static_cast<uint8_t>(text[at]);
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  // C0 and C1 could only start overlong forms, and F5 up only values past U+10FFFF, so none of
  // them is a lead byte.
  const int length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                     : lead >= 0xF0 && lead <= 0xF4                                 ? 4
                                                                                    : 0;
  // Tested before the loop, which would otherwise read past the end of a cut sequence.
  if (length == 0 || at + static_cast<size_t>(length) > text.size()) return 0;
  char32_t value = length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(text[at + static_cast<size_t>(k)]);
    if ((next & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (next & 0x3F);
  }
  // Overlong three- and four-byte forms decode below their range.
  if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000)) return 0;
  if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return 0;
  c = value;
  return length;
}

// c is not checked: a surrogate would be written as three bytes that DecodeUtf8 refuses.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string PlainLineText(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const int length = DecodeUtf8(text, i, c);
    if (length > 0) {
      if (IsControlCharacter(c)) {
        line += '?';
      } else {
        line.append(text.substr(i, static_cast<size_t>(length)));
      }
      i += static_cast<size_t>(length);
      continue;
    }
    const auto byte = static_cast<uint8_t>(text[i]);
    // Judged by its own value: a stray 0x9B becomes '?', a stray 0xE9 stays.
    line += IsControlCharacter(byte) ? '?' : static_cast<char>(byte);
    ++i;
  }
  return line;
}

bool IsUtf8(std::string_view text) {
  char32_t c = 0;
  for (size_t at = 0; at < text.size();) {
    const int n = DecodeUtf8(text, at, c);
    // Returning here also keeps the loop from standing still, since a length of 0 would not
    // advance it.
    if (n == 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace tova
