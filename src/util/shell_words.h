#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tova {

// A word as the shell reads it back: as it is when it holds only letters,
// digits and a few safe marks, in '...' when it holds other printable
// characters, and as $'...' with escapes (\n, \033, \233, \351) when it
// holds a control character (C0, DEL, C1) or a byte that is no part of
// valid UTF-8, as GNU ls quotes it: the word never acts on the terminal
// that shows it, and pasted back it names the very bytes.
std::string ShellQuoted(std::string_view word);

// A command line to paste back: program as it is (say "tova-scan combine"),
// then each argument ShellQuoted, a blank before each.
std::string ShellCommand(std::string_view program, const std::vector<std::string>& arguments);

// A file name in a line of text for a terminal: as it is, unless it holds a
// control character or a byte that is no UTF-8; then as $'...' with
// escapes, as GNU ls shows it, so that the line stays one line of UTF-8 and
// the name can be typed back exactly.
std::string ShownName(std::string_view name);
// The same in single quotes, for a message: 'archive/memo.wp' (a $'...'
// name stands as it is).
std::string QuotedName(std::string_view name);

}  // namespace tova
