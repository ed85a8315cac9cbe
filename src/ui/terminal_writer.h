#pragma once

#include <cstdint>
#include <string>

#include "ui/screen_model.h"
#include "ui/terminal_caps.h"

namespace tova::ui {

// The SGR sequence that shows a DOS attribute: on a colour display the 16
// standard colours (07 is the terminal's own default colours; a terminal of
// fewer than 16 colours shows a bright foreground as bold and a bright
// background as a normal one), in monochrome normal, bold, reverse,
// underline or hidden.
std::string AttributeSequence(uint8_t attribute, bool monochrome, int colours = 16);
// The sequence that moves the cursor to a cell (columns and rows from 1).
std::string CursorTo(int column, int row);

// Keeps what the terminal shows and turns the screen model into the
// ECMA-48 bytes that change only the cells that differ. It alone decides
// between colour and monochrome: each cell holds both attributes, and the
// writer shows the colour one, or the monochrome one once told so.
class TerminalWriter {
 public:
  // How characters and colours reach this terminal (UTF-8, 16 colours
  // until told otherwise). A terminal of fewer than 8 colours is shown in
  // monochrome.
  void SetCaps(const TerminalCaps& caps) { caps_ = caps; }
  const TerminalCaps& caps() const { return caps_; }
  // Monochrome from now on (the -m request, NO_COLOR): the next frame
  // draws every cell again.
  void SetMonochrome(bool on) { forced_monochrome_ = on; }
  bool Monochrome() const { return forced_monochrome_ || caps_.colours < 8; }
  // The bytes that clear the terminal and start it as the writer wants it
  // (plain colours, autowrap off, its line-drawing set enabled); what it
  // shows is then known to be blanks of size width x height.
  std::string Restart(int width, int height);
  // The terminal has just been cleared: it shows blanks in attribute 07.
  void Reset(int width, int height);
  // The bytes that make the terminal show screen with the cursor at the
  // given cell; empty when nothing changed.
  std::string Render(const ScreenModel& screen, int cursor_column, int cursor_row);
  // The last bytes of a run whose console cursor stands at the given cell
  // of a screen of width x height: the shell's cursor goes to the start of
  // the line below the console's last (a line end at the bottom scrolls),
  // the rest of the screen is blanked, autowrap and the cursor are on.
  static std::string EndOfRun(int width, int height, int cursor_column, int cursor_row);
  // The bytes that clear the terminal, show the characters of screen (the
  // console's plain text) and end the run as EndOfRun does, the line-drawing
  // set left. Knows nothing of what the terminal shows and changes nothing
  // of it.
  std::string EndScreen(const ScreenModel& screen, int cursor_column, int cursor_row) const;

 private:
  // The bytes that show c: UTF-8, or in a terminal without it the frame
  // characters through the line-drawing set (or ASCII), the cut mark as
  // '~' and '?' for others.
  void AppendCharacter(std::string& out, char32_t c);

  TerminalCaps caps_;
  bool forced_monochrome_ = false;
  bool in_alternate_ = false;
  ScreenModel shown_{0, 0};
  bool monochrome_ = false;  // how shown_ was drawn
  int attribute_ = -1;  // last attribute sent, -1 unknown
  int cursor_column_ = 0;
  int cursor_row_ = 0;
};

}  // namespace tova::ui
