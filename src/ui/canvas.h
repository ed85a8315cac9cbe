#pragma once

// Drawing into a session's screen model, cut at an area of absolute cells.
// Rows and columns given to its calls count from 1 inside the area.

#include <span>
#include <string_view>

#include "ui/colours.h"
#include "ui/screen_model.h"

namespace tova::ui {

class Session;

class Canvas {
 public:
  Canvas(Session& session, Area area) : session_(&session), area_(area) {}

  const Area& area() const { return area_; }
  int Width() const { return area_.Width(); }
  int Height() const { return area_.Height(); }

  // UTF-8 text, one code point a cell (control bytes show as '?').
  void Text(int column, int row, std::string_view text, ColourPair colours);
  // Code points as they are, one a cell; returns the cells drawn.
  int Cells(int column, int row, std::u32string_view cells, ColourPair colours);
  // The same, keeping the colours already there.
  int CellsKeepingColours(int column, int row, std::u32string_view cells);
  // Whole cells, characters and colours, as they are (a row composed at
  // once is drawn in one go).
  void Put(int column, int row, std::span<const Cell> cells);
  // count cells from column, all c.
  void Repeat(int column, int row, int count, char32_t c, ColourPair colours);
  // Gives count cells new colours and keeps their characters.
  void Paint(int column, int row, int count, ColourPair colours);
  void Clear(ColourPair colours);
  // Where the terminal's cursor stands after the frame is drawn.
  void PlaceCursor(int column, int row);

 private:
  // The screen cells of count cells from a column of a row, cut at the area
  // and the screen: the row (0 when none) and the first and last column.
  struct Run {
    int row = 0;
    int first = 1;
    int last = 0;
  };
  Run CellsOf(int column, int row, int count) const;
  int PutCharacters(int column, int row, std::u32string_view cells, const ColourPair* colours);

  Session* session_;
  Area area_;
};

}  // namespace tova::ui
