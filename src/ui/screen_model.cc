/*
 * Cuts each area to the screen before touching cells, so the loops stay in bounds without checks
 * of their own, and Save and Restore pair up row by row as long as area and screen size are
 * unchanged between them.
 */
#include "ui/screen_model.h"

#include <algorithm>

namespace tova::ui {

// On 80 columns, 70..90 becomes 70..80, while 85..90 becomes 85..80, whose width of -4 marks it
// empty.
Area ScreenModel::Clip(Area area) const {
  return {std::max(area.left, 1), std::max(area.top, 1), std::min(area.right, width_),
          std::min(area.bottom, height_)};
}

void ScreenModel::Fill(Area area, Cell cell) {
  const Area a = Clip(area);
  for (int row = a.top; row <= a.bottom; ++row)
    for (int column = a.left; column <= a.right; ++column) at(column, row) = cell;
}

void ScreenModel::ScrollUp(Area area, ColourPair colours) {
  const Area a = Clip(area);
  // Top row first: each row is read before it is overwritten.
  for (int row = a.top; row < a.bottom; ++row)
    for (int column = a.left; column <= a.right; ++column) at(column, row) = at(column, row + 1);
  Fill({a.left, a.bottom, a.right, a.bottom}, Cell{U' ', colours});
}

std::vector<Cell> ScreenModel::Save(Area area) const {
  const Area a = Clip(area);
  std::vector<Cell> saved;
  if (a.Width() <= 0 || a.Height() <= 0) return saved;
  saved.reserve(static_cast<size_t>(a.Width()) * static_cast<size_t>(a.Height()));
  for (int row = a.top; row <= a.bottom; ++row) {
    const Cell* line = RowCells(row);
    // Columns 3..5 are offsets 2..4, so line + a.right is one past the last.
    saved.insert(saved.end(), line + a.left - 1, line + a.right);
  }
  return saved;
}

void ScreenModel::Restore(Area area, const std::vector<Cell>& cells) {
  const Area a = Clip(area);
  if (a.Width() <= 0) return;
  const auto width = static_cast<size_t>(a.Width());
  size_t i = 0;
  for (int row = a.top; row <= a.bottom && i < cells.size(); ++row) {
    // A short vector ends the copy mid-row; an empty one changes nothing.
    const size_t count = std::min(width, cells.size() - i);
    std::copy_n(cells.begin() + static_cast<std::ptrdiff_t>(i), count, RowCells(row) + a.left - 1);
    i += count;
  }
}

}  // namespace tova::ui
