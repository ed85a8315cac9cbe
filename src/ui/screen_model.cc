#include "ui/screen_model.h"

#include <algorithm>

namespace tova::ui {

Area ScreenModel::Clip(Area area) const {
  return {std::max(area.left, 1), std::max(area.top, 1), std::min(area.right, width_),
          std::min(area.bottom, height_)};
}

void ScreenModel::Fill(Area area, Cell cell) {
  const Area a = Clip(area);
  for (int row = a.top; row <= a.bottom; ++row)
    for (int column = a.left; column <= a.right; ++column) at(column, row) = cell;
}

void ScreenModel::ScrollUp(Area area, uint8_t attribute) {
  const Area a = Clip(area);
  for (int row = a.top; row < a.bottom; ++row)
    for (int column = a.left; column <= a.right; ++column) at(column, row) = at(column, row + 1);
  Fill({a.left, a.bottom, a.right, a.bottom}, Cell{U' ', attribute});
}

std::vector<Cell> ScreenModel::Save(Area area) const {
  const Area a = Clip(area);
  std::vector<Cell> saved;
  for (int row = a.top; row <= a.bottom; ++row)
    for (int column = a.left; column <= a.right; ++column) saved.push_back(at(column, row));
  return saved;
}

void ScreenModel::Restore(Area area, const std::vector<Cell>& cells) {
  const Area a = Clip(area);
  size_t i = 0;
  for (int row = a.top; row <= a.bottom; ++row)
    for (int column = a.left; column <= a.right && i < cells.size(); ++column) at(column, row) = cells[i++];
}

}  // namespace tova::ui
