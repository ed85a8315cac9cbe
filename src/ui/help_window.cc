/*
 * Fits a framed window to the longest line and the screen, labels its top edge with the title and
 * its bottom edge with the keys, then runs a viewing ListBox in it until a key ends it.
 */
#include "ui/help_window.h"

#include <algorithm>

#include "ui/list_box.h"
#include "ui/utf8.h"
#include "ui/window.h"

namespace tova::ui {

namespace {

int Cells(std::string_view text) { return static_cast<int>(ScreenCharacters(text).size()); }

// Text centred on one edge of a frame, between blanks.
void Label(const Window& w, int row, std::string_view text) {
  if (text.empty()) return;
  Canvas frame = w.Around();
  std::string shown(1, ' ');
  shown.append(text);
  shown += ' ';
  // Column 2 at least keeps the left corner: 6 cells in a frame of 42 start at column 19, with 18
  // free on both sides.
  const int column = std::max(2, (frame.Width() - Cells(shown)) / 2 + 1);
  frame.Text(column, row, shown, w.Pair(Role::kFrame));
}

}  // namespace

void ShowHelp(Session& session, std::string_view title, const std::vector<std::string>& lines) {
  if (session.LineMode()) return;
  std::vector<std::string> items;
  int width = Cells(title) + 4;
  for (const std::string& line : lines) {
    items.push_back(" " + line);
    width = std::max(width, Cells(line) + 2);
  }
  const int screen_width = session.Width();
  const int screen_height = session.Height();
  width = std::min(width, screen_width - 2);
  // clamp needs its upper bound no lower than 1, even on a tiny screen; 30 lines on 25 rows give
  // 21.
  const int height = std::clamp(static_cast<int>(items.size()), 1, std::max(1, screen_height - 4));
  const int left = (screen_width - width) / 2 + 1;
  const int top = (screen_height - height) / 2 + 1;
  std::optional<Window> w =
      Window::Open(session, {left, top, left + width - 1, top + height - 1}, kProgramColours, true, true);
  if (!w) return;
  Label(*w, 1, title);
  // Must come before the move below empties items.
  const bool scrolls = static_cast<int>(items.size()) > height;
  Label(*w, w->Around().Height(), scrolls ? "PgDn, PgUp: more   Esc: back" : "Esc: back");
  ListBox list(*w, std::move(items), ListBox::Mode::kView);
  RunWidget(list);
}

}  // namespace tova::ui
