#pragma once

#include <string>
#include <string_view>

namespace tova {

// A word as the shell reads it back: as it is when it holds only letters,
// digits and a few safe marks, in '...' when it holds other printable
// characters, and as $'...' with escapes (\n, \033, \233) when it holds a
// control character (C0, DEL, C1, or a byte 0x80-0x9F outside UTF-8), so
// that the word never acts on the terminal that shows it.
std::string ShellQuoted(std::string_view word);

// A file name in a line of text for a terminal: as it is, unless it holds a
// control character; then as $'...' with escapes, as GNU ls shows it, so
// that the line stays one line and the name can be typed back exactly.
std::string ShownName(std::string_view name);
// The same in single quotes, for a message: 'archive/memo.wp'.
std::string QuotedName(std::string_view name);

}  // namespace tova
