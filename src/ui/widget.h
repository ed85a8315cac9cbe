#pragma once

// The widget layer. A widget is a state machine: it takes one key at a
// time and draws its present state into the screen model. RunWidget is the
// one loop that runs a widget: it draws, brings the terminal up to date,
// waits for a key (an Esc alone counts once its timeout has passed), hands
// the key over, and draws again; a resized terminal is drawn again whole.
// A widget may run another one from inside HandleKey (a prompt opened by a
// viewer): the inner loop reads the following keys, and when it ends the
// outer widget draws itself again.
//
// Widgets draw into the windows of the window stack (screen.h): a window
// keeps the cells beneath it and gives them back when it is hidden, so a
// pop-up over a widget leaves no trace.

#include <cstdint>
#include <string_view>

#include "ui/keys.h"
#include "ui/screen.h"

namespace tova::ui {

enum class KeyResult {
  kGoOn,  // the widget wants more keys
  kDone,  // the loop that runs it ends
};

// How the run loop reads keys for a widget.
enum class KeyMode {
  // Ctrl-C, Ctrl-\ and Ctrl-Z act as they do at a prompt.
  kPrompt,
  // Ctrl-C, Ctrl-\ and Ctrl-Z arrive as keys, like every other control key:
  // a viewer with WordStar keys needs them (Ctrl-C pages down, Ctrl-Z
  // scrolls).
  kControlKeys,
};

class Widget {
 public:
  virtual ~Widget() = default;
  // Draws the present state into the screen model and places the cursor.
  virtual void Draw() = 0;
  // Acts on one key.
  virtual KeyResult HandleKey(Key key) = 0;
  virtual KeyMode Keys() const { return KeyMode::kPrompt; }
};

// Runs w until HandleKey gives kDone, then draws it once more. Before each
// key it sets the signal keys as w.Keys() asks, and turns them on again
// when it returns or throws. Throws InputEnded when keyboard input ends
// first; when that happens while w itself waits, w keeps its state, so a
// test may type more keys and run it again.
void RunWidget(Widget& w);

// Drawing into the screen model, cut at an area of absolute cells. Rows and
// columns given to its calls count from 1 inside the area.
class Canvas {
 public:
  explicit Canvas(Area area) : area_(area) {}
  // The interior of a window; the whole screen for nullptr.
  static Canvas Inside(const Window* w);
  // A window with its frame: rows 1 and Height() are the frame's edges,
  // where a title or a status may stand.
  static Canvas Around(const Window* w);

  const Area& area() const { return area_; }
  int Width() const { return area_.Width(); }
  int Height() const { return area_.Height(); }

  // UTF-8 text, one code point a cell (control bytes show as '?').
  void Text(int column, int row, std::string_view text, uint8_t attribute);
  // Code points as they are, one a cell.
  void Cells(int column, int row, std::u32string_view cells, uint8_t attribute);
  // count cells from column, all c.
  void Repeat(int column, int row, int count, char32_t c, uint8_t attribute);
  // Gives count cells a new attribute and keeps their characters.
  void Paint(int column, int row, int count, uint8_t attribute);
  void Clear(uint8_t attribute);
  // Where the terminal's cursor stands after the frame is drawn.
  void PlaceCursor(int column, int row);

 private:
  Area area_;
};

}  // namespace tova::ui
