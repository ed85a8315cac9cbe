/*
 * Edits one line of text as code points and draws the part that fits its columns. Handle sends
 * characters to Type and treats other keys as cursor moves or erasures; both work on text_,
 * cursor_ and selected_. Draw alone adjusts scroll_, so the visible part follows the cursor only
 * when the field is drawn. Bytes that are not UTF-8 are kept through Start and text().
 */
#include "ui/field_editor.h"

#include <algorithm>

#include "ui/session.h"
#include "ui/utf8.h"

namespace tova::ui {

namespace {

// Exchanges bits 0-2 with bits 4-6 and leaves the bright bit on the foreground: 0x1F becomes 0x79.
// Bit 7 is dropped.
uint8_t Swapped(uint8_t attribute) {
  return static_cast<uint8_t>(((attribute & 0x07) << 4) | ((attribute >> 4) & 0x07) | (attribute & 0x08));
}

char32_t UpperCaseLetter(char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Keys as switch labels.
constexpr int Code(Key key) { return static_cast<int>(key); }

}  // namespace

std::optional<char32_t> TypedCharacter(Key key) {
  if (IsPrintableKey(key)) return static_cast<char32_t>(KeyChar(key));
  if (IsCharacterKey(key)) {
    const char32_t c = KeyCharacter(key);
    return IsControlCharacter(c) ? std::nullopt : std::optional<char32_t>(c);
  }
  const int code = static_cast<int>(key);
  if (code >= 0x80 && code <= 0xFF) return EscapedByte(static_cast<uint8_t>(code));
  return std::nullopt;
}

ColourPair SelectedColours(ColourPair colours) { return {Swapped(colours.colour), Swapped(colours.mono)}; }

bool AnyCharacter(char32_t) { return true; }
bool HexDigitOrBlank(char32_t c) {
  return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
bool NumberCharacter(char32_t c) { return c == ' ' || c == '-' || c == '+' || (c >= '0' && c <= '9'); }

// Length and width are at least 1, which the scrolling arithmetic in Draw relies on.
FieldEditor::FieldEditor(Canvas canvas, int column, int row, int max_length, int width, ColourPair colours,
                         Accepts accepts, bool upper_case)
    : canvas_(canvas), column_(column), row_(row), max_length_(std::max(max_length, 1)), width_(std::max(width, 1)),
      colours_(colours), accepts_(accepts), upper_case_(upper_case) {}

void FieldEditor::Start(std::string_view text) {
  text_ = DecodeKeepingBytes(text);
  cursor_ = text_.size();
  scroll_ = 0;
  selected_ = !text_.empty();
}

std::string FieldEditor::text() const { return EncodeKeepingBytes(text_); }

void FieldEditor::Handle(Key key, Session& session) {
  // Comes before selected_ is cleared, because Type needs it to know whether to replace the
  // preset.
  if (const std::optional<char32_t> c = TypedCharacter(key)) {
    Type(*c, session);
    return;
  }
  // Even a key without a use here ends the selection; the text stays.
  selected_ = false;
  switch (static_cast<int>(key)) {
    case Code(Key::kLeft): case Code(CtrlKey('B')): if (cursor_ > 0) --cursor_; break;
    case Code(Key::kRight): case Code(CtrlKey('F')): if (cursor_ < text_.size()) ++cursor_; break;
    case Code(Key::kHome): case Code(CtrlKey('A')): cursor_ = 0; break;
    case Code(Key::kEnd): case Code(CtrlKey('E')): cursor_ = text_.size(); break;
    case Code(Key::kBackspace):
    case Code(Key::kCtrlH):
      if (cursor_ > 0) text_.erase(--cursor_, 1);
      break;
    case Code(Key::kDelete):
      if (cursor_ < text_.size()) text_.erase(cursor_, 1);
      break;
    case Code(CtrlKey('U')): case Code(CtrlKey('Y')):
      text_.clear();
      cursor_ = 0;
      break;
    case Code(CtrlKey('K')): text_.erase(cursor_); break;
    case Code(CtrlKey('W')): case Code(Key::kAltBackspace): {
      const size_t start = WordStart();
      text_.erase(start, cursor_ - start);
      cursor_ = start;
      break;
    }
    default: break;
  }
}

size_t FieldEditor::WordStart() const {
  // A word of a name ends at a blank or a slash, as the shell's rubout of
  // a file name has it: the blanks and slashes just before it go too.
  auto separates = [](char32_t c) { return c == U' ' || c == U'/'; };
  // Two passes back: first over separators, then over the word. In "src/ui/" with the cursor at 7,
  // the first stops at 6 and the second at 4, so "ui/" is erased.
  size_t at = cursor_;
  while (at > 0 && separates(text_[at - 1])) --at;
  while (at > 0 && !separates(text_[at - 1])) --at;
  return at;
}

void FieldEditor::Type(char32_t c, Session& session) {
  // Converted before the test, so accepts_ sees the letter that would be stored.
  if (upper_case_ || accepts_ == HexDigitOrBlank) c = UpperCaseLetter(c);
  if (!accepts_(c)) {
    session.Bell();
    return;
  }
  // Done after the refusal above, so a refused character leaves the preset selected, and before
  // the length test, so a preset that fills the field can still be replaced.
  if (selected_) {
    text_.clear();
    cursor_ = 0;
    selected_ = false;
  }
  if (text_.size() >= static_cast<size_t>(max_length_)) {
    session.Bell();
    return;
  }
  text_.insert(cursor_++, 1, c);
}

void FieldEditor::Draw() {
  // The cursor of a full field rests on its last character.
  const size_t shown_cursor =
      (cursor_ == text_.size() && text_.size() >= static_cast<size_t>(max_length_) && cursor_ > 0) ? cursor_ - 1
                                                                                                  : cursor_;
  if (shown_cursor < scroll_) scroll_ = shown_cursor;
  // Scrolls just far enough to put the cursor in the last column: with width 10 and cursor 12,
  // scroll_ becomes 3.
  if (shown_cursor >= scroll_ + width_) scroll_ = shown_cursor - width_ + 1;
  for (int i = 0; i < width_; ++i) {
    const size_t index = scroll_ + i;
    const bool used = index < text_.size();
    const char32_t c = used ? NameCell(text_[index]) : U' ';
    canvas_.Cells(column_ + i, row_, std::u32string_view(&c, 1), selected_ && used ? SelectedColours(colours_) : colours_);
  }
  canvas_.PlaceCursor(column_ + static_cast<int>(shown_cursor - scroll_), row_);
}

}  // namespace tova::ui
