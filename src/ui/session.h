#pragma once

// A session of the toolkit: its terminal, the screen model with the
// cursor, the colours, the stack of windows shown, the console and the
// keys. Everything the toolkit draws or reads goes through one session;
// widgets and windows are given theirs, and nothing of it is global, so
// two sessions (two fake terminals in a test) can live side by side.
//
// A drawn session keeps a model of every cell and brings its terminal up
// to date with the changes only. A session in line mode (no terminal, or
// one too small) draws nothing: console text goes out as lines, and each
// pop-up's text as plain lines on the pop-up stream.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ui/colours.h"
#include "ui/keys.h"
#include "ui/screen_model.h"
#include "ui/terminal.h"
#include "ui/terminal_caps.h"
#include "ui/terminal_writer.h"

namespace tova::ui {

// The smallest terminal the program's windows fit in: 80 columns, and the
// 21 rows on which the message window's frame ends.
inline constexpr int kSmallestWidth = 80;
inline constexpr int kSmallestHeight = 21;
// The largest screen the program draws: a terminal reported larger is used
// from its top-left corner. Its cells are a few megabytes; a terminal said
// to be 46341 cells square would otherwise want tens of gigabytes.
inline constexpr int kLargestWidth = 1000;
inline constexpr int kLargestHeight = 1000;

// Keyboard input ended while a key was wanted. Thrown out of the wait; main
// reports it and ends the run.
class InputEnded : public std::runtime_error {
 public:
  InputEnded() : std::runtime_error("keyboard input ended while a question waited") {}
};

// How a session runs.
struct SessionSetup {
  bool line_mode = false;
  int width = 80;   // of the screen model
  int height = 25;
  // Keys come from a script, whose line ends are Enter (a CR LF pair is
  // one) and whose one-key answers may stand on lines of their own.
  bool keys_from_script = false;
  // Line mode with keys from a terminal: prompts show each key taken,
  // since raw mode does not echo them.
  bool echo_keys = false;
  bool monochrome = false;  // NO_COLOR
  TerminalCaps caps;
};

class Session {
 public:
  // terminal must outlive the session.
  Session(Terminal& terminal, const SessionSetup& setup);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool LineMode() const { return line_mode_; }
  int Width() const { return screen_.width(); }
  int Height() const { return screen_.height(); }
  ScreenModel& screen() { return screen_; }
  const ScreenModel& screen() const { return screen_; }

  // The terminal's cursor after the next frame: an absolute cell, kept on
  // the screen.
  void SetCursor(int column, int row);
  int CursorColumn() const { return cursor_column_; }
  int CursorRow() const { return cursor_row_; }

  // Monochrome from now on, even on a colour terminal.
  void ForceMonochrome() { writer_.SetMonochrome(true); }
  bool Monochrome() const { return writer_.Monochrome(); }

  // Clears the terminal and starts drawing on it (a real terminal, once at
  // start).
  void StartScreen();
  // Brings the terminal up to date with the screen model; nothing in line
  // mode or once closed. A terminal that has become smaller than the
  // program's windows shows one centred line, "Terminal too small: 80x21
  // needed", instead, until it is large enough again.
  void Refresh();
  // The terminal's size as last reported (at most kLargestWidth x
  // kLargestHeight); the screen model's own size until it says otherwise.
  int TerminalWidth() const { return terminal_width_; }
  int TerminalHeight() const { return terminal_height_; }
  // A screen model of a new size, the cells of the old one kept from its
  // top-left corner. Only with no window shown (a widget that follows the
  // terminal's size takes its windows away first and lays them out anew);
  // false otherwise.
  bool Resize(int width, int height);

  // ---- console: plain scrolling text at the cursor, in the active area ----
  void ConsoleWrite(std::string_view text);  // '\n' ends a line
  void ConsoleFlush();                       // visible at once
  // Line mode: console text to standard error, when the repaired output
  // goes to standard output.
  void SetConsoleToStderr(bool on);
  // Blanks the active area (the whole screen when no window is shown) and
  // puts the cursor in its top left corner.
  void ClearActiveArea();
  // Column and row inside the active area, from 1.
  void PlaceCursor(int column, int row);
  // The active window's interior on the screen, or the whole screen.
  Area ActiveArea() const;

  // ---- line mode ----
  // Text as one line on the pop-up stream, control characters shown as
  // '?', after any console text not yet written. Never throws: the line is
  // often itself the report of a failure. Nothing on a drawn screen.
  void WritePopupLine(std::string_view text);
  // Text as it is on the pop-up stream, after any console text (prompts).
  void WritePopup(std::string_view text);
  bool EchoesKeys() const { return echo_keys_; }

  // ---- time and sound ----
  // Draws first; returns at once in line mode.
  void Pause(int milliseconds);
  // The bell of a key refused.
  void Bell();
  // A tone of some length: the bell, then a pause.
  void Tone(int milliseconds);
  int Bells() const { return bells_; }

  // ---- keys ----
  // The next key. draw is called once, just before the session would wait
  // with no whole key at hand, so keys typed ahead are taken without a
  // frame between them. With follows_resizes, Key::kResize comes when the
  // terminal's size (large enough) is no longer the screen model's. Throws
  // InputEnded when keyboard input ends.
  Key NextKey(const std::function<void()>& draw, bool follows_resizes = false);
  // Keys from a script: the line end right after a one-key answer belongs
  // to that answer.
  void SkipLineEndOfAnswer() { decoder_.SkipLineEndOfAnswer(); }
  void SetSignalKeys(bool on) { terminal_.SetSignalKeys(on); }

  // Hides windows still shown, draws the screen a last time, leaves the
  // cursor below the console lines and gives the terminal back. Nothing is
  // drawn or read after it. Safe to call more than once.
  void Close();

  // ---- the window stack, for Window ----
  struct Layer {
    Area interior{};
    Area outer{};  // interior plus frame
    const ColourSet* colours = &kProgramColours;
    bool framed = false;
    bool clear = false;
    bool shown = false;
    std::vector<Cell> beneath;  // the cells of outer (clipped) before showing
    int cursor_column = 1;      // the cursor before showing
    int cursor_row = 1;
    Layer* previous_active = nullptr;
  };
  void ShowLayer(Layer& layer);
  void HideLayer(Layer& layer);

 private:
  void WriteConsoleLines(bool unfinished_too);
  ColourPair BlankColours() const;
  // Tells the terminal how a signal would leave the screen: as the end of
  // the run leaves it, the windows gone.
  void UpdateEndScreen();

  Terminal& terminal_;
  const bool line_mode_;
  const bool echo_keys_;
  bool closed_ = false;
  ScreenModel screen_;
  TerminalWriter writer_;
  KeyDecoder decoder_;
  int cursor_column_ = 1;
  int cursor_row_ = 1;
  Layer* active_ = nullptr;
  std::vector<Layer*> shown_;  // in the order they were shown
  bool end_screen_stale_ = true;
  int terminal_width_;
  int terminal_height_;
  bool too_small_ = false;  // the terminal shows the line that says so
  bool following_resizes_ = false;  // the widget waiting for a key lays itself out anew
  bool console_to_stderr_ = false;
  std::string console_pending_;  // line mode: the unfinished console line
  int bells_ = 0;
};

}  // namespace tova::ui
