#include "ui/utf8.h"

#include <cstdint>

namespace tova::ui {

namespace {

bool IsShowable(char32_t c) { return !IsControlCharacter(c); }

}  // namespace

std::u32string ScreenCharacters(std::string_view text, bool keep_line_ends) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const int length = DecodeUtf8(text, i, c);
    const bool line_end = c == '\n' || c == '\r';
    if (length > 0 && (IsShowable(c) || (keep_line_ends && line_end))) {
      out += c;
      i += static_cast<size_t>(length);
    } else {
      out += U'?';
      ++i;
    }
  }
  return out;
}

}  // namespace tova::ui
