/*
 * Keeps two indexes into the lines, top_ for the first row and highlighted_ for the marked line,
 * and turns keys into moves of one or the other. In a pick list the highlight moves and top_
 * follows just far enough to keep it in view; in a viewer top_ moves alone. Draw only reads this
 * state, so HandleKey changes it and leaves the painting to Draw.
 */
#include "ui/list_box.h"

#include <algorithm>
#include <cctype>

#include "ui/colours.h"

namespace tova::ui {

namespace {

// Keys as switch labels.
constexpr int Code(Key key) { return static_cast<int>(key); }

}  // namespace

ListBox::ListBox(const Window& window, std::vector<std::string> items, Mode mode)
    : Widget(window.session()), window_(window), items_(std::move(items)), mode_(mode) {}

void ListBox::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  top_ = 0;
  highlighted_ = 0;
  // The old choice was an index into the lines just replaced.
  chosen_.reset();
}

int ListBox::Rows() const { return std::max(1, window_.Interior().Height()); }

size_t ListBox::LastTop() const {
  const auto rows = static_cast<size_t>(Rows());
  // 20 lines on 5 rows give 15; the test keeps the unsigned difference from wrapping when all
  // lines fit.
  return items_.size() > rows ? items_.size() - rows : 0;
}

void ListBox::ScrollTo(size_t top) { top_ = std::min(top, LastTop()); }

void ListBox::Highlight(size_t index) {
  if (items_.empty()) return;
  highlighted_ = std::min(index, items_.size() - 1);
  const auto rows = static_cast<size_t>(Rows());
  if (highlighted_ < top_) top_ = highlighted_;
  if (highlighted_ >= top_ + rows) top_ = highlighted_ - rows + 1;
}

// The highlighted line is tried last: from 2 of 4 lines the order is 3, 0, 1, 2. With no lines the
// loop, and so the modulo, never runs.
bool ListBox::JumpToInitial(char c) {
  const int wanted = std::toupper(static_cast<unsigned char>(c));
  for (size_t step = 1; step <= items_.size(); ++step) {
    const size_t index = (highlighted_ + step) % items_.size();
    const std::string& item = items_[index];
    if (!item.empty() && std::toupper(static_cast<unsigned char>(item[0])) == wanted) {
      Highlight(index);
      return true;
    }
  }
  return false;
}

KeyResult ListBox::HandleKey(Key key) {
  const bool pick = mode_ == Mode::kPick;
  const auto rows = static_cast<size_t>(Rows());
  // One line of the old page stays in view; a window of one row still moves by 1.
  const size_t page = rows > 1 ? rows - 1 : 1;
  const size_t last = items_.empty() ? 0 : items_.size() - 1;
  // A pick list moves its highlight, a viewer its first line.
  auto move_by = [&](long delta) {
    if (pick) {
      const long target = static_cast<long>(highlighted_) + delta;
      Highlight(static_cast<size_t>(std::clamp<long>(target, 0, static_cast<long>(last))));
    } else {
      const long target = static_cast<long>(top_) + delta;
      ScrollTo(static_cast<size_t>(std::max<long>(target, 0)));
    }
  };
  switch (static_cast<int>(key)) {
    case Code(Key::kUp): case Code(CtrlKey('E')): move_by(-1); break;
    case Code(Key::kDown): case Code(CtrlKey('X')): move_by(1); break;
    case Code(Key::kPageUp): case Code(CtrlKey('R')): move_by(-static_cast<long>(page)); break;
    case Code(Key::kPageDown): case Code(CtrlKey('C')): move_by(static_cast<long>(page)); break;
    case Code(Key::kHome): case Code(Key::kCtrlPageUp): pick ? Highlight(0) : ScrollTo(0); break;
    case Code(Key::kEnd): case Code(Key::kCtrlPageDown): pick ? Highlight(last) : ScrollTo(LastTop()); break;
    case Code(Key::kEnter):
      if (pick && !items_.empty()) chosen_ = highlighted_;
      return KeyResult::kDone;
    case Code(Key::kEscape):
      chosen_.reset();
      return KeyResult::kDone;
    case Code(Key::kF1):
      if (!pick) return KeyResult::kDone;
      break;
    default:
      if (pick && IsPrintableKey(key) && !JumpToInitial(KeyChar(key))) session().Bell();
      break;
  }
  return KeyResult::kGoOn;
}

void ListBox::Draw() {
  Canvas canvas = window_.Inside();
  const ColourPair text = window_.Pair(Role::kWindowText);
  const ColourPair highlight = window_.Pair(Role::kHighlight);
  for (int row = 1; row <= canvas.Height(); ++row) {
    const size_t index = top_ + static_cast<size_t>(row - 1);
    // In an empty list index 0 equals highlighted_, so the size test keeps the first row unlit.
    const bool lit = mode_ == Mode::kPick && index == highlighted_ && index < items_.size();
    const ColourPair colours = lit ? highlight : text;
    // Blanks first: they wipe a longer line drawn before and carry the highlight across the whole
    // row.
    canvas.Repeat(1, row, canvas.Width(), U' ', colours);
    if (index < items_.size()) canvas.Text(1, row, items_[index], colours);
  }
  const bool pick = mode_ == Mode::kPick && !items_.empty();
  canvas.PlaceCursor(1, pick ? static_cast<int>(highlighted_ - top_) + 1 : 1);
}

}  // namespace tova::ui
