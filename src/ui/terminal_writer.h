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

// Keeps what the terminal shows and turns the screen model into the
// ECMA-48 bytes that change only the cells that differ.
class TerminalWriter {
 public:
  // How characters and colours reach this terminal (UTF-8, 16 colours
  // until told otherwise).
  void SetCaps(const TerminalCaps& caps) { caps_ = caps; }
  const TerminalCaps& caps() const { return caps_; }
  // The terminal has just been cleared: it shows blanks in attribute 07.
  void Reset(int width, int height);
  // The bytes that make the terminal show screen with the cursor at the
  // given cell; empty when nothing changed.
  std::string Render(const ScreenModel& screen, int cursor_column, int cursor_row, bool monochrome);

 private:
  // The bytes that show c: UTF-8, or in a terminal without it the frame
  // characters through the line-drawing set (or ASCII) and '?' for others.
  void AppendCharacter(std::string& out, char32_t c);

  TerminalCaps caps_;
  bool in_alternate_ = false;
  ScreenModel shown_{0, 0};
  bool monochrome_ = false;
  int attribute_ = -1;  // last attribute sent, -1 unknown
  int cursor_column_ = 0;
  int cursor_row_ = 0;
};

}  // namespace tova::ui
