#pragma once

// A list of lines in a window's interior that scrolls. As a pick list it
// highlights one line, which the keys move and Enter chooses; as a viewer
// (help text) it has no highlight and the keys scroll the lines.
//
// Keys: Up or Ctrl-E, Down or Ctrl-X one line; PgUp or Ctrl-R, PgDn or
// Ctrl-C a window's height less one line; Home or Ctrl-PgUp the first line,
// End or Ctrl-PgDn the last. A pick list also takes Enter (choose), Esc
// (choose nothing) and a printable character (the next line that starts
// with it, in either case, searching on from the highlight and round);
// a viewer ends on Esc, Enter or F1.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ui/widget.h"
#include "ui/window.h"

namespace tova::ui {

class ListBox : public Widget {
 public:
  enum class Mode { kPick, kView };

  // Draws into window's interior, the lines in its text colours and the
  // highlighted one in its highlight colours; the window must outlive the
  // list.
  ListBox(const Window& window, std::vector<std::string> items, Mode mode);

  // New lines (a directory read again): the highlight goes to the first.
  void SetItems(std::vector<std::string> items);
  const std::vector<std::string>& items() const { return items_; }

  void Draw() override;
  KeyResult HandleKey(Key key) override;
  // A viewer opened from a WordStar viewer keeps its control keys (Ctrl-C
  // pages down); a pick list is a question, where Ctrl-C interrupts.
  KeyMode Keys() const override { return mode_ == Mode::kView ? KeyMode::kControlKeys : KeyMode::kPrompt; }

  // A pick list ended with Enter: the index of the line chosen.
  std::optional<size_t> chosen() const { return chosen_; }
  size_t highlighted() const { return highlighted_; }
  // Moves the highlight (clamped to the lines) and scrolls it into view.
  void Highlight(size_t index);
  // Index of the line on the first row.
  size_t top() const { return top_; }
  int Rows() const;

 private:
  size_t LastTop() const;
  void ScrollTo(size_t top);
  bool JumpToInitial(char c);

  const Window& window_;
  std::vector<std::string> items_;
  Mode mode_;
  size_t top_ = 0;
  size_t highlighted_ = 0;
  std::optional<size_t> chosen_;
};

}  // namespace tova::ui
