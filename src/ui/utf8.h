#pragma once

#include <string>
#include <string_view>

#include "util/utf8.h"

namespace tova::ui {

// What a text shows on the screen, one code point per cell: valid UTF-8 is
// decoded, control characters and stray bytes show as '?'. '\n' and '\r'
// are kept when keep_line_ends is set (the console needs them).
std::u32string ScreenCharacters(std::string_view text, bool keep_line_ends = false);

using tova::AppendUtf8;
using tova::PlainLineText;

}  // namespace tova::ui
