// The console: plain text written at the cursor, scrolling its area. In
// line mode it goes to standard output (or standard error) instead.

#include <errno.h>

#include <algorithm>

#include "ui/terminal_io.h"
#include "ui/toolkit_state.h"
#include "ui/utf8.h"
#include "util/fatal.h"

namespace tova::ui {

namespace {

// Emptied cells take the first pair of the active colour set, while written text keeps
// kConsoleAttribute.
uint8_t BlankAttribute() {
  const ToolkitState& s = Toolkit();
  return s.active ? PairAttribute(s.active->colours, 1) : kConsoleAttribute;
}

void WriteConsoleLines(bool unfinished_too) {
  ToolkitState& s = Toolkit();
  const size_t last_line_end = s.console_pending.rfind('\n');
  // With "ab\ncd" pending, "ab\n" goes out and "cd" waits, unless unfinished_too is set.
  const size_t end = unfinished_too                          ? s.console_pending.size()
                     : last_line_end == std::string::npos ? 0
                                                          : last_line_end + 1;
  if (end == 0) return;
  const int fd = s.console_to_stderr ? 2 : 1;
  std::string lines = s.console_pending.substr(0, end);
  // Removed before the write, so text whose write fails is not sent again by a later flush.
  s.console_pending.erase(0, end);
  if (!terminal::WriteAll(fd, lines))
    throw IoFailure("write to", s.console_to_stderr ? "standard error" : "standard output", errno);
}

}  // namespace

Area ActiveArea() {
  const ToolkitState& s = Toolkit();
  return s.active ? s.screen.Clip(s.active->interior) : s.screen.Whole();
}

void ConsoleWrite(std::string_view text) {
  ToolkitState& s = Toolkit();
  if (s.kind == SessionKind::kMemoryLines) {
    s.test_console.append(text);
    return;
  }
  if (s.kind == SessionKind::kLines) {
    s.console_pending.append(text);
    // Whole lines go out as they end; looking only at the new text keeps a
    // long line of progress dots linear.
    if (text.find('\n') != std::string_view::npos) WriteConsoleLines(false);
    return;
  }
  const Area area = ActiveArea();
  const uint8_t attribute = kConsoleAttribute;
  int& column = s.cursor_column;
  int& row = s.cursor_row;
  // One column past the right edge is allowed: a full row leaves the cursor there, and the wrap
  // waits for the next character. A newline after a full row therefore moves down one row, not
  // two.
  column = std::clamp(column, area.left, area.right + 1);
  row = std::clamp(row, area.top, area.bottom);
  for (char32_t c : ScreenCharacters(text, true)) {
    if (c == U'\r') {
      column = area.left;
      continue;
    }
    if (c == U'\n' || column > area.right) {
      column = area.left;
      if (++row > area.bottom) {
        // Only the area scrolls; the cursor then stays on its bottom row.
        s.screen.ScrollUp(area, BlankAttribute());
        row = area.bottom;
      }
      if (c == U'\n') continue;
    }
    s.screen.at(column, row) = Cell{c, attribute};
    ++column;
  }
}

void ConsoleFlush() {
  ToolkitState& s = Toolkit();
  if (s.kind == SessionKind::kLines) {
    // A flush also sends a line that has not ended, such as a prompt.
    WriteConsoleLines(true);
  } else {
    Refresh();
  }
}

void SetConsoleToStderr(bool on) {
  // Text already pending must go to the stream it was written for, so the flush comes before the
  // switch.
  ConsoleFlush();
  Toolkit().console_to_stderr = on;
}

void ClearActiveArea() {
  ToolkitState& s = Toolkit();
  const Area area = ActiveArea();
  s.screen.Fill(area, Cell{U' ', BlankAttribute()});
  s.cursor_column = area.left;
  s.cursor_row = area.top;
}

void PlaceCursor(int column, int row) {
  ToolkitState& s = Toolkit();
  const Area area = ActiveArea();
  // Column and row count from 1 inside the area; a position outside it moves to the nearest edge.
  s.cursor_column = std::clamp(area.left + column - 1, area.left, area.right);
  s.cursor_row = std::clamp(area.top + row - 1, area.top, area.bottom);
}

}  // namespace tova::ui
