#include "ui/standard_terminal.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "ui/terminal_caps.h"
#include "ui/terminal_io.h"
#include "ui/terminal_writer.h"
#include "util/fatal.h"

namespace tova::ui {

namespace {

constexpr int kDefaultWidth = 80;
constexpr int kDefaultHeight = 25;
constexpr int kStdin = 0;
constexpr int kStdout = 1;
constexpr int kStderr = 2;

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

std::string TooSmallNote() {
  return "tova: the terminal is smaller than " + std::to_string(kSmallestWidth) + "x" +
         std::to_string(kSmallestHeight) + "; running in line mode\n";
}

}  // namespace

SessionChoice ChooseSession(const char* term, bool output_is_terminal, int width, int height) {
  const bool dumb = term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0;
  if (dumb || !output_is_terminal) return {true, kDefaultWidth, kDefaultHeight, false};
  if (width <= 0 || height <= 0) return {false, kDefaultWidth, kDefaultHeight, false};
  if (width < kSmallestWidth || height < kSmallestHeight) return {true, kDefaultWidth, kDefaultHeight, true};
  return {false, std::min(width, kLargestWidth), std::min(height, kLargestHeight), false};
}

StandardTerminal::StandardTerminal() {
  const bool output_is_terminal = terminal::IsTerminal(kStdout);
  int width = 0;  // stays 0 x 0 when the size is unknown
  int height = 0;
  if (output_is_terminal) terminal::TerminalSize(kStdout, width, height);
  const SessionChoice choice = ChooseSession(std::getenv("TERM"), output_is_terminal, width, height);
  keys_from_terminal_ = terminal::IsTerminal(kStdin);
  setup_.line_mode = choice.line_mode;
  setup_.width = choice.width;
  setup_.height = choice.height;
  setup_.keys_from_script = !keys_from_terminal_;
  // Line mode at a terminal: raw keys are not echoed by the terminal.
  setup_.echo_keys = choice.line_mode && keys_from_terminal_;
  setup_.monochrome = EnvironmentSet("NO_COLOR");
  // The terminal settings stay as they are until a key is wanted.
  if (choice.line_mode) {
    terminal::InstallRestoreHandlers(-1, "");
    if (choice.too_small) terminal::WriteAll(kStderr, TooSmallNote());
    return;
  }
  setup_.caps = ReadTerminalCaps(std::getenv("TERM"), LocaleIsUtf8());
  // A signal or a stop leaves the screen as it is and puts the shell below it.
  terminal::InstallRestoreHandlers(
      kStdout, setup_.caps.leave_alternate + "\x1b[0m\x1b[?7h\x1b[?25h" + CursorTo(1, choice.height) + "\r\n");
  terminal::WatchResizes(true);
}

StandardTerminal::~StandardTerminal() { Finish(); }

FrameState StandardTerminal::BeforeFrame() {
  if (terminal::TakeContinued()) redraw_pending_ = true;
  // Continued in the background (bg), the screen waits for the foreground.
  if (redraw_pending_ && !terminal::InForeground(kStdout)) return FrameState::kHeld;
  if (terminal::TakeResized() || redraw_pending_) {
    redraw_pending_ = false;
    return FrameState::kUnknown;
  }
  return FrameState::kKnown;
}

bool StandardTerminal::Size(int& width, int& height) const {
  return !setup_.line_mode && terminal::TerminalSize(kStdout, width, height);
}

void StandardTerminal::ShowFrame(std::string_view bytes) {
  // A terminal that refuses output has gone; the key reader notices it.
  terminal::WriteAll(kStdout, bytes);
}

void StandardTerminal::RingBell() {
  if (!setup_.line_mode) {
    terminal::WriteAll(kStdout, "\a");
  } else if (setup_.echo_keys) {
    terminal::WriteAll(kStderr, "\a");
  }
}

void StandardTerminal::Wait(int milliseconds, const std::function<void()>& redraw) {
  if (milliseconds <= 0) return;
  // Keys typed meanwhile are neither echoed over the screen nor kept.
  if (terminal::InForeground(kStdin)) TakeRawKeys();  // never a stop for a pause
  redraw();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  // Drawn again at once after a resize, or when continued after a stop.
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_until(std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
    redraw();
  }
}

void StandardTerminal::SetEndScreen(std::string_view bytes) { terminal::SetEndScreen(bytes); }

void StandardTerminal::Finish() {
  if (finished_) return;
  finished_ = true;
  if (!setup_.line_mode) terminal::WatchResizes(false);
  // Keys typed during a pause or left unread are no commands for the shell.
  if (keys_from_terminal_ && (!setup_.line_mode || took_raw_keys_)) {
    terminal::DiscardTypedKeys(kStdin);
  }
  terminal::LeaveRawMode();
  terminal::RemoveRestoreHandlers();
}

void StandardTerminal::WriteConsole(std::string_view text, bool to_stderr) {
  const int fd = to_stderr ? kStderr : kStdout;
  if (!terminal::WriteAll(fd, text)) throw IoFailure("write to", to_stderr ? "standard error" : "standard output", errno);
  terminal::NoteLineWritten(fd, text);
}

void StandardTerminal::WritePopup(std::string_view text) {
  terminal::WriteAll(kStderr, text);
  terminal::NoteLineWritten(kStderr, text);
}

bool StandardTerminal::TakeRawKeys() {
  if (!keys_from_terminal_ || input_ended_ || finished_ || !terminal::TakeRawKeys(kStdin)) return false;
  took_raw_keys_ = true;
  return true;
}

void StandardTerminal::PrepareForKeys() {
  // A terminal that cannot be had in raw mode (the process stayed in the
  // background) is read as it is: the terminal driver stops the process or
  // refuses the read.
  waits_ = !keys_from_terminal_ || TakeRawKeys();
}

KeyRead StandardTerminal::ReadKeys(std::string& bytes, int wait_ms) {
  if (input_ended_ || finished_) return KeyRead::kEnded;
  if (waits_) {
    pollfd waiting{kStdin, POLLIN, 0};
    int ready = poll(&waiting, 1, wait_ms);
    if (ready < 0) {
      if (errno != EINTR) {
        input_ended_ = true;
        return KeyRead::kEnded;
      }
      // A resize or a continue interrupts the wait; the loop draws again,
      // but keys that came meanwhile are taken first: signals that keep
      // coming must not keep them waiting for ever.
      ready = poll(&waiting, 1, 0);
      if (ready <= 0) return KeyRead::kInterrupted;
    }
    if (ready == 0) return KeyRead::kIdle;
  }
  char buffer[256];
  const ssize_t n = read(kStdin, buffer, sizeof buffer);
  if (n > 0) {
    bytes.append(buffer, static_cast<size_t>(n));
    return KeyRead::kBytes;
  }
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    input_ended_ = true;
    return KeyRead::kEnded;
  }
  return KeyRead::kInterrupted;
}

void StandardTerminal::SetSignalKeys(bool on) { terminal::SetSignalKeys(on); }

StandardSession::StandardSession() : session_(terminal_, terminal_.setup()) { session_.StartScreen(); }

}  // namespace tova::ui
