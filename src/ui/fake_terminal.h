#pragma once

// A terminal in memory, for tests, benchmarks and fuzzing: key bytes in,
// cells out. It starts a toolkit session on an in-memory screen of the
// given size whose frames go through the same writer as on a real
// terminal; it reads those bytes back as a terminal would (cursor moves,
// SGR colours, clears, the bell) and keeps the cells it would show. So a
// widget is tested by typing bytes and comparing the cells with golden
// text, without tmux. Keys are read as from a terminal ("\r" is Enter,
// "\n" Ctrl-J); an Esc at the end of what was typed is the Esc key.
// Delays return at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/widget.h"

namespace tova::ui {

class FakeTerminal {
 public:
  FakeTerminal(int width, int height);
  ~FakeTerminal();  // ends the session (ResetToolkit)
  FakeTerminal(const FakeTerminal&) = delete;
  FakeTerminal& operator=(const FakeTerminal&) = delete;

  // Bytes as a terminal sends them for keys: "\x1b[B" is Down.
  void Type(std::string_view bytes);
  // Runs w on the keys typed so far: true when it finished, false when the
  // keys ran out first (w keeps its state; type more and run it again).
  bool Run(Widget& w);

  // What the terminal shows, after the screen model is brought up to date.
  // Rows and columns from 1; Row is the whole row, Screen every row with
  // its trailing blanks removed, one line each.
  std::string Row(int row);
  std::string Screen();
  // The DOS attribute of a cell, read back from the colours the terminal
  // was sent.
  uint8_t Attribute(int column, int row);
  int CursorColumn();
  int CursorRow();
  int Bells() const { return bells_; }
  // Bytes the terminal received since the start.
  size_t BytesReceived() const { return received_; }
  // Runs action once, right after the first frame that shows text: a test
  // changes the world while a widget waits for its next key.
  void WhenShown(std::string text, std::function<void()> action);

  // Called by the session with each frame's bytes.
  void Receive(std::string_view bytes);

 private:
  struct Shown {
    char32_t ch = U' ';
    uint8_t attribute = 0x07;
  };
  void Update();
  Shown& At(int column, int row) { return cells_[static_cast<size_t>((row - 1) * width_ + column - 1)]; }
  void Control(std::string_view parameters, char final);
  void Put(char32_t c);
  std::string ShownRow(int row) const;
  void RunWatches();

  struct Watch {
    std::string text;
    std::function<void()> action;
  };

  int width_;
  int height_;
  std::vector<Shown> cells_;
  int column_ = 1;
  int row_ = 1;
  uint8_t attribute_ = 0x07;
  int bells_ = 0;
  size_t received_ = 0;
  std::string partial_;  // an unfinished escape sequence or UTF-8 character
  std::vector<Watch> watches_;
};

}  // namespace tova::ui
