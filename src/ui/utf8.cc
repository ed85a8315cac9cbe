/*
 * Converts between UTF-8 bytes and one-code-point-per-cell text, for display and for names that
 * must survive unchanged. DecodeKeepingBytes is the base of the other conversions: a byte that
 * does not decode becomes an escaped code point, which the display functions replace and
 * EncodeKeepingBytes turns back into the byte.
 */
#include "ui/utf8.h"

#include <cstdint>

namespace tova::ui {

namespace {

bool IsShowable(char32_t c) { return !IsControlCharacter(c); }

}  // namespace

std::u32string ScreenCharacters(std::string_view text, bool keep_line_ends) {
  std::u32string out = DecodeKeepingBytes(text);
  for (char32_t& c : out) {
    const bool kept_line_end = keep_line_ends && (c == U'\n' || c == U'\r');
    if (IsEscapedByte(c) || (!IsShowable(c) && !kept_line_end)) c = U'?';
  }
  return out;
}

std::u32string DecodeKeepingBytes(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const int length = DecodeUtf8(text, i, c);
    if (length > 0) {
      out += c;
      i += static_cast<size_t>(length);
    } else {
      out += EscapedByte(static_cast<uint8_t>(text[i]));
      // Only one byte is given up, so decoding starts again at the very next one.
      ++i;
    }
  }
  return out;
}

std::string EncodeKeepingBytes(std::u32string_view characters) {
  std::string out;
  out.reserve(characters.size());
  for (char32_t c : characters) {
    if (IsEscapedByte(c)) {
      // U+DCFF gives back the byte 0xFF.
      out += static_cast<char>(c - U'\xDC00');
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

char32_t NameCell(char32_t c) {
  if (IsEscapedByte(c)) return U'\uFFFD';
  return IsShowable(c) ? c : U'?';
}

std::u32string NameCells(std::string_view name) {
  std::u32string cells = DecodeKeepingBytes(name);
  // Replaced one for one, so a cell's index is also its character's index in DecodeKeepingBytes.
  for (char32_t& c : cells) c = NameCell(c);
  return cells;
}

std::string FitToCells(std::string_view text, int cells) {
  const std::u32string characters = DecodeKeepingBytes(text);
  // With cells at 0 or below the text comes back uncut.
  if (cells <= 0 || characters.size() <= static_cast<size_t>(cells)) return std::string(text);
  const auto kept = static_cast<size_t>(cells - 1);
  // For 10 cells, 9 characters are kept: 4 from the start and 5 from the end, the odd one going to
  // the end. For 1 cell only the mark is left.
  const size_t head = kept / 2;
  std::u32string fitted = characters.substr(0, head);
  fitted += kCutMark;
  fitted += characters.substr(characters.size() - (kept - head));
  return EncodeKeepingBytes(fitted);
}

}  // namespace tova::ui
