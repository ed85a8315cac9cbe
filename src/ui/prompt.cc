// The prompts: each a widget on the run loop, drawn where the editor's
// placement puts it, with its line on the pop-up stream in line mode.

#include "ui/prompt.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>

#include "ui/canvas.h"
#include "ui/field_editor.h"
#include "ui/keys.h"
#include "ui/utf8.h"
#include "ui/widget.h"
#include "util/text.h"

namespace tova::ui {

namespace {

// Where a prompt stands on the screen and what cuts it: the active window's
// interior with kRelativePlacement, else the whole screen; row and column
// count inside it.
struct Placement {
  Area clip;
  int column;
  int row;
};

Placement Place(const PromptEditor& e, int row, int column) {
  const Session& s = e.session();
  return {e.Has(kRelativePlacement) ? s.ActiveArea() : s.screen().Whole(), column, row};
}

// Draws the prompt; returns the column (inside the placement) where its
// field starts.
int DrawPrompt(const PromptEditor& e, const Placement& p, std::string_view prompt) {
  const std::u32string cells = ScreenCharacters(prompt);
  Canvas(e.session(), p.clip).Cells(p.column, p.row, cells, PairOf(e.colours(), Role::kPrompt));
  return p.column + static_cast<int>(cells.size());
}

// Line mode: the prompt is written before the key is awaited, so that a
// person at a terminal sees the question; the answer completes the line.
// Keys from a terminal are shown as they are taken, since raw mode does not
// echo them.
class LinePrompt {
 public:
  LinePrompt(Session& session, std::string_view shown) : session_(session) {
    session_.WritePopup(PlainLineText(shown));
  }
  ~LinePrompt() {
    if (!answered_) session_.WritePopup("\n");
  }
  LinePrompt(const LinePrompt&) = delete;
  LinePrompt& operator=(const LinePrompt&) = delete;

  // The field's characters as they stand now; only what changed is written.
  void Show(std::u32string_view text) {
    if (!session_.EchoesKeys()) return;
    std::u32string now;
    for (char32_t c : text) now += NameCell(c);
    size_t same = 0;
    while (same < shown_.size() && same < now.size() && shown_[same] == now[same]) ++same;
    std::string bytes;
    for (size_t i = same; i < shown_.size(); ++i) bytes += "\b \b";
    for (size_t i = same; i < now.size(); ++i) AppendUtf8(bytes, now[i]);
    if (!bytes.empty()) session_.WritePopup(bytes);
    shown_ = std::move(now);
  }
  void Answer(std::string_view answer) {
    if (session_.EchoesKeys()) {
      Show(DecodeKeepingBytes(answer));
    } else {
      session_.WritePopup(PlainLineText(answer));
    }
    session_.WritePopup("\n");
    answered_ = true;
  }

 private:
  Session& session_;
  bool answered_ = false;
  std::u32string shown_;
};

// A field on the run loop: Enter ends it taken, Esc ends it left as it
// was. With a check, an entry that fails it is refused with the bell and
// stays, selected.
class FieldWidget : public Widget {
 public:
  using Check = std::function<bool(const std::string& text)>;
  FieldWidget(Session& session, FieldEditor& field, LinePrompt& line, Check check = nullptr)
      : Widget(session), field_(field), line_(line), check_(std::move(check)) {}

  void Draw() override {
    field_.Draw();
    line_.Show(field_.characters());
  }
  KeyResult HandleKey(Key key) override {
    if (key == Key::kEscape) return KeyResult::kDone;
    if (key != Key::kEnter) {
      field_.Handle(key, session());
      return KeyResult::kGoOn;
    }
    if (check_ && !check_(field_.text())) {
      session().Bell();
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
  ChoiceWidget(Session& session, Canvas canvas, int column, int row, ColourPair colours, std::string_view allowed,
               char answer)
      : Widget(session), canvas_(canvas), column_(column), row_(row), colours_(colours), allowed_(allowed),
        answer_(answer) {}

  void Draw() override {
    const char32_t shown = answered_ ? NameCell(static_cast<unsigned char>(answer_)) : U' ';
    canvas_.Cells(column_, row_, std::u32string_view(&shown, 1), colours_);
    canvas_.PlaceCursor(column_, row_);
  }
  KeyResult HandleKey(Key key) override {
    if (key == Key::kEnter) {
      answered_ = true;
      return KeyResult::kDone;
    }
    if (std::optional<char> chosen = AllowedAnswer(key, allowed_)) {
      answer_ = *chosen;
      // A script's answer may stand on a line of its own.
      session().SkipLineEndOfAnswer();
      answered_ = true;
      return KeyResult::kDone;
    }
    return KeyResult::kGoOn;
  }
  char answer() const { return answer_; }

 private:
  Canvas canvas_;
  int column_;
  int row_;
  ColourPair colours_;
  std::string_view allowed_;
  char answer_;
  bool answered_ = false;
};

}  // namespace

PromptEditor& PromptEditor::Set(PromptOption option, bool on) {
  options_ = on ? (options_ | option) : (options_ & ~static_cast<unsigned>(option));
  return *this;
}

PromptAnswer<std::string> PromptEditor::ReadText(std::string_view prompt, int row, int column, int max_length,
                                                 int width, Picture picture, std::string_view preset) const {
  const Placement p = Place(*this, row, column);
  LinePrompt line(session(), prompt);
  FieldEditor field(Canvas(session(), p.clip), DrawPrompt(*this, p, prompt), p.row, max_length, width,
                    PairOf(colours(), Role::kField),
                    picture == Picture::kHexDigitsAndBlank ? HexDigitOrBlank : AnyCharacter, Has(kUpperCaseInput));
  field.Start(preset);
  FieldWidget widget(session(), field, line);
  RunWidget(widget);
  PromptAnswer<std::string> answer{std::string(preset), !widget.entered()};
  if (widget.entered()) {
    answer.value = field.text();
    if (Has(kTrimBlanks)) {
      TrimLeading(answer.value, ' ');
      TrimTrailing(answer.value, ' ');
    }
  }
  line.Answer(answer.value);
  return answer;
}

PromptAnswer<long> PromptEditor::ReadNumber(std::string_view prompt, int row, int column, int width, long low,
                                            long high, long preset) const {
  const Placement p = Place(*this, row, column);
  LinePrompt line(session(), prompt);
  FieldEditor field(Canvas(session(), p.clip), DrawPrompt(*this, p, prompt), p.row, width, width,
                    PairOf(colours(), Role::kField), NumberCharacter, false);
  field.Start(std::to_string(preset));
  long entered = preset;
  FieldWidget widget(session(), field, line, [&entered, low, high](const std::string& typed) {
    return ParseNumber(typed, entered) && entered >= low && entered <= high;
  });
  RunWidget(widget);
  const PromptAnswer<long> answer{widget.entered() ? entered : preset, !widget.entered()};
  line.Answer(std::to_string(answer.value));
  return answer;
}

char PromptEditor::ReadChoice(std::string_view prompt, int row, int column, std::string_view allowed,
                              char preset) const {
  std::string shown(prompt);
  if (Has(kShowDefaultAnswer)) shown += std::string(" [") + preset + "] ";
  const Placement p = Place(*this, row, column);
  LinePrompt line(session(), shown);
  const int field_column = DrawPrompt(*this, p, shown);
  ChoiceWidget widget(session(), Canvas(session(), p.clip), field_column, p.row, PairOf(colours(), Role::kField),
                      allowed, preset);
  RunWidget(widget);
  line.Answer(std::string(1, widget.answer()));
  return widget.answer();
}

bool PromptEditor::AskYesNo(std::string_view prompt, int row, int column, bool default_yes) const {
  PromptEditor e = *this;
  e.Set(kShowDefaultAnswer);
  return e.ReadChoice(prompt, row, column, "YN", default_yes ? 'Y' : 'N') == 'Y';
}

}  // namespace tova::ui
