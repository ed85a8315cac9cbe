#pragma once

// Text made safe for the HTML page: escaped for an element or an attribute,
// control characters shown rather than acted on, file names that are not
// UTF-8 quoted the way GNU ls quotes them.

#include <cstdint>
#include <string>
#include <string_view>

namespace tova::scan {

// text escaped for an element's content or a quoted attribute: & < > " '
// as references; a C0 control other than tab and line end, DEL or a C1
// control shown as its control picture (U+2400 on) or U+FFFD; a byte that
// is not part of valid UTF-8 as U+FFFD. The page stays valid UTF-8 whatever
// it is given.
void AppendHtml(std::string& out, std::string_view text);
std::string Html(std::string_view text);
// The same without the escapes of markup: text to hand the page's script,
// which escapes it as it writes it.
std::string VisibleText(std::string_view text);

// A file name as the page shows it: as it is where it is UTF-8 and holds no
// control character, else as $'...' with such bytes as escapes (\n, \t,
// \351), as GNU ls shows it: $'caf\351-latin1.wp'.
std::string PageName(std::string_view name);

// A word of a command line as the shell reads it back, in valid UTF-8:
// quoted as ShellQuoted quotes it, or as $'...' where it is not UTF-8.
std::string ShownWord(std::string_view word);

// The anchor of a file's card: "f" and 16 hex digits of the SHA-256 of its
// name's bytes, the same in every run that names the file the same way.
std::string CardAnchor(std::string_view path);

// A byte count for a person: "912 B", "4.6 KiB", "1.2 MiB", "3.0 GiB".
std::string ShortBytes(int64_t bytes);

// An offset in upper-case hex digits, as tova's -d takes it: "1BAB".
std::string HexOffset(int64_t offset);


}  // namespace tova::scan
