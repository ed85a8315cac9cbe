/*
 * Puts text windows on a session, which does the showing and hiding through a layer each window
 * owns on the heap. Moving a window hands over the pointer while the layer stays at its address. A
 * moved-from window has no layer: it may be destroyed or assigned to, but its other methods would
 * follow a null pointer.
 */
#include "ui/window.h"

#include <algorithm>

#include "ui/utf8.h"

namespace tova::ui {

Window::Window(Session& session, std::unique_ptr<Session::Layer> layer)
    : session_(&session), layer_(std::move(layer)) {}

std::optional<Window> Window::Make(Session& session, Area interior, const ColourSet& colours, bool framed,
                                   bool clear) {
  if (interior.left > interior.right || interior.top > interior.bottom) return std::nullopt;
  const Area outer =
      framed ? Area{interior.left - 1, interior.top - 1, interior.right + 1, interior.bottom + 1} : interior;
  // The frame counts as well, so a window whose interior is off the screen is still made when an
  // edge of its frame shows.
  const Area visible = session.screen().Clip(outer);
  if (visible.Width() <= 0 || visible.Height() <= 0) return std::nullopt;
  auto layer = std::make_unique<Session::Layer>();
  layer->interior = interior;
  layer->outer = outer;
  layer->colours = &colours;
  layer->framed = framed;
  layer->clear = clear;
  return Window(session, std::move(layer));
}

std::optional<Window> Window::Open(Session& session, Area interior, const ColourSet& colours, bool framed,
                                   bool clear) {
  std::optional<Window> w = Make(session, interior, colours, framed, clear);
  if (w) w->Show();
  return w;
}

Window::~Window() {
  if (layer_) session_->HideLayer(*layer_);
}

Window& Window::operator=(Window&& other) noexcept {
  if (this != &other) {
    // The old layer is hidden through its own session, before session_ changes and before the
    // assignment to layer_ frees it.
    if (layer_) session_->HideLayer(*layer_);
    session_ = other.session_;
    layer_ = std::move(other.layer_);
  }
  return *this;
}

void Window::Show() { session_->ShowLayer(*layer_); }

void Window::Hide() { session_->HideLayer(*layer_); }

void Window::WriteInside(int row, int column, std::string_view text, const ColourPair* colours) {
  // Comes before the tests below, so the text reaches the session even when the window is hidden
  // or the row lies outside it.
  session_->WritePopupLine(text);
  if (!layer_->shown || row < 1 || row > layer_->interior.Height()) return;
  Canvas inside = Inside();
  const std::u32string cells = ScreenCharacters(text);
  if (colours != nullptr) {
    inside.Cells(column, row, cells, *colours);
  } else {
    inside.CellsKeepingColours(column, row, cells);
  }
}

void Window::Write(int row, int column, std::string_view text, ColourPair colours) {
  WriteInside(row, column, text, &colours);
}

void Window::WriteCentred(int row, std::string_view text, ColourPair colours) {
  const int cells = static_cast<int>(ScreenCharacters(text).size());
  // Text wider than the window starts at column 1 and loses its end: width 10 with 14 cells gives
  // -1, raised to 1.
  WriteInside(row, std::max(1, (layer_->interior.Width() - cells) / 2 + 1), text, &colours);
}

void Window::WriteKeepingColours(int row, int column, std::string_view text) { WriteInside(row, column, text, nullptr); }

}  // namespace tova::ui
