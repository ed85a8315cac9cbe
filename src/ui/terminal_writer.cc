/*
 * Turns a ScreenModel into terminal escape sequences by comparing it with shown_, the writer's
 * copy of what the terminal displays. Restart or Reset sets that copy to blanks; each Render then
 * emits the cells that differ and updates the copy, the last attribute and the cursor as it goes.
 * That state moves on when the bytes are made, not when they are written, so a caller must send
 * each result, in order. EndOfRun and EndScreen stand apart: they neither read nor change what the
 * writer remembers of the screen.
 */
#include "ui/terminal_writer.h"

#include <algorithm>
#include <string_view>

#include "ui/utf8.h"

namespace tova::ui {

namespace {

// DOS colour numbers in ANSI order: DOS has blue at 1, ANSI has red.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};


// Plain colours, autowrap off, cleared: the terminal shows blanks in 07.
constexpr std::string_view kScreenStart = "\x1b[0m\x1b[?7l\x1b[H\x1b[2J";

}  // namespace

std::string CursorTo(int column, int row) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string AttributeSequence(uint8_t attribute, bool monochrome, int colours) {
  if (attribute == 0x07) return "\x1b[0m";
  const int foreground = attribute & 0x07;
  const int background = (attribute >> 4) & 0x07;
  const bool bright = (attribute & 0x08) != 0;
  // Each sequence starts with 0, which clears bold, reverse, underline and hidden, so it can
  // follow any earlier attribute.
  std::string s = "\x1b[0";
  if (!monochrome) {
    const bool sixteen = colours >= 16;
    if (bright && !sixteen) s += ";1";
    s += ';';
    // Attribute 0x1F has foreground 7, bright, and background 1: with 16 colours it gives 0;97;44,
    // with 8 colours 0;1;37;44.
    s += std::to_string((bright && sixteen ? 90 : 30) + kAnsiColour[foreground]);
    s += ';';
    s += std::to_string(((attribute & 0x80) && sixteen ? 100 : 40) + kAnsiColour[background]);
    return s + "m";
  }
  if (bright) s += ";1";
  // Without colours, 0x00 becomes hidden, 0x70 reverse and 0x01 underline; the bright bit adds
  // bold, so 0x09 is bold and underlined. Other pairs show as normal text.
  if (foreground == 0 && background == 0) {
    s += ";8";
  } else if (background == 7 && foreground == 0) {
    s += ";7";
  } else if (background == 0 && foreground == 1) {
    s += ";4";
  }
  return s + "m";
}

void TerminalWriter::AppendCharacter(std::string& out, char32_t c) {
  if (caps_.line_drawing == LineDrawing::kUtf8) {
    AppendUtf8(out, c);
    return;
  }
  char alternate = 0;
  char ascii = c < 0x80 ? static_cast<char>(c) : '?';
  switch (c) {
    case U'╒': alternate = caps_.top_left; ascii = '+'; break;
    case U'╕': alternate = caps_.top_right; ascii = '+'; break;
    case U'╘': alternate = caps_.bottom_left; ascii = '+'; break;
    case U'╛': alternate = caps_.bottom_right; ascii = '+'; break;
    case U'═': alternate = caps_.horizontal; ascii = '='; break;
    case U'│': alternate = caps_.vertical; ascii = '|'; break;
    case kCutMark: ascii = '~'; break;
    default: break;
  }
  const bool draw_alternate = alternate != 0 && caps_.line_drawing == LineDrawing::kAlternate;
  // in_alternate_ lasts between calls, so a run of frame characters switches sets once. A frame
  // character whose alternate is 0 falls back to ASCII.
  if (draw_alternate != in_alternate_) {
    out += draw_alternate ? caps_.enter_alternate : caps_.leave_alternate;
    in_alternate_ = draw_alternate;
  }
  out += draw_alternate ? alternate : ascii;
}

std::string TerminalWriter::Restart(int width, int height) {
  Reset(width, height);
  // Set here so that the first Render finds its mode unchanged and does not clear the screen a
  // second time.
  monochrome_ = Monochrome();
  return caps_.enable_alternate + std::string(kScreenStart);
}

std::string TerminalWriter::EndOfRun(int width, int height, int cursor_column, int cursor_row) {
  int row = cursor_row;
  std::string bytes;
  // In column 1 the cursor's row is free and is used itself. From column 5 of row 10 the end is
  // row 11; on the last row the line end scrolls the text up and that row is used again.
  if (cursor_column > 1) {
    if (row < height) {
      ++row;
    } else {
      bytes += CursorTo(width, row) + "\r\n";
    }
  }
  return bytes + CursorTo(1, row) + "\x1b[0m\x1b[J\x1b[?7h\x1b[?25h";
}

std::string TerminalWriter::EndScreen(const ScreenModel& screen, int cursor_column, int cursor_row) const {
  std::string out = caps_.leave_alternate + "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  for (int y = 1; y <= screen.height(); ++y) {
    const Cell* cells = screen.RowCells(y);
    // Trailing blanks need no bytes, as the screen was just cleared. The cursor stays hidden until
    // EndOfRun shows it.
    int last = screen.width();
    while (last > 0 && cells[last - 1].ch == U' ') --last;
    if (last == 0) continue;
    out += CursorTo(1, y);
    for (int x = 0; x < last; ++x) {
      const char32_t c = cells[x].ch;
      if (caps_.line_drawing == LineDrawing::kUtf8) {
        AppendUtf8(out, c);
      } else {
        out += c < 0x80 ? static_cast<char>(c) : '?';
      }
    }
  }
  return out + EndOfRun(screen.width(), screen.height(), cursor_column, cursor_row);
}

void TerminalWriter::Reset(int width, int height) {
  shown_ = ScreenModel(width, height);
  attribute_ = 0x07;
  // Cell 0,0 matches no real position, so the next Render sends the cursor even if no cell
  // changed.
  cursor_column_ = cursor_row_ = 0;
}

std::string TerminalWriter::Render(const ScreenModel& screen, int cursor_column, int cursor_row) {
  const bool monochrome = Monochrome();
  std::string out;
  if (shown_.width() != screen.width() || shown_.height() != screen.height() || monochrome != monochrome_) {
    // Unknown contents: clear, then draw every cell that is not a default blank.
    out = "\x1b[0m\x1b[2J";
    Reset(screen.width(), screen.height());
    monochrome_ = monochrome;
  }
  bool hiding = false;  // the cursor is hidden while cells change
  int column_at = 0;  // where the terminal's cursor stands while drawing, 0 unknown
  int row_at = 0;
  const size_t width = static_cast<size_t>(screen.width());
  for (int row = 1; row <= screen.height(); ++row) {
    const Cell* wanted = screen.RowCells(row);
    Cell* shown = shown_.RowCells(row);
    // An equal row is skipped whole; this compares both attributes of each cell, unlike the test
    // below.
    if (std::equal(wanted, wanted + width, shown)) continue;
    for (int column = 1; column <= screen.width(); ++column) {
      const Cell& want = wanted[column - 1];
      Cell& have = shown[column - 1];
      // Only the attribute shown counts.
      const bool same = want.ch == have.ch && (monochrome ? want.colours.mono == have.colours.mono
                                                           : want.colours.colour == have.colours.colour);
      if (same) {
        // Copies the attribute that is not shown too, so that the row compares equal at the next
        // frame.
        have = want;
        continue;
      }
      if (!hiding) out += "\x1b[?25l";
      hiding = true;
      // Neighbouring changes share one move: cells 10, 11 and 12 need a single CursorTo, cells 10
      // and 12 need two.
      if (column != column_at || row != row_at) out += CursorTo(column, row);
      const uint8_t attribute = monochrome ? want.colours.mono : want.colours.colour;
      if (attribute != attribute_) {
        out += AttributeSequence(attribute, monochrome, caps_.colours);
        attribute_ = attribute;
      }
      AppendCharacter(out, want.ch);
      have = want;
      // With autowrap off the cursor stays on the last column.
      column_at = column < screen.width() ? column + 1 : 0;
      row_at = row;
    }
  }
  // Each frame ends in the normal character set, so that text written after it is not shown as
  // line drawing.
  if (in_alternate_) {
    out += caps_.leave_alternate;
    in_alternate_ = false;
  }
  const bool moved = cursor_column != cursor_column_ || cursor_row != cursor_row_;
  if (out.empty() && !moved) return out;
  // Sent even when the wanted cell is the same as before, since drawing or clearing may have moved
  // the terminal's own cursor.
  out += CursorTo(cursor_column, cursor_row);
  if (hiding) out += "\x1b[?25h";
  cursor_column_ = cursor_column;
  cursor_row_ = cursor_row;
  return out;
}

}  // namespace tova::ui
