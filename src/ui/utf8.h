#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/utf8.h"

namespace tova::ui {

// What a text shows on the screen, one code point per cell: valid UTF-8 is
// decoded, control characters and stray bytes show as '?'. '\n' and '\r'
// are kept when keep_line_ends is set (the console needs them).
std::u32string ScreenCharacters(std::string_view text, bool keep_line_ends = false);

// A file name as characters with its stray bytes kept: valid UTF-8 is
// decoded, and a byte that starts no valid sequence (always 0x80 or more)
// becomes U+DC00 + byte, a lone surrogate that no UTF-8 text holds. So a
// name is edited character by character and still gives back its own
// bytes (EncodeKeepingBytes).
std::u32string DecodeKeepingBytes(std::string_view text);
std::string EncodeKeepingBytes(std::u32string_view characters);
inline constexpr char32_t EscapedByte(uint8_t byte) { return U'\xDC00' + byte; }
inline constexpr bool IsEscapedByte(char32_t c) { return c >= U'\xDC80' && c <= U'\xDCFF'; }
// The cell that shows one such character: a stray byte as U+FFFD, a
// control character as '?', anything else as it is.
char32_t NameCell(char32_t c);
// The cells of a name: NameCell of each of its characters.
std::u32string NameCells(std::string_view name);

// The character that marks where a text too long for its place was cut
// (shown as '~' on a terminal without UTF-8).
inline constexpr char32_t kCutMark = U'\u2026';
// UTF-8 text in at most cells cells, one a character: as it is when it
// fits; otherwise its start and its end with kCutMark between them in place
// of its middle, so that two names that differ only towards their end (a
// number, a date, an extension) still differ on the screen.
std::string FitToCells(std::string_view text, int cells);

using tova::AppendUtf8;
using tova::PlainLineText;

}  // namespace tova::ui
