/*
 * Draws in coordinates that count from 1 inside an area, turning them into absolute cells of the
 * toolkit's one shared screen model. Output is cut at the area and the screen, so callers may pass
 * positions that lie partly outside. What changes here is the model and the cursor position kept
 * beside it.
 */
#include "ui/widget.h"

#include <algorithm>

#include "ui/toolkit_state.h"
#include "ui/utf8.h"

namespace tova::ui {

Canvas Canvas::Inside(const Window* w) { return Canvas(w ? w->interior : Toolkit().screen.Whole()); }

Canvas Canvas::Around(const Window* w) { return Canvas(w ? w->outer : Toolkit().screen.Whole()); }

void Canvas::Text(int column, int row, std::string_view text, uint8_t attribute) {
  Cells(column, row, ScreenCharacters(text), attribute);
}

void Canvas::Cells(int column, int row, std::u32string_view cells, uint8_t attribute) {
  if (row < 1 || row > Height()) return;
  PutText(area_, area_.left + column - 1, area_.top + row - 1, cells, attribute);
}

namespace {

// The screen cells of count cells from a column of a row of area, cut at
// the area and the screen: the row (0 when none) and the first and last
// column.
struct Run {
  // The defaults make an empty run, first past last, so the loops of Repeat and Paint do nothing
  // for a row that is cut away.
  int row = 0;
  int first = 1;
  int last = 0;
};

Run CellsOf(const Area& area, int column, int row, int count) {
  const Area a = Toolkit().screen.Clip(area);
  const int y = area.top + row - 1;
  if (y < a.top || y > a.bottom) return {};
  // Columns count from the uncut area, and the cut comes after. In an area of columns 10 to 20,
  // column 8 with count 10 means 17 to 26, cut to 17 to 20.
  return {y, std::max(a.left, area.left + column - 1), std::min(a.right, area.left + column - 1 + count - 1)};
}

}  // namespace

void Canvas::Repeat(int column, int row, int count, char32_t c, uint8_t attribute) {
  const Run run = CellsOf(area_, column, row, count);
  for (int x = run.first; x <= run.last; ++x) Toolkit().screen.at(x, run.row) = Cell{c, attribute};
}

void Canvas::Paint(int column, int row, int count, uint8_t attribute) {
  const Run run = CellsOf(area_, column, row, count);
  for (int x = run.first; x <= run.last; ++x) Toolkit().screen.at(x, run.row).attribute = attribute;
}

void Canvas::Clear(uint8_t attribute) { Toolkit().screen.Fill(area_, Cell{U' ', attribute}); }

void Canvas::PlaceCursor(int column, int row) {
  ToolkitState& s = Toolkit();
  // Held to the screen, not to the area, so the cursor may stand outside the area.
  s.cursor_column = std::clamp(area_.left + column - 1, 1, s.screen.width());
  s.cursor_row = std::clamp(area_.top + row - 1, 1, s.screen.height());
}

}  // namespace tova::ui
