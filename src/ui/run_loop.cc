// The run loop: the one place where keys are read, with the lone Esc
// timer; the screen is brought up to date before each wait and drawn again
// whole after a resize or a stop. Widgets run on it, and so does ReadKey.

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "ui/toolkit_state.h"
#include "ui/widget.h"

namespace tova::ui {

namespace {

// Draws the screen, then waits for the next key. Throws InputEnded when
// keyboard input ends.
Key WaitForKey() {
  ToolkitState& s = Toolkit();
  // Raw mode before the screen shows that a key is awaited, so that a key
  // typed at once is neither echoed nor, in a view that binds Ctrl-C,
  // taken by the terminal as a signal.
  if (!s.input_ended) EnterRawKeys();
  Refresh();
  int idle_ms = 0;
  while (true) {
    if (std::optional<Key> key = s.decoder.Next(idle_ms)) return *key;
    if (s.input_ended || s.key_fd < 0 || s.closed) {
      s.decoder.EndOfInput();
      if (std::optional<Key> key = s.decoder.Next(idle_ms)) return *key;
      s.input_ended = true;
      throw InputEnded();
    }
    // A terminal that cannot be had in raw mode (the process stayed in the
    // background) is read as it is: the terminal driver stops the process
    // or refuses the read.
    const bool waits = !s.keys_from_terminal || EnterRawKeys();
    // After a stop and continue the screen is drawn again before the wait.
    Refresh();
    if (waits) {
      const int wait_ms = s.decoder.WaitMs(idle_ms);
      pollfd waiting{s.key_fd, POLLIN, 0};
      const auto start = std::chrono::steady_clock::now();
      int ready = poll(&waiting, 1, wait_ms);
      if (ready < 0) {
        if (errno != EINTR) {
          s.input_ended = true;
          continue;
        }
        // A resize or a continue interrupts the wait; the loop draws again,
        // but keys that came meanwhile are taken first: signals that keep
        // coming must not keep them waiting for ever.
        ready = poll(&waiting, 1, 0);
        if (ready <= 0) continue;
      }
      if (ready == 0) {
        const auto waited = std::chrono::steady_clock::now() - start;
        idle_ms += std::max<int>(wait_ms, std::chrono::duration_cast<std::chrono::milliseconds>(waited).count());
        continue;
      }
    }
    char bytes[256];
    const ssize_t n = read(s.key_fd, bytes, sizeof bytes);
    if (n > 0) {
      s.decoder.Feed(std::string_view(bytes, static_cast<size_t>(n)));
      idle_ms = 0;
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      s.input_ended = true;
    }
  }
}

// ReadKey's widget: the screen as it stands, and one key.
class OneKey : public Widget {
 public:
  void Draw() override {}
  KeyResult HandleKey(Key key) override {
    key_ = key;
    return KeyResult::kDone;
  }
  Key key() const { return key_; }

 private:
  Key key_ = Key::kEscape;
};

// The signal keys are the terminal's again once a loop ends, however it
// ends; a loop around it sets them as it needs before its next key.
struct SignalKeysBack {
  ~SignalKeysBack() { SetSignalKeys(true); }
};

}  // namespace

void RunWidget(Widget& w) {
  SignalKeysBack back;
  while (true) {
    w.Draw();
    SetSignalKeys(w.Keys() == KeyMode::kPrompt);
    if (w.HandleKey(WaitForKey()) == KeyResult::kDone) break;
  }
  w.Draw();
}

Key ReadKey() {
  OneKey w;
  RunWidget(w);
  return w.key();
}

}  // namespace tova::ui
