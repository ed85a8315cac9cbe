// The prompt editor: a line of text, a number in a range, one key from a
// set, yes or no. The screen shows the prompt and its field; in line mode
// the prompt and the answer taken go to standard error as one line.

#include "ui/prompt.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>

#include "ui/keys.h"
#include "ui/toolkit_state.h"
#include "ui/utf8.h"
#include "ui/widget.h"
#include "util/text.h"

namespace tova::ui {

namespace {

constexpr int kPromptPair = 8;
constexpr int kFieldPair = 11;

bool Has(const PromptEditor* e, PromptOption option) { return (e->options & option) != 0; }

const PromptEditor& EditorOrDefault(const PromptEditor* e) {
  static const PromptEditor kDefault{kProgramColours, kTrimBlanks};
  return e ? *e : kDefault;
}

// Where a prompt stands on the screen and what cuts it.
struct Placement {
  Area clip;
  int column;  // absolute
  int row;
};

Placement Place(const PromptEditor& e, int row, int column) {
  const ToolkitState& s = Toolkit();
  const Area area = Has(&e, kRelativePlacement) ? ActiveArea() : s.screen.Whole();
  return {area, area.left + column - 1, area.top + row - 1};
}

// Draws the prompt; returns the absolute column where its field starts.
int DrawPrompt(const PromptEditor& e, const Placement& p, std::string_view prompt) {
  const std::u32string cells = ScreenCharacters(prompt);
  PutText(p.clip, p.column, p.row, cells, PairAttribute(e.colours, kPromptPair));
  return p.column + static_cast<int>(cells.size());
}

// The field shows selected text with foreground and background swapped.
uint8_t SelectedAttribute(uint8_t attribute) {
  return static_cast<uint8_t>(((attribute & 0x07) << 4) | ((attribute >> 4) & 0x07) | (attribute & 0x08));
}

// A field holds characters, stray bytes of a name among them (utf8.h);
// each shows in one cell.
char32_t FieldCharacter(char32_t c) { return NameCell(c); }

// The character a key types into a field: printable ASCII, a character
// typed as UTF-8, or a byte that starts none (a name in another encoding
// keeps it). Nothing for control keys, named keys and C1 controls.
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

// Line mode: the prompt is written before the key is awaited, so that a
// person at a terminal sees the question; the answer completes the line.
// Keys from a terminal are shown as they are taken, since raw mode does not
// echo them.
class LinePrompt {
 public:
  explicit LinePrompt(std::string_view shown) { PopupWrite(PlainLineText(shown)); }
  // The field's text as it stands now; only what changed is written.
  void Show(std::u32string_view text) {
    if (!Toolkit().echo_keys) return;
    std::u32string now;
    for (char32_t c : text) now += FieldCharacter(c);
    size_t same = 0;
    while (same < shown_.size() && same < now.size() && shown_[same] == now[same]) ++same;
    std::string bytes;
    for (size_t i = same; i < shown_.size(); ++i) bytes += "\b \b";
    for (size_t i = same; i < now.size(); ++i) AppendUtf8(bytes, now[i]);
    if (!bytes.empty()) PopupWrite(bytes);
    shown_ = std::move(now);
  }
  void Answer(std::string_view answer) {
    if (Toolkit().echo_keys) {
      Show(DecodeKeepingBytes(answer));
    } else {
      PopupWrite(PlainLineText(answer));
    }
    PopupWrite("\n");
    answered_ = true;
  }
  ~LinePrompt() {
    if (!answered_) PopupWrite("\n");
  }

 private:
  bool answered_ = false;
  std::u32string shown_;
};

using Accepts = bool (*)(char32_t c);

bool AnyCharacter(char32_t) { return true; }
bool HexDigitOrBlank(char32_t c) { return c == ' ' || (c < 0x80 && std::isxdigit(static_cast<int>(c))); }
bool NumberCharacter(char32_t c) {
  return c == ' ' || c == '-' || c == '+' || (c >= '0' && c <= '9');
}

char32_t UpperCaseLetter(char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// One line of text being edited in a field of width columns.
class FieldEditor {
 public:
  FieldEditor(const PromptEditor& e, const Placement& p, int field_column, int max_length, int width,
              Accepts accepts, bool upper_case)
      : e_(e), clip_(p.clip), row_(p.row), column_(field_column), max_length_(std::max(max_length, 1)),
        width_(std::max(width, 1)), accepts_(accepts), upper_case_(upper_case) {}

  void Start(std::string_view text) {
    text_ = DecodeKeepingBytes(text);
    cursor_ = text_.size();
    scroll_ = 0;
    selected_ = !text_.empty();
  }
  // The field's text as bytes: its characters in UTF-8, stray bytes as
  // they came.
  std::string text() const { return EncodeKeepingBytes(text_); }
  const std::u32string& characters() const { return text_; }

  // Edits by one key; keys the field has no use for are ignored.
  void Handle(Key key) {
    if (const std::optional<char32_t> c = TypedCharacter(key)) {
      Type(*c);
      return;
    }
    selected_ = false;
    switch (key) {
      case Key::kLeft: if (cursor_ > 0) --cursor_; break;
      case Key::kRight: if (cursor_ < text_.size()) ++cursor_; break;
      case Key::kHome: cursor_ = 0; break;
      case Key::kEnd: cursor_ = text_.size(); break;
      case Key::kBackspace:
      case Key::kCtrlH:
        if (cursor_ > 0) text_.erase(--cursor_, 1);
        break;
      case Key::kDelete:
        if (cursor_ < text_.size()) text_.erase(cursor_, 1);
        break;
      default: break;
    }
  }
  // A refused entry stays, selected, so that typing replaces it.
  void Reselect() { selected_ = !text_.empty(); }

  void Draw() {
    ToolkitState& s = Toolkit();
    // The cursor of a full field rests on its last character.
    const size_t shown_cursor =
        (cursor_ == text_.size() && text_.size() >= static_cast<size_t>(max_length_) && cursor_ > 0)
            ? cursor_ - 1
            : cursor_;
    if (shown_cursor < scroll_) scroll_ = shown_cursor;
    if (shown_cursor >= scroll_ + width_) scroll_ = shown_cursor - width_ + 1;
    const uint8_t attribute = PairAttribute(e_.colours, kFieldPair);
    for (int i = 0; i < width_; ++i) {
      const size_t index = scroll_ + i;
      const bool used = index < text_.size();
      const char32_t c = used ? FieldCharacter(text_[index]) : U' ';
      PutText(clip_, column_ + i, row_, std::u32string_view(&c, 1),
              selected_ && used ? SelectedAttribute(attribute) : attribute);
    }
    s.cursor_column = std::clamp(column_ + static_cast<int>(shown_cursor - scroll_), 1, s.screen.width());
    s.cursor_row = std::clamp(row_, 1, s.screen.height());
  }

 private:
  void Type(char32_t c) {
    if (upper_case_ || accepts_ == HexDigitOrBlank) c = UpperCaseLetter(c);
    if (!accepts_(c)) {
      Beep();
      return;
    }
    if (selected_) {
      text_.clear();
      cursor_ = 0;
      selected_ = false;
    }
    if (text_.size() >= static_cast<size_t>(max_length_)) {
      Beep();
      return;
    }
    text_.insert(cursor_++, 1, c);
  }

  const PromptEditor& e_;
  Area clip_;
  int row_;
  int column_;
  int max_length_;
  int width_;
  Accepts accepts_;
  bool upper_case_;
  std::u32string text_;
  size_t cursor_ = 0;
  size_t scroll_ = 0;
  bool selected_ = false;
};

// A field on the run loop: Enter ends it taken, Esc ends it left as it
// was. With a check, an entry that fails it is refused with the bell and
// stays, selected.
class FieldWidget : public Widget {
 public:
  using Check = std::function<bool(const std::string& text)>;
  FieldWidget(FieldEditor& field, LinePrompt& line, Check check = nullptr)
      : field_(field), line_(line), check_(std::move(check)) {}

  void Draw() override {
    field_.Draw();
    line_.Show(field_.characters());
  }
  KeyResult HandleKey(Key key) override {
    if (key == Key::kEscape) return KeyResult::kDone;
    if (key != Key::kEnter) {
      field_.Handle(key);
      return KeyResult::kGoOn;
    }
    if (check_ && !check_(field_.text())) {
      Beep();
      field_.Reselect();
      return KeyResult::kGoOn;
    }
    entered_ = true;
    return KeyResult::kDone;
  }
  bool entered() const { return entered_; }

 private:
  FieldEditor& field_;
  LinePrompt& line_;
  Check check_;
  bool entered_ = false;
};

bool ParseNumber(std::string text, long& value) {
  TrimLeading(text, ' ');
  TrimTrailing(text, ' ');
  if (text.empty()) return false;
  size_t digits = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (digits == text.size()) return false;
  for (size_t i = digits; i < text.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  errno = 0;
  const long parsed = std::strtol(text.c_str(), nullptr, 10);
  if (errno == ERANGE) return false;
  value = parsed;
  return true;
}

// Matches a key against the allowed characters, letters in either case.
std::optional<char> AllowedAnswer(Key key, std::string_view allowed) {
  if (!IsByteKey(key) || key == Key::kEnter || key == Key::kEscape) return std::nullopt;
  const char typed = KeyChar(key);
  for (char c : allowed) {
    if (c == typed) return c;
    if (std::isalpha(static_cast<unsigned char>(c)) &&
        std::toupper(static_cast<unsigned char>(c)) == std::toupper(static_cast<unsigned char>(typed)))
      return c;
  }
  return std::nullopt;
}


// A one-character field on the run loop: an allowed key answers at once,
// Enter keeps the answer shown; every other key is ignored.
class ChoiceWidget : public Widget {
 public:
  ChoiceWidget(const Placement& p, int column, uint8_t attribute, std::string_view allowed, char& answer)
      : clip_(p.clip), column_(column), row_(p.row), attribute_(attribute), allowed_(allowed), answer_(answer) {}

  void Draw() override {
    ToolkitState& s = Toolkit();
    const char32_t shown = answered_ ? FieldCharacter(static_cast<unsigned char>(answer_)) : U' ';
    PutText(clip_, column_, row_, std::u32string_view(&shown, 1), attribute_);
    s.cursor_column = std::clamp(column_, 1, s.screen.width());
    s.cursor_row = std::clamp(row_, 1, s.screen.height());
  }
  KeyResult HandleKey(Key key) override {
    if (key == Key::kEnter) {
      answered_ = true;
      return KeyResult::kDone;
    }
    if (std::optional<char> chosen = AllowedAnswer(key, allowed_)) {
      answer_ = *chosen;
      // A script's answer may stand on a line of its own.
      Toolkit().decoder.SkipLineEndOfAnswer();
      answered_ = true;
      return KeyResult::kDone;
    }
    return KeyResult::kGoOn;
  }

 private:
  Area clip_;
  int column_;
  int row_;
  uint8_t attribute_;
  std::string_view allowed_;
  char& answer_;
  bool answered_ = false;
};

}  // namespace

PromptEditor* MakePromptEditor(const ColourSet& colours) {
  auto editor = std::make_unique<PromptEditor>();
  editor->colours = colours;
  editor->options = kTrimBlanks;
  Toolkit().editors.push_back(std::move(editor));
  return Toolkit().editors.back().get();
}

void SetPromptOption(PromptEditor* e, PromptOption option, bool on) {
  if (e == nullptr) return;
  e->options = on ? (e->options | option) : (e->options & ~static_cast<unsigned>(option));
}

void DisposePromptEditor(PromptEditor* e) {
  auto& editors = Toolkit().editors;
  auto it = std::find_if(editors.begin(), editors.end(), [e](const auto& p) { return p.get() == e; });
  if (it != editors.end()) editors.erase(it);
}

bool LastPromptCommand() { return Toolkit().last_prompt_escape; }

void ReadText(PromptEditor* editor, std::string_view prompt, int row, int column, int max_length, int width,
              Picture picture, std::string& text) {
  const PromptEditor& e = EditorOrDefault(editor);
  ToolkitState& s = Toolkit();
  s.last_prompt_escape = false;
  const Placement p = Place(e, row, column);
  LinePrompt line(prompt);
  FieldEditor field(e, p, DrawPrompt(e, p, prompt), max_length, width,
                    picture == Picture::kHexDigitsAndBlank ? HexDigitOrBlank : AnyCharacter,
                    Has(&e, kUpperCaseInput));
  field.Start(text);
  FieldWidget widget(field, line);
  RunWidget(widget);
  if (widget.entered()) {
    text = field.text();
    if (Has(&e, kTrimBlanks)) {
      TrimLeading(text, ' ');
      TrimTrailing(text, ' ');
    }
  } else {
    s.last_prompt_escape = true;
  }
  line.Answer(text);
}

void ReadNumber(PromptEditor* editor, std::string_view prompt, int row, int column, int width, long low,
                long high, long& value) {
  const PromptEditor& e = EditorOrDefault(editor);
  ToolkitState& s = Toolkit();
  s.last_prompt_escape = false;
  const Placement p = Place(e, row, column);
  LinePrompt line(prompt);
  FieldEditor field(e, p, DrawPrompt(e, p, prompt), width, width, NumberCharacter, false);
  field.Start(std::to_string(value));
  long entered = value;
  FieldWidget widget(field, line, [&entered, low, high](const std::string& typed) {
    return ParseNumber(typed, entered) && entered >= low && entered <= high;
  });
  RunWidget(widget);
  if (widget.entered()) {
    value = entered;
  } else {
    s.last_prompt_escape = true;
  }
  line.Answer(std::to_string(value));
}

void ReadChoice(PromptEditor* editor, std::string_view prompt, int row, int column, std::string_view allowed,
                char& answer) {
  const PromptEditor& e = EditorOrDefault(editor);
  ToolkitState& s = Toolkit();
  s.last_prompt_escape = false;
  std::string shown(prompt);
  if (Has(&e, kShowDefaultAnswer)) shown += std::string(" [") + answer + "] ";
  const Placement p = Place(e, row, column);
  LinePrompt line(shown);
  const int field_column = DrawPrompt(e, p, shown);
  ChoiceWidget widget(p, field_column, PairAttribute(e.colours, kFieldPair), allowed, answer);
  RunWidget(widget);
  line.Answer(std::string(1, answer));
}

bool AskYesNo(PromptEditor* editor, std::string_view prompt, int row, int column, bool default_yes) {
  PromptEditor e = EditorOrDefault(editor);
  e.options |= kShowDefaultAnswer;
  char answer = default_yes ? 'Y' : 'N';
  ReadChoice(&e, prompt, row, column, "YN", answer);
  return answer == 'Y';
}

}  // namespace tova::ui
