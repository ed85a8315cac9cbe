// Framed pop-up windows that save and restore the cells beneath them.

#include <algorithm>

#include "ui/toolkit_state.h"
#include "ui/utf8.h"

namespace tova::ui {

namespace {

constexpr char32_t kTopLeft = U'╒';
constexpr char32_t kTopRight = U'╕';
constexpr char32_t kBottomLeft = U'╘';
constexpr char32_t kBottomRight = U'╛';
constexpr char32_t kHorizontal = U'═';
constexpr char32_t kVertical = U'│';

// Tests each cell by itself, so a frame partly off the screen still gets the parts that are on it.
void PutCell(int column, int row, char32_t c, uint8_t attribute) {
  ScreenModel& screen = Toolkit().screen;
  if (screen.Contains(column, row)) screen.at(column, row) = Cell{c, attribute};
}

// The loops leave out the corners, which are put in last. For an outer area from column 1, row 1
// to column 4, row 3, they draw columns 2 and 3 of the top and bottom edges and row 2 of the
// sides.
void DrawFrame(const Area& o, uint8_t attribute) {
  for (int column = o.left + 1; column < o.right; ++column) {
    PutCell(column, o.top, kHorizontal, attribute);
    PutCell(column, o.bottom, kHorizontal, attribute);
  }
  for (int row = o.top + 1; row < o.bottom; ++row) {
    PutCell(o.left, row, kVertical, attribute);
    PutCell(o.right, row, kVertical, attribute);
  }
  PutCell(o.left, o.top, kTopLeft, attribute);
  PutCell(o.right, o.top, kTopRight, attribute);
  PutCell(o.left, o.bottom, kBottomLeft, attribute);
  PutCell(o.right, o.bottom, kBottomRight, attribute);
}

// Draws text at a row and column counted inside w.
void WriteInside(Window* w, int row, int column, std::string_view text, uint8_t attribute, bool keep) {
  WritePopupLine(text);
  if (!w->shown || row < 1 || row > w->interior.Height()) return;
  PutText(w->interior, w->interior.left + column - 1, w->interior.top + row - 1, ScreenCharacters(text),
          attribute, keep);
}

}  // namespace

// Characters left of the clip use up their columns without being drawn or counted. With a clip
// starting at column 5, "abcd" put at column 3 shows 'c' at 5 and 'd' at 6 and returns 2, if the
// right edge leaves room.
int PutText(Area clip, int column, int row, std::u32string_view text, uint8_t attribute,
            bool keep_attributes) {
  ScreenModel& screen = Toolkit().screen;
  const Area a = screen.Clip(clip);
  if (row < a.top || row > a.bottom) return 0;
  int used = 0;
  for (char32_t c : text) {
    if (column > a.right) break;
    if (column >= a.left) {
      Cell& cell = screen.at(column, row);
      cell.ch = c;
      if (!keep_attributes) cell.attribute = attribute;
      ++used;
    }
    ++column;
  }
  return used;
}

Window* MakeWindow(int left, int top, int right, int bottom, const ColourSet& colours, bool framed,
                   bool clear) {
  ToolkitState& s = Toolkit();
  if (left > right || top > bottom) return nullptr;
  const Area interior{left, top, right, bottom};
  const Area outer = framed ? Area{left - 1, top - 1, right + 1, bottom + 1} : interior;
  // Tested with the frame included: on an 80-column screen a framed window whose interior starts
  // at column 81 is still made, as its left edge falls on column 80.
  const Area visible = s.screen.Clip(outer);
  if (visible.Width() <= 0 || visible.Height() <= 0) return nullptr;
  auto window = std::make_unique<Window>();
  window->interior = interior;
  window->outer = outer;
  window->colours = colours;
  window->framed = framed;
  window->clear = clear;
  // The toolkit owns the window. The list holds pointers, so the address returned stays good while
  // the list grows, until DisposeWindow erases the entry.
  s.windows.push_back(std::move(window));
  return s.windows.back().get();
}

void ShowWindow(Window* w) {
  ToolkitState& s = Toolkit();
  // A window already shown must not be saved again: its own cells would be taken for those beneath
  // it.
  if (w == nullptr || w->shown) return;
  // Cells, cursor and active window are recorded before the clearing and the frame change
  // anything, since HideWindow puts back just what is stored here.
  w->beneath = s.screen.Save(w->outer);
  w->cursor_column = s.cursor_column;
  w->cursor_row = s.cursor_row;
  w->previous_active = s.active;
  if (w->clear) s.screen.Fill(w->interior, Cell{U' ', PairAttribute(w->colours, 1)});
  if (w->framed) DrawFrame(w->outer, PairAttribute(w->colours, 3));
  w->shown = true;
  s.shown.push_back(w);
  s.active = w;
  // Follows the change of s.active, because ActiveArea answers for the active window. The cursor
  // is kept at 1 or more for a window that begins left of or above the screen.
  const Area area = ActiveArea();
  s.cursor_column = std::max(area.left, 1);
  s.cursor_row = std::max(area.top, 1);
}

void HideWindow(Window* w) {
  ToolkitState& s = Toolkit();
  if (w == nullptr || !w->shown) return;
  s.screen.Restore(w->outer, w->beneath);
  w->beneath.clear();
  s.cursor_column = w->cursor_column;
  s.cursor_row = w->cursor_row;
  // A window hidden out of turn hands its predecessor to the one above it.
  for (Window* other : s.shown)
    if (other->previous_active == w) other->previous_active = w->previous_active;
  // When the window hidden is not the active one, the active one stays. With three shown in turn,
  // hiding the second makes the first the predecessor of the third, and the third remains active.
  if (s.active == w) s.active = w->previous_active;
  s.shown.erase(std::find(s.shown.begin(), s.shown.end(), w));
  w->shown = false;
}

void DisposeWindow(Window* w) {
  ToolkitState& s = Toolkit();
  if (w == nullptr) return;
  // Hiding takes the window out of the shown list, the active pointer and the other windows'
  // predecessor links, which would otherwise point to freed memory once it is erased below.
  HideWindow(w);
  auto it = std::find_if(s.windows.begin(), s.windows.end(), [w](const auto& p) { return p.get() == w; });
  if (it != s.windows.end()) s.windows.erase(it);
}

Area InteriorOf(const Window* w) { return w ? w->interior : Toolkit().screen.Whole(); }

const ColourSet& ColoursOf(const Window* w) { return w ? w->colours : kProgramColours; }

void WriteInWindow(Window* w, int row, int column, std::string_view text, uint8_t attribute) {
  // With no window nothing happens at all; not even the pop-up line is written.
  if (w) WriteInside(w, row, column, text, attribute, false);
}

void WriteCentred(Window* w, int row, std::string_view text, uint8_t attribute) {
  if (!w) return;
  // Counts cells, not bytes: a two-byte UTF-8 letter takes one column.
  const int cells = static_cast<int>(ScreenCharacters(text).size());
  // Width 30 with 8 cells gives 22 / 2 + 1 = 12, so the text fills columns 12 to 19 with 11 free
  // on either side.
  WriteInside(w, row, std::max(1, (w->interior.Width() - cells) / 2 + 1), text, attribute, false);
}

void WriteCharsInWindow(Window* w, int row, int column, std::string_view text) {
  // The attribute 0 is never used, as keep leaves each cell its own.
  if (w) WriteInside(w, row, column, text, 0, true);
}

}  // namespace tova::ui
