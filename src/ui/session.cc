// Start and end of the toolkit, the drawing of the screen, delays and the
// bell. Keys are read by the run loop (run_loop.cc).

#include <errno.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "ui/fake_terminal.h"
#include "ui/terminal_caps.h"
#include "ui/terminal_io.h"
#include "ui/toolkit_state.h"
#include "ui/utf8.h"
#include "util/fatal.h"

namespace tova::ui {

namespace {

constexpr int kDefaultWidth = 80;
constexpr int kDefaultHeight = 25;
constexpr int kStdin = 0;
constexpr int kStdout = 1;
constexpr int kStderr = 2;

// Plain colours, autowrap off, cleared: the terminal shows blanks in 07.
constexpr std::string_view kScreenStart = "\x1b[0m\x1b[?7l\x1b[H\x1b[2J";

std::string MoveTo(int column, int row) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// A resized terminal may have moved or dropped what it showed: the next
// refresh draws the whole screen again.
std::atomic<bool> g_resized{false};
extern "C" void NoteResize(int) { g_resized.store(true); }

void WatchResizes(bool on) {
  struct sigaction action {};
  action.sa_handler = on ? NoteResize : SIG_DFL;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
  g_resized.store(false);
}

// Gives a real terminal back and puts every piece of state back.
void ClearState() {
  if (Toolkit().kind == SessionKind::kTerminal || Toolkit().kind == SessionKind::kLines) ShutdownToolkit();
  Toolkit() = ToolkitState{};
}

// ForceMonochrome and SetSignalCleanup may come before InitToolkit.
void StartSession(SessionKind kind, int width, int height, bool line_feed_is_enter) {
  const bool forced = Toolkit().forced_monochrome;
  ClearState();
  ToolkitState& s = Toolkit();
  s.forced_monochrome = forced;
  s.kind = kind;
  s.screen = ScreenModel(width, height);
  s.decoder = KeyDecoder(line_feed_is_enter);
}

std::string TooSmallNote() {
  return "tova: the terminal is smaller than " + std::to_string(kSmallestWidth) + "x" +
         std::to_string(kSmallestHeight) + "; running in line mode\n";
}

}  // namespace

ToolkitState& Toolkit() {
  static ToolkitState state;
  return state;
}

SessionChoice ChooseSession(const char* term, bool output_is_terminal, int width, int height) {
  const bool dumb = term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0;
  if (dumb || !output_is_terminal) return {SessionKind::kLines, kDefaultWidth, kDefaultHeight, false};
  if (width <= 0 || height <= 0) return {SessionKind::kTerminal, kDefaultWidth, kDefaultHeight, false};
  if (width < kSmallestWidth || height < kSmallestHeight)
    return {SessionKind::kLines, kDefaultWidth, kDefaultHeight, true};
  return {SessionKind::kTerminal, std::min(width, kLargestWidth), std::min(height, kLargestHeight), false};
}

void InitToolkit() {
  const bool output_is_terminal = terminal::IsTerminal(kStdout);
  int width = 0;  // stays 0 x 0 when the size is unknown
  int height = 0;
  if (output_is_terminal) terminal::TerminalSize(kStdout, width, height);
  const SessionChoice choice = ChooseSession(std::getenv("TERM"), output_is_terminal, width, height);
  const bool keys_from_terminal = terminal::IsTerminal(kStdin);
  StartSession(choice.kind, choice.width, choice.height, !keys_from_terminal);
  ToolkitState& s = Toolkit();
  s.no_color = EnvironmentSet("NO_COLOR");
  s.key_fd = kStdin;
  // The terminal settings stay as they are until a key is wanted (ReadKey).
  s.keys_from_terminal = keys_from_terminal;
  // Line mode at a terminal: raw keys are not echoed by the terminal.
  s.echo_keys = choice.kind == SessionKind::kLines && keys_from_terminal;
  if (choice.kind == SessionKind::kLines) {
    terminal::InstallRestoreHandlers(-1, "");
    if (choice.too_small) terminal::WriteAll(kStderr, TooSmallNote());
    return;
  }
  const TerminalCaps caps = ReadTerminalCaps(
      std::getenv("TERM"), Utf8Locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
  s.few_colours = caps.colours < 8;
  s.writer.SetCaps(caps);
  // A signal or a stop leaves the screen as it is and puts the shell below it.
  terminal::InstallRestoreHandlers(
      kStdout, caps.leave_alternate + "\x1b[0m\x1b[?7h\x1b[?25h" + MoveTo(1, choice.height) + "\r\n");
  // Autowrap off, so that the last cell of a row never scrolls the screen.
  terminal::WriteAll(kStdout, caps.enable_alternate + std::string(kScreenStart));
  s.writer.Reset(choice.width, choice.height);
  WatchResizes(true);
}

void ShutdownToolkit() {
  ToolkitState& s = Toolkit();
  if (s.closed) return;
  while (!s.shown.empty()) HideWindow(s.shown.back());
  if (s.kind == SessionKind::kTerminal) {
    Refresh();
    // The console lines stay; the shell goes on below the last one.
    int row = s.cursor_row;
    std::string bytes;
    if (s.cursor_column > 1) {
      if (row < s.screen.height()) {
        ++row;
      } else {
        bytes += MoveTo(s.screen.width(), row) + "\r\n";
      }
    }
    bytes += MoveTo(1, row) + "\x1b[0m\x1b[J\x1b[?7h\x1b[?25h";
    terminal::WriteAll(kStdout, bytes);
  }
  try {
    ConsoleFlush();
  } catch (...) {
    // Nothing more can be reported about standard output at this point.
  }
  if (s.kind == SessionKind::kTerminal) WatchResizes(false);
  // Keys typed during a pause or left unread are no commands for the shell.
  if (s.keys_from_terminal && s.key_fd >= 0 && (s.kind == SessionKind::kTerminal || s.took_raw_keys))
    terminal::DiscardTypedKeys(s.key_fd);
  terminal::LeaveRawMode();
  terminal::RemoveRestoreHandlers();
  s.key_fd = -1;
  s.closed = true;
}

void ResetToolkit() {
  ClearState();
  terminal::SetSignalCleanup(nullptr);
  terminal::SetSignalKeys(true);
}

void SetSignalCleanup(void (*cleanup)()) { terminal::SetSignalCleanup(cleanup); }

void SetSignalKeys(bool on) { terminal::SetSignalKeys(on); }

bool LineMode() { return InLineMode(Toolkit()); }
int ScreenWidth() { return Toolkit().screen.width(); }
int ScreenHeight() { return Toolkit().screen.height(); }

void Refresh() {
  ToolkitState& s = Toolkit();
  const int column = std::clamp(s.cursor_column, 1, s.screen.width());
  const int row = std::clamp(s.cursor_row, 1, s.screen.height());
  if (s.fake_terminal != nullptr) {
    s.fake_terminal->Receive(s.writer.Render(s.screen, column, row, MonochromeChosen()));
    return;
  }
  if (s.kind != SessionKind::kTerminal || s.closed) return;
  if (terminal::TakeContinued()) s.redraw_pending = true;
  // Continued in the background (bg), the screen waits for the foreground.
  if (s.redraw_pending && !terminal::InForeground(kStdout)) return;
  if (g_resized.exchange(false) || s.redraw_pending) {
    terminal::WriteAll(kStdout, std::string(s.writer.caps().enable_alternate) + std::string(kScreenStart));
    s.writer.Reset(s.screen.width(), s.screen.height());
    s.redraw_pending = false;
  }
  const std::string bytes = s.writer.Render(s.screen, column, row, MonochromeChosen());
  // A terminal that refuses output has gone; the key reader notices it.
  if (!bytes.empty()) terminal::WriteAll(kStdout, bytes);
}

bool EnterRawKeys() {
  ToolkitState& s = Toolkit();
  if (!s.keys_from_terminal || s.key_fd < 0 || s.closed || !terminal::TakeRawKeys(s.key_fd)) return false;
  s.took_raw_keys = true;
  return true;
}

void Pause(int milliseconds) {
  ToolkitState& s = Toolkit();
  // A fake terminal shows what stands during the delay, at once.
  if (s.fake_terminal != nullptr) Refresh();
  if (s.kind != SessionKind::kTerminal || s.closed || milliseconds <= 0) return;
  // Keys typed meanwhile are neither echoed over the screen nor kept.
  if (terminal::InForeground(s.key_fd)) EnterRawKeys();  // never a stop for a pause
  Refresh();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  // Drawn again at once after a resize, or when continued after a stop.
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_until(std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
    Refresh();
  }
}

void StartTone(int /*hertz*/) {
  ToolkitState& s = Toolkit();
  ++s.beeps;
  if (s.fake_terminal != nullptr) s.fake_terminal->Receive("\a");
  if (s.kind == SessionKind::kTerminal && !s.closed) {
    Refresh();
    terminal::WriteAll(kStdout, "\a");
  } else if (s.kind == SessionKind::kLines && s.echo_keys && !s.closed) {
    terminal::WriteAll(kStderr, "\a");
  }
}

void StopTone() {}

void Beep() {
  StartTone(700);
  StopTone();
}

void PopupWrite(std::string_view text) {
  ToolkitState& s = Toolkit();
  if (s.kind == SessionKind::kMemoryLines) {
    s.test_popup.append(text);
  } else if (s.kind == SessionKind::kLines) {
    ConsoleFlush();
    terminal::WriteAll(kStderr, text);
  }
}

void WritePopupLine(std::string_view text) {
  ToolkitState& s = Toolkit();
  if (!InLineMode(s)) return;
  const std::string line = PlainLineText(text) + "\n";
  if (s.kind == SessionKind::kMemoryLines) {
    s.test_popup += line;
    return;
  }
  try {
    ConsoleFlush();
  } catch (const IoFailure&) {
    // The line often reports a failure itself; it goes out all the same.
  }
  terminal::WriteAll(kStderr, line);
}

// ---- tests ----

void InitToolkitForTest(int width, int height, std::string key_bytes) {
  StartSession(SessionKind::kMemory, std::max(width, 1), std::max(height, 1), false);
  Toolkit().forced_monochrome = false;
  Toolkit().decoder.Feed(key_bytes);
  Toolkit().decoder.EndOfInput();
}

void InitLineModeForTest(std::string key_bytes) {
  StartSession(SessionKind::kMemoryLines, kDefaultWidth, kDefaultHeight, true);
  Toolkit().forced_monochrome = false;
  Toolkit().decoder.Feed(key_bytes);
  Toolkit().decoder.EndOfInput();
}

std::string ScreenText(int column, int row, int count) {
  const ToolkitState& s = Toolkit();
  std::string text;
  for (int c = column; c < column + count; ++c)
    if (s.screen.Contains(c, row)) AppendUtf8(text, s.screen.at(c, row).ch);
  return text;
}

std::string ScreenRowText(int row) { return ScreenText(1, row, Toolkit().screen.width()); }

uint8_t ScreenAttribute(int column, int row) {
  const ToolkitState& s = Toolkit();
  return s.screen.Contains(column, row) ? s.screen.at(column, row).attribute : 0;
}

int CursorColumn() { return Toolkit().cursor_column; }
int CursorRow() { return Toolkit().cursor_row; }
int BeepCount() { return Toolkit().beeps; }
std::string TestConsoleText() { return Toolkit().test_console; }
std::string TestPopupText() { return Toolkit().test_popup; }

}  // namespace tova::ui
