#pragma once

// What the terminal can show: how many colours, and how the frames of the
// windows are drawn. Read once from the terminal's terminfo entry and the
// locale when the screen is first drawn.

#include <string>

namespace tova::ui {

enum class LineDrawing {
  kUtf8,     // box-drawing characters as UTF-8
  kAlternate,  // the terminal's line-drawing character set
  kAscii,    // + - = |
};

struct TerminalCaps {
  // Colours the terminal shows: 16 or more allows the bright colours, 8 the
  // normal ones with bold for a bright foreground, fewer means monochrome.
  int colours = 16;
  LineDrawing line_drawing = LineDrawing::kUtf8;
  // kAlternate: enters and leaves the set, is sent once at start (may be
  // empty), and the characters that draw each part of a frame.
  std::string enter_alternate;
  std::string leave_alternate;
  std::string enable_alternate;
  char top_left = 'l';
  char top_right = 'k';
  char bottom_left = 'm';
  char bottom_right = 'j';
  char horizontal = 'q';
  char vertical = 'x';
};

// Whether the character set of the locale the environment chooses for
// characters (LC_ALL, LC_CTYPE, LANG, as setlocale reads them) is UTF-8. A
// locale that is not installed is the C locale, as to every other program.
// The program's own locale stays as it is.
bool LocaleIsUtf8();

// The terminfo facts of term, for a locale that is or is not UTF-8. A term
// with no terminfo entry is taken for a plain terminal: monochrome, frames
// in UTF-8 or ASCII by the locale.
TerminalCaps ReadTerminalCaps(const char* term, bool utf8_locale);

// From the terminfo values themselves: colours (-1 when the entry has
// none), and the acsc, smacs, rmacs and enacs strings (nullptr when absent).
TerminalCaps CapsFromTerminfo(int colours, const char* acsc, const char* smacs, const char* rmacs,
                              const char* enacs, bool utf8_locale);

}  // namespace tova::ui
