#pragma once

// A terminal in memory, for tests, benchmarks and fuzzing: key bytes in,
// cells out. It holds a session of its own on a screen of the given size,
// whose frames go through the same writer as on a real terminal; it reads
// those bytes back as a terminal would (cursor moves, SGR colours, clears,
// the bell) and keeps the cells it would show. So a widget is tested by
// typing bytes and comparing the cells with golden text, without tmux.
// Keys are read as from a terminal ("\r" is Enter, "\n" Ctrl-J); an Esc at
// the end of what was typed is the Esc key. Delays return at once. Any
// number of fake terminals may exist at once. Frames are drawn through the
// writer when the cells are looked at, and at every wait while a WhenShown
// waits; ShowEveryFrame draws each as a real terminal gets it.

#include <cstdint>
#include <deque>
#include <optional>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/session.h"
#include "ui/terminal.h"
#include "ui/widget.h"

namespace tova::ui {

class FakeTerminal : public Terminal {
 public:
  FakeTerminal(int width, int height);
  ~FakeTerminal() override;
  FakeTerminal(const FakeTerminal&) = delete;
  FakeTerminal& operator=(const FakeTerminal&) = delete;

  Session& session() { return session_; }

  // Keys typed one at a time, as a person types them: the screen is drawn
  // before each. "\x1b[B" is Down; Esc and then Backspace are two keys
  // (Paste sends Alt-Backspace).
  void Type(std::string_view bytes);
  // Bytes that arrive at once, as a paste does: the keys among them are
  // taken without a frame between them.
  void Paste(std::string_view bytes);
  // Runs w (or run, a run of widgets or a sequence of them) on the keys
  // typed so far: true when it finished, false when the keys ran out first
  // (a widget keeps its state; type more and run it again).
  bool Run(Widget& w);
  bool Run(const std::function<void()>& run);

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
  // Pop-up text the session wrote (it writes none on a drawn screen).
  const std::string& Popups() const { return popups_; }
  // The bytes a signal would end the screen with, as the session last
  // made them.
  const std::string& EndScreen() const { return end_screen_; }
  // Runs action once, right after the first frame that shows text: a test
  // changes the world while a widget waits for its next key.
  void WhenShown(std::string text, std::function<void()> action);
  // Every frame through the writer and read back, as on a real terminal
  // (a benchmark measures that).
  void ShowEveryFrame(bool on) { every_frame_ = on; }
  // The terminal made larger or smaller, as a user drags its window: it
  // shows blanks, and the session learns the size at its next frame.
  void Resize(int width, int height);

  // Bytes as the session's writer sends them.
  void Receive(std::string_view bytes);

  // The session's side.
  FrameState BeforeFrame() override {
    return std::exchange(resized_, false) ? FrameState::kUnknown : FrameState::kKnown;
  }
  bool Size(int& width, int& height) const override {
    width = width_;
    height = height_;
    return true;
  }
  bool WantsFrames() const override { return every_frame_ || updating_ || resized_ || !watches_.empty(); }
  void ShowFrame(std::string_view bytes) override { Receive(bytes); }
  void RingBell() override { Receive("\a"); }
  void Wait(int milliseconds, const std::function<void()>& redraw) override;
  void WriteConsole(std::string_view, bool) override {}
  void WritePopup(std::string_view text) override { popups_.append(text); }
  void SetEndScreen(std::string_view bytes) override { end_screen_ = bytes; }
  KeyRead ReadKeys(std::string& bytes, int wait_ms) override;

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
  std::deque<std::string> keys_;  // each read hands over the next
  std::string popups_;
  std::string end_screen_;
  bool updating_ = false;
  bool every_frame_ = false;
  bool resized_ = false;
  Session session_;  // last: it talks to the members above
};

}  // namespace tova::ui
