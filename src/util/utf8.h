#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tova {

// The character of the UTF-8 sequence that starts at text[at], in c: the
// sequence's length (1 to 4), or 0 where no valid sequence starts (a stray
// or cut byte, an overlong form, a surrogate, a value past U+10FFFF).
int DecodeUtf8(std::string_view text, size_t at, char32_t& c);

void AppendUtf8(std::string& out, char32_t c);

// Whether the whole of text is valid UTF-8.
bool IsUtf8(std::string_view text);

// The characters a terminal acts on rather than shows: C0, DEL and C1.
inline bool IsControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Text for one plain output line: control characters (C0, DEL, the C1
// controls U+0080-U+009F, and the bytes 0x80-0x9F outside UTF-8, which an
// 8-bit terminal reads as C1) become '?', so that no byte of a message can
// move the cursor, end the line or start an escape sequence. Every other
// byte stays, UTF-8 or not (file names in the system's own encoding).
std::string PlainLineText(std::string_view text);

}  // namespace tova
