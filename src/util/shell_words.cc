#include "util/shell_words.h"

#include <cstdint>

#include "util/utf8.h"

namespace tova {

namespace {

bool IsSafe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_./-+=:,@%").find(c) != std::string_view::npos;
}

// The characters of text, and whether each must be escaped: a control
// character, or a byte that is no part of valid UTF-8 (a Latin-1 name),
// which a terminal cannot show and a paste cannot give back.
template <typename Visit>
void ForEachPiece(std::string_view text, Visit visit) {
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const int length = DecodeUtf8(text, i, c);
    const size_t n = length > 0 ? static_cast<size_t>(length) : 1;
    const bool escaped = length <= 0 || IsControlCharacter(c);
    visit(text.substr(i, n), escaped);
    i += n;
  }
}

bool HoldsControl(std::string_view text) {
  bool found = false;
  ForEachPiece(text, [&](std::string_view, bool control) { found = found || control; });
  return found;
}

std::string Escape(uint8_t byte) {
  switch (byte) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    default:
      break;
  }
  // Always three octal digits, so that a digit after it is never taken in.
  return {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
          static_cast<char>('0' + (byte & 7))};
}

std::string DollarQuoted(std::string_view text) {
  std::string quoted = "$'";
  ForEachPiece(text, [&](std::string_view piece, bool control) {
    for (char c : piece) {
      if (control) {
        quoted += Escape(static_cast<uint8_t>(c));
      } else if (c == '\'' || c == '\\') {
        quoted += '\\';
        quoted += c;
      } else {
        quoted += c;
      }
    }
  });
  return quoted + "'";
}

}  // namespace

std::string ShellQuoted(std::string_view word) {
  if (HoldsControl(word)) return DollarQuoted(word);
  bool safe = !word.empty();
  for (char c : word) safe = safe && IsSafe(c);
  if (safe) return std::string(word);
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ShellCommand(std::string_view program, const std::vector<std::string>& arguments) {
  std::string command(program);
  for (const std::string& a : arguments) command += " " + ShellQuoted(a);
  return command;
}

std::string ShownName(std::string_view name) { return HoldsControl(name) ? DollarQuoted(name) : std::string(name); }

std::string QuotedName(std::string_view name) {
  // $'...' is quoted already; quotes around it would be read as part of it.
  if (HoldsControl(name)) return DollarQuoted(name);
  std::string quoted(1, '\'');
  quoted += ShownName(name);
  quoted += '\'';
  return quoted;
}

}  // namespace tova
