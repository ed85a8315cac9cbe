// The session: the screen model and its frames, the window stack, the
// console, pop-up lines, delays, the bell and the wait for keys.

#include "ui/session.h"

#include <algorithm>

#include "ui/utf8.h"
#include "util/fatal.h"

namespace tova::ui {

namespace {

// Larger screens leave a signal's end to the terminal's restore bytes: the
// end screen would be made at every frame.
constexpr long kLargestEndScreenCells = 250 * 1000;

constexpr char32_t kTopLeft = U'╒';
constexpr char32_t kTopRight = U'╕';
constexpr char32_t kBottomLeft = U'╘';
constexpr char32_t kBottomRight = U'╛';
constexpr char32_t kHorizontal = U'═';
constexpr char32_t kVertical = U'│';

void PutCell(ScreenModel& screen, int column, int row, char32_t c, ColourPair colours) {
  if (screen.Contains(column, row)) screen.at(column, row) = Cell{c, colours};
}

void DrawFrame(ScreenModel& screen, const Area& o, ColourPair colours) {
  for (int column = o.left + 1; column < o.right; ++column) {
    PutCell(screen, column, o.top, kHorizontal, colours);
    PutCell(screen, column, o.bottom, kHorizontal, colours);
  }
  for (int row = o.top + 1; row < o.bottom; ++row) {
    PutCell(screen, o.left, row, kVertical, colours);
    PutCell(screen, o.right, row, kVertical, colours);
  }
  PutCell(screen, o.left, o.top, kTopLeft, colours);
  PutCell(screen, o.right, o.top, kTopRight, colours);
  PutCell(screen, o.left, o.bottom, kBottomLeft, colours);
  PutCell(screen, o.right, o.bottom, kBottomRight, colours);
}

}  // namespace

Session::Session(Terminal& terminal, const SessionSetup& setup)
    : terminal_(terminal),
      line_mode_(setup.line_mode),
      echo_keys_(setup.echo_keys),
      screen_(std::max(setup.width, 1), std::max(setup.height, 1)),
      decoder_(setup.keys_from_script),
      terminal_width_(screen_.width()),
      terminal_height_(screen_.height()) {
  writer_.SetCaps(setup.caps);
  writer_.SetMonochrome(setup.monochrome);
}

Session::~Session() {
  try {
    Close();
  } catch (...) {
    // Nothing more can be reported about the terminal at this point.
  }
}

void Session::SetCursor(int column, int row) {
  cursor_column_ = std::clamp(column, 1, screen_.width());
  cursor_row_ = std::clamp(row, 1, screen_.height());
  if (shown_.empty()) end_screen_stale_ = true;
}

void Session::StartScreen() {
  if (line_mode_ || closed_) return;
  terminal_.ShowFrame(writer_.Restart(screen_.width(), screen_.height()));
}

void Session::Refresh() {
  if (line_mode_ || closed_ || !terminal_.WantsFrames()) return;
  const FrameState state = terminal_.BeforeFrame();
  if (state == FrameState::kHeld) return;
  std::string bytes;
  if (state == FrameState::kUnknown) {
    int width = 0;
    int height = 0;
    if (terminal_.Size(width, height)) {
      terminal_width_ = std::min(width, kLargestWidth);
      terminal_height_ = std::min(height, kLargestHeight);
    }
    too_small_ = terminal_width_ < kSmallestWidth || terminal_height_ < kSmallestHeight;
    if (too_small_) {
      // A cut screen would hide the message and the questions.
      ScreenModel notice(terminal_width_, terminal_height_);
      const std::u32string line = U"Terminal too small: 80x21 needed";
      const int column = std::max(1, (terminal_width_ - static_cast<int>(line.size())) / 2 + 1);
      const int row = (terminal_height_ + 1) / 2;
      for (size_t i = 0; i < line.size() && column + static_cast<int>(i) <= terminal_width_; ++i) {
        notice.at(column + static_cast<int>(i), row).ch = line[i];
      }
      terminal_.ShowFrame(writer_.Restart(terminal_width_, terminal_height_) + writer_.Render(notice, 1, row));
      return;
    }
    if (following_resizes_ && (terminal_width_ != screen_.width() || terminal_height_ != screen_.height())) {
      // The widget lays itself out for the new size first: no cut screen.
      terminal_.ShowFrame(writer_.Restart(terminal_width_, terminal_height_));
      return;
    }
    bytes = writer_.Restart(screen_.width(), screen_.height());
  }
  if (too_small_) return;
  const int column = std::clamp(cursor_column_, 1, screen_.width());
  const int row = std::clamp(cursor_row_, 1, screen_.height());
  bytes += writer_.Render(screen_, column, row);
  // A terminal that refuses output has gone; the key reader notices it.
  if (!bytes.empty()) terminal_.ShowFrame(bytes);
  if (end_screen_stale_) UpdateEndScreen();
}

bool Session::Resize(int width, int height) {
  if (!shown_.empty() || line_mode_) return false;
  ScreenModel resized(std::max(width, 1), std::max(height, 1));
  const int columns = std::min(resized.width(), screen_.width());
  for (int row = 1; row <= std::min(resized.height(), screen_.height()); ++row) {
    std::copy_n(screen_.RowCells(row), columns, resized.RowCells(row));
  }
  screen_ = std::move(resized);
  SetCursor(cursor_column_, cursor_row_);
  end_screen_stale_ = true;
  return true;
}

void Session::UpdateEndScreen() {
  end_screen_stale_ = false;
  if (static_cast<long>(screen_.width()) * screen_.height() > kLargestEndScreenCells) {
    terminal_.SetEndScreen("");
    return;
  }
  // The console beneath every window, and its cursor from before the first.
  ScreenModel console = screen_;
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) console.Restore((*it)->outer, (*it)->beneath);
  const int column = shown_.empty() ? cursor_column_ : shown_.front()->cursor_column;
  const int row = shown_.empty() ? cursor_row_ : shown_.front()->cursor_row;
  terminal_.SetEndScreen(writer_.EndScreen(console, column, row));
}

// ---- windows ----

void Session::ShowLayer(Layer& w) {
  if (w.shown) return;
  end_screen_stale_ = true;
  w.beneath = screen_.Save(w.outer);
  w.cursor_column = cursor_column_;
  w.cursor_row = cursor_row_;
  w.previous_active = active_;
  if (w.clear) screen_.Fill(w.interior, Cell{U' ', PairOf(*w.colours, Role::kWindowText)});
  if (w.framed) DrawFrame(screen_, w.outer, PairOf(*w.colours, Role::kFrame));
  w.shown = true;
  shown_.push_back(&w);
  active_ = &w;
  const Area area = ActiveArea();
  cursor_column_ = std::max(area.left, 1);
  cursor_row_ = std::max(area.top, 1);
}

void Session::HideLayer(Layer& w) {
  if (!w.shown) return;
  end_screen_stale_ = true;
  screen_.Restore(w.outer, w.beneath);
  w.beneath.clear();
  cursor_column_ = w.cursor_column;
  cursor_row_ = w.cursor_row;
  // A window hidden out of turn hands its predecessor to the one above it.
  for (Layer* other : shown_)
    if (other->previous_active == &w) other->previous_active = w.previous_active;
  if (active_ == &w) active_ = w.previous_active;
  shown_.erase(std::find(shown_.begin(), shown_.end(), &w));
  w.shown = false;
}

// ---- console ----

Area Session::ActiveArea() const { return active_ ? screen_.Clip(active_->interior) : screen_.Whole(); }

ColourPair Session::BlankColours() const {
  return active_ ? PairOf(*active_->colours, Role::kWindowText) : kConsoleColours;
}

void Session::WriteConsoleLines(bool unfinished_too) {
  const size_t last_line_end = console_pending_.rfind('\n');
  const size_t end = unfinished_too                         ? console_pending_.size()
                     : last_line_end == std::string::npos ? 0
                                                          : last_line_end + 1;
  if (end == 0) return;
  const std::string lines = console_pending_.substr(0, end);
  console_pending_.erase(0, end);
  terminal_.WriteConsole(lines, console_to_stderr_);
}

void Session::ConsoleWrite(std::string_view text) {
  if (line_mode_) {
    console_pending_.append(text);
    // Whole lines go out as they end; looking only at the new text keeps a
    // long line of progress dots linear.
    if (text.find('\n') != std::string_view::npos) WriteConsoleLines(false);
    return;
  }
  end_screen_stale_ = true;
  const Area area = ActiveArea();
  int& column = cursor_column_;
  int& row = cursor_row_;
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
        screen_.ScrollUp(area, BlankColours());
        row = area.bottom;
      }
      if (c == U'\n') continue;
    }
    screen_.at(column, row) = Cell{c, kConsoleColours};
    ++column;
  }
}

void Session::ConsoleFlush() {
  if (line_mode_) {
    WriteConsoleLines(true);
  } else {
    Refresh();
  }
}

void Session::SetConsoleToStderr(bool on) {
  ConsoleFlush();
  console_to_stderr_ = on;
}

void Session::ClearActiveArea() {
  end_screen_stale_ = true;
  const Area area = ActiveArea();
  screen_.Fill(area, Cell{U' ', BlankColours()});
  cursor_column_ = area.left;
  cursor_row_ = area.top;
}

void Session::PlaceCursor(int column, int row) {
  const Area area = ActiveArea();
  cursor_column_ = std::clamp(area.left + column - 1, area.left, area.right);
  cursor_row_ = std::clamp(area.top + row - 1, area.top, area.bottom);
}

// ---- line mode ----

void Session::WritePopup(std::string_view text) {
  if (!line_mode_) return;
  WriteConsoleLines(true);
  terminal_.WritePopup(text);
}

void Session::WritePopupLine(std::string_view text) {
  if (!line_mode_) return;
  try {
    WriteConsoleLines(true);
  } catch (const IoFailure&) {
    // The line often reports a failure itself; it goes out all the same.
  }
  terminal_.WritePopup(PlainLineText(text) + "\n");
}

// ---- time and sound ----

void Session::Pause(int milliseconds) {
  if (line_mode_ || closed_) return;
  terminal_.Wait(milliseconds, [this] { Refresh(); });
}

void Session::Bell() {
  ++bells_;
  if (closed_) return;
  Refresh();
  terminal_.RingBell();
}

void Session::Tone(int milliseconds) {
  Bell();
  Pause(milliseconds);
}

// ---- keys ----

Key Session::NextKey(const std::function<void()>& draw, bool follows_resizes) {
  following_resizes_ = follows_resizes;
  // However the wait ends.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{following_resizes_};
  bool drawn = false;
  int idle_ms = 0;
  while (true) {
    if (std::optional<Key> key = decoder_.Next(idle_ms)) return *key;
    if (follows_resizes && !line_mode_ && !too_small_ &&
        (terminal_width_ != screen_.width() || terminal_height_ != screen_.height())) {
      return Key::kResize;
    }
    if (!drawn) {
      if (draw) draw();
      drawn = true;
    }
    KeyRead read = KeyRead::kEnded;
    std::string bytes;
    const int wait_ms = decoder_.WaitMs(idle_ms);
    if (!closed_) {
      // Raw mode before the screen shows that a key is awaited, so that a
      // key typed at once is neither echoed nor, in a view that binds
      // Ctrl-C, taken by the terminal as a signal.
      terminal_.PrepareForKeys();
      // Drawn before each wait: after a stop and continue, too.
      Refresh();
      if (follows_resizes && !too_small_ &&
          (terminal_width_ != screen_.width() || terminal_height_ != screen_.height())) {
        continue;
      }
      read = terminal_.ReadKeys(bytes, wait_ms);
    }
    switch (read) {
      case KeyRead::kBytes:
        decoder_.Feed(bytes);
        idle_ms = 0;
        break;
      case KeyRead::kIdle:
        idle_ms += std::max(wait_ms, 0);
        break;
      case KeyRead::kInterrupted:
        break;
      case KeyRead::kEnded:
        decoder_.EndOfInput();
        if (std::optional<Key> key = decoder_.Next(idle_ms)) return *key;
        throw InputEnded();
    }
  }
}

// ---- the end ----

void Session::Close() {
  if (closed_) return;
  while (!shown_.empty()) HideLayer(*shown_.back());
  if (!line_mode_) {
    Refresh();
    // The console lines stay; the shell goes on below the last one.
    if (terminal_.WantsFrames()) {
      terminal_.ShowFrame(
          TerminalWriter::EndOfRun(screen_.width(), screen_.height(), cursor_column_, cursor_row_));
    }
  }
  closed_ = true;
  try {
    WriteConsoleLines(true);
  } catch (...) {
    // Nothing more can be reported about standard output at this point.
  }
  terminal_.Finish();
}

}  // namespace tova::ui
