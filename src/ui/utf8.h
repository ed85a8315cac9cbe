#pragma once

#include <string>
#include <string_view>

namespace tova::ui {

// What a text shows on the screen, one code point per cell: valid UTF-8 is
// decoded, control characters and stray bytes show as '?'. '\n' and '\r'
// are kept when keep_line_ends is set (the console needs them).
std::u32string ScreenCharacters(std::string_view text, bool keep_line_ends = false);

void AppendUtf8(std::string& out, char32_t c);

// Text for one plain output line: control bytes (0x00-0x1F, 0x7F) become
// '?', so that no byte of a message can move the cursor, end the line or
// start an escape sequence. Bytes from 0x80 on stay (UTF-8 file names).
std::string PlainLineText(std::string_view text);

}  // namespace tova::ui
