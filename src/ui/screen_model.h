#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/colours.h"

namespace tova::ui {

// Absolute screen cells, columns and rows from 1, inclusive.
struct Area {
  int left, top, right, bottom;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

struct Cell {
  char32_t ch = U' ';
  ColourPair colours = kConsoleColours;
  bool operator==(const Cell&) const = default;
};

// The cells of the screen, columns and rows from 1, as on a DOS text screen.
class ScreenModel {
 public:
  // A size below 1 counts as 0 cells.
  ScreenModel(int width, int height)
      : width_(std::max(width, 0)),
        height_(std::max(height, 0)),
        cells_(static_cast<size_t>(width_) * static_cast<size_t>(height_)) {}

  int width() const { return width_; }
  int height() const { return height_; }
  Area Whole() const { return {1, 1, width_, height_}; }
  bool Contains(int column, int row) const {
    return column >= 1 && column <= width_ && row >= 1 && row <= height_;
  }
  Cell& at(int column, int row) { return cells_[Index(column, row)]; }
  const Cell& at(int column, int row) const { return cells_[Index(column, row)]; }
  // The cells of one row, from its first column.
  Cell* RowCells(int row) { return cells_.data() + Index(1, row); }
  const Cell* RowCells(int row) const { return cells_.data() + Index(1, row); }
  // The part of area that lies on the screen; Width() <= 0 when none.
  Area Clip(Area area) const;

  void Fill(Area area, Cell cell);
  // Moves the rows of area up by one and blanks its last row in colours.
  void ScrollUp(Area area, ColourPair colours);
  std::vector<Cell> Save(Area area) const;
  void Restore(Area area, const std::vector<Cell>& cells);

 private:
  size_t Index(int column, int row) const {
    return static_cast<size_t>(row - 1) * static_cast<size_t>(width_) + static_cast<size_t>(column - 1);
  }

  int width_;
  int height_;
  std::vector<Cell> cells_;
};

}  // namespace tova::ui
