#pragma once

// The program's terminal: its standard input, output and error. A real
// terminal on standard output is drawn on; otherwise (a pipe, a file,
// TERM unset, empty or "dumb", or a terminal smaller than the program's
// windows) the session runs in line mode, with a note saying so for a
// terminal too small. Keys come from standard input; a terminal there is
// switched to raw mode only when a key is first wanted, and only from the
// foreground (a background run stops as a read of the terminal would stop
// it). From the start to Finish, every signal whose default ends the
// process, std::terminate and exit() give the terminal back first.

#include <string>
#include <string_view>

#include "ui/session.h"
#include "ui/terminal.h"

namespace tova::ui {

// How the session runs. A terminal smaller than the program's windows is
// used in line mode, since a window cut by the screen's edge hides its
// message and prompts would be drawn over the console.
struct SessionChoice {
  bool line_mode;
  int width;       // of the screen model
  int height;
  bool too_small;  // a terminal, used in line mode for its size
};
// term: the TERM value (nullptr when unset); width and height of the
// terminal on standard output, 0 when unknown.
SessionChoice ChooseSession(const char* term, bool output_is_terminal, int width, int height);

class StandardTerminal : public Terminal {
 public:
  // Looks at the standard streams and the environment (TERM, NO_COLOR, the
  // locale), installs the restoring of the terminal, and says how its
  // session runs.
  StandardTerminal();
  ~StandardTerminal() override;
  StandardTerminal(const StandardTerminal&) = delete;
  StandardTerminal& operator=(const StandardTerminal&) = delete;

  const SessionSetup& setup() const { return setup_; }

  FrameState BeforeFrame() override;
  bool Size(int& width, int& height) const override;
  void ShowFrame(std::string_view bytes) override;
  void RingBell() override;
  void Wait(int milliseconds, const std::function<void()>& redraw) override;
  void SetEndScreen(std::string_view bytes) override;
  void Finish() override;
  void WriteConsole(std::string_view text, bool to_stderr) override;
  void WritePopup(std::string_view text) override;
  void PrepareForKeys() override;
  KeyRead ReadKeys(std::string& bytes, int wait_ms) override;
  void SetSignalKeys(bool on) override;

 private:
  // Raw keys from the terminal on standard input, as terminal::TakeRawKeys
  // takes them; noted, so that keys left unread are discarded at the end.
  bool TakeRawKeys();

  SessionSetup setup_;
  bool keys_from_terminal_ = false;
  bool took_raw_keys_ = false;     // raw mode was on at some time: unread keys are ours
  bool redraw_pending_ = false;    // continued after a stop: draw everything once in the foreground
  bool input_ended_ = false;
  bool finished_ = false;
  bool waits_ = true;  // the next read may wait with poll (false: read as it is)
};

// The program's session on its standard streams: made at start, its
// screen cleared when it draws one.
class StandardSession {
 public:
  StandardSession();
  Session& session() { return session_; }

 private:
  StandardTerminal terminal_;
  Session session_;
};

}  // namespace tova::ui
