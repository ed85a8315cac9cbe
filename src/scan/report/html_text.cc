/*
 * Turns arbitrary bytes into text that can be shown in the HTML page or on a command line, by
 * decoding one UTF-8 sequence at a time and replacing what does not decode or would act as a
 * control. AppendShown makes that walk for text with and without markup escapes; names and command
 * words that cannot stand as they are go through DollarQuoted instead. What PageName and ShownWord
 * return may still hold markup characters, so it needs AppendHtml or Html before it goes into an
 * element.
 */
#include "scan/report/html_text.h"

#include <cstdio>

#include "util/sha256.h"
#include "util/shell_words.h"
#include "util/text.h"
#include "util/utf8.h"

namespace tova::scan {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Whether name can be shown as it is: valid UTF-8 without a control
// character.
bool PlainName(std::string_view name) {
  for (size_t at = 0; at < name.size();) {
    char32_t c = 0;
    const int n = DecodeUtf8(name, at, c);
    if (n == 0 || IsControlCharacter(c)) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

void AppendEscape(std::string& out, uint8_t byte) {
  switch (byte) {
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    default:
      break;
  }
  // Three octal digits always, so that a digit after it is never taken in.
  out += '\\';
  // A byte has eight bits, so the first digit is at most 3 and needs no mask: 0xE9 gives 3, 5 and
  // 1.
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

std::string DollarQuoted(std::string_view name) {
  std::string quoted = "$'";
  for (size_t at = 0; at < name.size();) {
    char32_t c = 0;
    const int n = DecodeUtf8(name, at, c);
    if (n == 0 || IsControlCharacter(c)) {
      // A control character of two bytes (C1) is escaped byte by byte too.
      const size_t count = n == 0 ? 1 : static_cast<size_t>(n);
      for (size_t k = 0; k < count; ++k) AppendEscape(quoted, static_cast<uint8_t>(name[at + k]));
      at += count;
      continue;
    }
    // Inside $'...' a bare quote would end the word and a bare backslash would start an escape, so
    // both get a backslash.
    if (c == '\'' || c == '\\') quoted += '\\';
    quoted.append(name.substr(at, static_cast<size_t>(n)));
    at += static_cast<size_t>(n);
  }
  return quoted + "'";
}

// The text with what would act rather than show replaced, and with markup
// escaped where escape is true.
template <bool escape>
void AppendShown(std::string& out, std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const char b = text[at];
    // The common case first: plain ASCII.
    if (static_cast<unsigned char>(b) >= 0x20 && static_cast<unsigned char>(b) < 0x7F) {
      if (!escape) {
        out += b;
      } else if (b == '&') {
        out += "&amp;";
      } else if (b == '<') {
        out += "&lt;";
      } else if (b == '>') {
        out += "&gt;";
      } else if (b == '"') {
        out += "&quot;";
      } else if (b == '\'') {
        out += "&#39;";
      } else {
        out += b;
      }
      ++at;
      continue;
    }
    char32_t c = 0;
    const int n = DecodeUtf8(text, at, c);
    if (n == 0) {
      out += kReplacement;
      // Only one byte is passed over, so a valid character right after a bad byte is still found;
      // three bad bytes in a row show as three marks.
      ++at;
      continue;
    }
    if (c == '\t' || c == '\n') {
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      AppendUtf8(out, 0x2400 + c);  // the control pictures: NUL is U+2400
    } else if (c == 0x7F) {
      // DEL's picture stands apart from the row used above: 0x2400 + 0x7F would be another
      // character.
      AppendUtf8(out, 0x2421);
    } else if (IsControlCharacter(c)) {
      out += kReplacement;
    } else {
      out.append(text.substr(at, static_cast<size_t>(n)));
    }
    at += static_cast<size_t>(n);
  }
}

}  // namespace

void AppendHtml(std::string& out, std::string_view text) { AppendShown<true>(out, text); }

std::string VisibleText(std::string_view text) {
  std::string out;
  AppendShown<false>(out, text);
  return out;
}

std::string Html(std::string_view text) {
  std::string out;
  AppendHtml(out, text);
  return out;
}

std::string PageName(std::string_view name) { return PlainName(name) ? std::string(name) : DollarQuoted(name); }

// Unlike PageName, a control character alone does not lead to $'...' here; only a byte that does
// not decode does.
std::string ShownWord(std::string_view word) {
  for (size_t at = 0; at < word.size();) {
    char32_t c = 0;
    const int n = DecodeUtf8(word, at, c);
    if (n == 0) return DollarQuoted(word);
    at += static_cast<size_t>(n);
  }
  return ShellQuoted(word);
}

std::string CardAnchor(std::string_view path) {
  return "f" + Sha256Of(path).substr(0, 16);
}

std::string ShortBytes(int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes);
  int unit = -1;
  // bytes is at least 1024 here, so the loop runs once or more and unit is never -1 when it
  // indexes kUnits. 4710 is divided once to 4.599 and gives "4.6 KiB"; past TiB the division stops
  // and the number just grows.
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string HexOffset(int64_t offset) { return HexDigits(static_cast<uint64_t>(offset)); }


}  // namespace tova::scan
