#pragma once

// The toolkit's program-wide state, in one place so that ResetToolkit can
// put all of it back. Internal to src/ui.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/colours.h"
#include "ui/keys.h"
#include "ui/prompt.h"
#include "ui/screen.h"
#include "ui/screen_model.h"
#include "ui/terminal_writer.h"

namespace tova::ui {

class FakeTerminal;

class Window {
 public:
  Area interior{};
  Area outer{};  // interior plus frame
  ColourSet colours{};
  bool framed = false;
  bool clear = false;
  bool shown = false;
  std::vector<Cell> beneath;  // the cells of outer (clipped) before showing
  int cursor_column = 1;      // the cursor before showing
  int cursor_row = 1;
  Window* previous_active = nullptr;
};

class PromptEditor {
 public:
  ColourSet colours{};
  unsigned options = kTrimBlanks;
};

enum class SessionKind {
  kMemory,        // tests and before InitToolkit: nothing leaves the process
  kMemoryLines,   // tests of line mode: console and pop-up text kept in strings
  kTerminal,      // a screen drawn on standard output
  kLines,         // line mode on standard output and standard error
};

// The smallest terminal the program's windows fit in: 80 columns, and the
// 21 rows on which the message window's frame ends.
inline constexpr int kSmallestWidth = 80;
inline constexpr int kSmallestHeight = 21;
// The largest screen the program draws: a terminal reported larger is used
// from its top-left corner. Its cells are a few megabytes; a terminal said
// to be 46341 cells square would otherwise want tens of gigabytes.
inline constexpr int kLargestWidth = 1000;
inline constexpr int kLargestHeight = 1000;

// How InitToolkit runs. A terminal smaller than the program's windows is
// used in line mode, since a window cut by the screen's edge hides its
// message and prompts would be drawn over the console.
struct SessionChoice {
  SessionKind kind;
  int width;          // of the screen model
  int height;
  bool too_small;     // a terminal, used in line mode for its size
};
// term: the TERM value (nullptr when unset); width and height of the
// terminal on standard output, 0 when unknown.
SessionChoice ChooseSession(const char* term, bool output_is_terminal, int width, int height);

struct ToolkitState {
  SessionKind kind = SessionKind::kMemory;
  bool closed = false;  // after ShutdownToolkit: nothing more is drawn or read
  bool forced_monochrome = false;
  bool no_color = false;
  bool few_colours = false;  // the terminal shows fewer than 8 colours

  ScreenModel screen{80, 25};
  int cursor_column = 1;  // absolute
  int cursor_row = 1;
  Window* active = nullptr;
  std::vector<std::unique_ptr<Window>> windows;   // every window made and not disposed
  std::vector<Window*> shown;                     // in the order they were shown
  std::vector<std::unique_ptr<PromptEditor>> editors;
  bool last_prompt_escape = false;

  bool console_to_stderr = false;
  std::string console_pending;  // line mode: the unfinished console line
  std::string test_console;
  std::string test_popup;
  int beeps = 0;

  KeyDecoder decoder;
  int key_fd = -1;  // -1: no more bytes beyond those fed
  bool keys_from_terminal = false;  // key_fd is a terminal: raw mode once a key is wanted
  bool echo_keys = false;           // line mode, keys from a terminal: prompts show each key taken
  bool took_raw_keys = false;       // raw mode was on at some time: unread keys are ours
  bool redraw_pending = false;      // continued after a stop: draw everything once in the foreground
  bool input_ended = false;

  TerminalWriter writer;
  // Tests: the in-memory terminal that receives the frames and the bell.
  FakeTerminal* fake_terminal = nullptr;
};

ToolkitState& Toolkit();

inline bool InLineMode(const ToolkitState& s) {
  return s.kind == SessionKind::kLines || s.kind == SessionKind::kMemoryLines;
}

// The active window's interior, or the whole screen.
Area ActiveArea();
// Brings the terminal up to date with the screen model (terminal only).
void Refresh();
// Raw keys from the terminal on key_fd, as terminal::TakeRawKeys takes
// them (a background run stops first); noted, so that keys left unread are
// discarded at the end. False when the keys come from no terminal, or raw
// mode cannot be had.
bool EnterRawKeys();
// Line mode: text for standard error, after any pending console text.
void PopupWrite(std::string_view text);
// Rings the bell of a prompt that refuses a key.
void Beep();
// Draws text from an absolute cell, cut at clip's right edge; keeps the
// screen's attributes when keep_attributes is set. Returns the cells used.
int PutText(Area clip, int column, int row, std::u32string_view text, uint8_t attribute,
            bool keep_attributes = false);

}  // namespace tova::ui
