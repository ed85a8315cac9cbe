#include "ui/widget.h"

#include <algorithm>

#include "ui/toolkit_state.h"
#include "ui/utf8.h"

namespace tova::ui {

Canvas Canvas::Inside(const Window* w) { return Canvas(w ? w->interior : Toolkit().screen.Whole()); }

void Canvas::Text(int column, int row, std::string_view text, uint8_t attribute) {
  Cells(column, row, ScreenCharacters(text), attribute);
}

void Canvas::Cells(int column, int row, std::u32string_view cells, uint8_t attribute) {
  if (row < 1 || row > Height()) return;
  PutText(area_, area_.left + column - 1, area_.top + row - 1, cells, attribute);
}

void Canvas::Repeat(int column, int row, int count, char32_t c, uint8_t attribute) {
  ScreenModel& screen = Toolkit().screen;
  const Area a = screen.Clip(area_);
  const int y = area_.top + row - 1;
  if (y < a.top || y > a.bottom) return;
  const int from = std::max(a.left, area_.left + column - 1);
  const int to = std::min(a.right, area_.left + column - 1 + count - 1);
  for (int x = from; x <= to; ++x) screen.at(x, y) = Cell{c, attribute};
}

void Canvas::Paint(int column, int row, int count, uint8_t attribute) {
  ScreenModel& screen = Toolkit().screen;
  const Area a = screen.Clip(area_);
  const int y = area_.top + row - 1;
  if (y < a.top || y > a.bottom) return;
  const int from = std::max(a.left, area_.left + column - 1);
  const int to = std::min(a.right, area_.left + column - 1 + count - 1);
  for (int x = from; x <= to; ++x) screen.at(x, y).attribute = attribute;
}

void Canvas::Clear(uint8_t attribute) { Toolkit().screen.Fill(area_, Cell{U' ', attribute}); }

void Canvas::PlaceCursor(int column, int row) {
  ToolkitState& s = Toolkit();
  s.cursor_column = std::clamp(area_.left + column - 1, 1, s.screen.width());
  s.cursor_row = std::clamp(area_.top + row - 1, 1, s.screen.height());
}

}  // namespace tova::ui
