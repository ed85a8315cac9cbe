#pragma once

// What a session shows its screen on and reads its keys from: the
// program's standard streams (standard_terminal.h), or a stand-in that a
// test, a benchmark or a fuzzer holds in memory. A session talks to its
// terminal only through this interface.

#include <functional>
#include <string>
#include <string_view>

namespace tova::ui {

// What came of waiting for key bytes.
enum class KeyRead {
  kBytes,        // bytes came; they were appended
  kIdle,         // none came in the time given
  kInterrupted,  // a signal (a resize, a continue) cut the wait short
  kEnded,        // no more will come
};

// How the next frame can be drawn.
enum class FrameState {
  kKnown,    // the terminal shows the last frame: only changes are sent
  kUnknown,  // it may show anything (after a resize or a stop): start again
  kHeld,     // not now (continued in the background): the frame waits
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // ---- a drawn screen ----
  // Asked before each frame.
  virtual FrameState BeforeFrame() { return FrameState::kKnown; }
  // Its columns and rows as they are now; false when unknown. Asked after
  // a frame's state comes back kUnknown (a resize among the reasons).
  virtual bool Size(int& /*width*/, int& /*height*/) const { return false; }
  // False while nobody looks: the session then keeps its frames back
  // (a stand-in whose cells are read only now and then).
  virtual bool WantsFrames() const { return true; }
  virtual void ShowFrame(std::string_view bytes) = 0;
  virtual void RingBell() = 0;
  // A delay of the given length; redraw brings the screen up to date
  // whenever what the terminal shows may have changed. A stand-in calls
  // redraw once and returns at once.
  virtual void Wait(int milliseconds, const std::function<void()>& redraw) = 0;
  // The bytes that would leave the screen as a normal end leaves it, for a
  // signal that ends the run before the session can (standard_terminal.h).
  virtual void SetEndScreen(std::string_view /*bytes*/) {}
  // The session has ended and drawn its last bytes: the terminal is given
  // back as it was found.
  virtual void Finish() {}

  // ---- line mode ----
  // Whole console lines, to standard output (or standard error); a refused
  // write throws IoFailure.
  virtual void WriteConsole(std::string_view text, bool to_stderr) = 0;
  // Pop-up text, to standard error; never throws.
  virtual void WritePopup(std::string_view text) = 0;

  // ---- keys ----
  // A key is wanted: a terminal goes to raw mode, before the screen shows
  // that a key is awaited.
  virtual void PrepareForKeys() {}
  // Appends the key bytes that come within wait_ms (-1: however long it
  // takes).
  virtual KeyRead ReadKeys(std::string& bytes, int wait_ms) = 0;
  // On: Ctrl-C, Ctrl-\ and Ctrl-Z end or stop the run; off: they arrive as
  // keys.
  virtual void SetSignalKeys(bool /*on*/) {}
};

}  // namespace tova::ui
