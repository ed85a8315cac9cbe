#pragma once

// Runs a command in a real terminal: a detached tmux session of a given
// size on its own server, so that end-to-end tests can type keys and read
// the screen. Tests skip when tmux is not installed.

#include <string>
#include <vector>

#include "support/test_files.h"

namespace tova::test {

// Row row (from 1) of a captured screen, "" past its last row.
std::string Row(const std::string& screen, int row);

class TmuxSession {
 public:
  // True when a tmux binary can be run.
  static bool Available();

  // Starts command (a /bin/sh command line) in a session of width x height
  // cells. Its environment holds only TERM=xterm-256color, PATH, HOME, a
  // UTF-8 locale and the NAME=value entries of environment. tmux passes
  // keys on at once (escape-time 0), shows no status line, and keeps the
  // pane's last screen after the command ends.
  explicit TmuxSession(const std::string& command, int width = 80, int height = 25,
                       const std::vector<std::string>& environment = {});
  ~TmuxSession();  // kills the session and its server
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }

  // Each entry a tmux key name: "Enter", "Escape", "Left", "BSpace", "C-c", "y".
  void SendKeys(const std::vector<std::string>& keys);
  // Text typed as it is, never read as key names.
  void SendText(const std::string& text);
  // Resizes the terminal, as a user dragging its window does.
  void Resize(int width, int height);
  // Blanks the terminal behind the program's back, as a terminal that
  // reflows or drops its lines on a resize does.
  void WipeScreen();

  // The pane's screen, one line per row, trailing blanks removed.
  std::string Capture();
  // The same with the SGR sequences of the cells' attributes (capture-pane -e).
  std::string CaptureWithAttributes();
  // Polls the screen until text is on it; false after timeout_ms. The last
  // screen read is kept in last_capture() for failure messages.
  bool WaitForText(const std::string& text, int timeout_ms = 5000);
  const std::string& last_capture() const { return last_capture_; }
  // The command's exit code, or -1 when it has not ended within timeout_ms.
  int WaitForExit(int timeout_ms = 5000);
  // The terminal settings (stty -g) before the command started and after it
  // ended are the same: the command gave the terminal back. Call after
  // WaitForExit.
  bool TerminalSettingsRestored();

  // The terminal's bell has rung since the session started.
  bool BellRang();

  // The cursor's cell, from 0, as tmux reports it.
  int CursorColumn();
  int CursorRow();

 private:
  int Tmux(const std::vector<std::string>& arguments, std::string* output = nullptr);

  TempDir dir_;
  std::string socket_;
  bool started_ = false;
  std::string last_capture_;
};

}  // namespace tova::test
