/*
 * Turns positions inside an area into absolute screen cells and writes characters, colours or both
 * there. The drawing calls for rows get their target from CellsOf, which cuts it at the area and
 * the screen, so what falls outside is dropped without an error.
 */
#include "ui/canvas.h"

#include <algorithm>

#include "ui/session.h"
#include "ui/utf8.h"

namespace tova::ui {

// With an area from column 10 to 20, column -1 and count 5 mean cells 8 to 12, cut to 10 to 12. A
// run wholly off to one side keeps its row but has first > last.
Canvas::Run Canvas::CellsOf(int column, int row, int count) const {
  const Area a = session_->screen().Clip(area_);
  const int y = area_.top + row - 1;
  if (y < a.top || y > a.bottom || row < 1) return {};
  return {y, std::max(a.left, area_.left + column - 1), std::min(a.right, area_.left + column - 1 + count - 1)};
}

int Canvas::PutCharacters(int column, int row, std::u32string_view cells, const ColourPair* colours) {
  const Run run = CellsOf(column, row, static_cast<int>(cells.size()));
  if (run.row == 0 || run.first > run.last) return 0;
  Cell* line = session_->screen().RowCells(run.row);
  // Characters lost at the left edge: a run that starts at cell 8 and is cut to 10 skips 2, so the
  // rest keep their places.
  const int skipped = run.first - (area_.left + column - 1);
  for (int x = run.first; x <= run.last; ++x) {
    Cell& cell = line[x - 1];
    cell.ch = cells[static_cast<size_t>(skipped + x - run.first)];
    if (colours != nullptr) cell.colours = *colours;
  }
  return run.last - run.first + 1;
}

void Canvas::Text(int column, int row, std::string_view text, ColourPair colours) {
  Cells(column, row, ScreenCharacters(text), colours);
}

int Canvas::Cells(int column, int row, std::u32string_view cells, ColourPair colours) {
  return PutCharacters(column, row, cells, &colours);
}

int Canvas::CellsKeepingColours(int column, int row, std::u32string_view cells) {
  return PutCharacters(column, row, cells, nullptr);
}

void Canvas::Put(int column, int row, std::span<const Cell> cells) {
  const Run run = CellsOf(column, row, static_cast<int>(cells.size()));
  if (run.row == 0 || run.first > run.last) return;
  const int skipped = run.first - (area_.left + column - 1);
  std::copy_n(cells.begin() + skipped, run.last - run.first + 1, session_->screen().RowCells(run.row) + run.first - 1);
}

void Canvas::Repeat(int column, int row, int count, char32_t c, ColourPair colours) {
  const Run run = CellsOf(column, row, count);
  if (run.row == 0) return;
  Cell* line = session_->screen().RowCells(run.row);
  // A run cut to nothing has first > last, so the loop does not run and needs no test of its own.
  for (int x = run.first; x <= run.last; ++x) line[x - 1] = Cell{c, colours};
}

void Canvas::Paint(int column, int row, int count, ColourPair colours) {
  const Run run = CellsOf(column, row, count);
  if (run.row == 0) return;
  Cell* line = session_->screen().RowCells(run.row);
  for (int x = run.first; x <= run.last; ++x) line[x - 1].colours = colours;
}

void Canvas::Clear(ColourPair colours) { session_->screen().Fill(area_, Cell{U' ', colours}); }

// Not cut, unlike the drawing calls.
void Canvas::PlaceCursor(int column, int row) { session_->SetCursor(area_.left + column - 1, area_.top + row - 1); }

}  // namespace tova::ui
