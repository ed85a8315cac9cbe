#pragma once

#include <cstdint>
#include <vector>

#include "ui/screen.h"

namespace tova::ui {

inline constexpr uint8_t kConsoleAttribute = 0x07;

struct Cell {
  char32_t ch = U' ';
  uint8_t attribute = kConsoleAttribute;
  bool operator==(const Cell&) const = default;
};

// The cells of the screen, columns and rows from 1, as on a DOS text screen.
class ScreenModel {
 public:
  ScreenModel(int width, int height) : width_(width), height_(height), cells_(width * height) {}

  int width() const { return width_; }
  int height() const { return height_; }
  Area Whole() const { return {1, 1, width_, height_}; }
  bool Contains(int column, int row) const {
    return column >= 1 && column <= width_ && row >= 1 && row <= height_;
  }
  Cell& at(int column, int row) { return cells_[(row - 1) * width_ + column - 1]; }
  const Cell& at(int column, int row) const { return cells_[(row - 1) * width_ + column - 1]; }
  // The part of area that lies on the screen; Width() <= 0 when none.
  Area Clip(Area area) const;

  void Fill(Area area, Cell cell);
  // Moves the rows of area up by one and blanks its last row in attribute.
  void ScrollUp(Area area, uint8_t attribute);
  std::vector<Cell> Save(Area area) const;
  void Restore(Area area, const std::vector<Cell>& cells);

 private:
  int width_;
  int height_;
  std::vector<Cell> cells_;
};

}  // namespace tova::ui
