#pragma once

// A framed pop-up window of a session: it keeps the cells beneath it while
// it is shown and gives them back when it is hidden, or when it goes away,
// however that happens. A window is placed by the absolute screen cells of
// its interior (from 1); a frame ╒═╕│╘╛ lies one cell outside. Text rows
// and columns count from 1 inside.

#include <memory>
#include <optional>
#include <string_view>

#include "ui/canvas.h"
#include "ui/colours.h"
#include "ui/session.h"

namespace tova::ui {

class Window {
 public:
  // Nothing when the corners are crossed or the window and its frame lie
  // wholly off the screen. A window partly off the screen is cut by its
  // edge. Made, not shown. colours must outlive the window.
  static std::optional<Window> Make(Session& session, Area interior, const ColourSet& colours, bool framed,
                                    bool clear);
  // Made and shown at once.
  static std::optional<Window> Open(Session& session, Area interior, const ColourSet& colours, bool framed,
                                    bool clear);
  ~Window();  // hidden first
  Window(Window&& other) noexcept = default;
  Window& operator=(Window&& other) noexcept;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Saves the cells beneath, clears the interior in its text colours when
  // asked, draws the frame in its frame colours; the interior becomes the
  // active area, the cursor goes to its top left corner.
  void Show();
  // Gives back the cells beneath, the active area and the cursor; the
  // window may be shown again.
  void Hide();
  bool Shown() const { return layer_->shown; }

  Session& session() const { return *session_; }
  const Area& Interior() const { return layer_->interior; }
  const Area& Outer() const { return layer_->outer; }
  bool Framed() const { return layer_->framed; }
  const ColourSet& Colours() const { return *layer_->colours; }
  ColourPair Pair(Role role) const { return PairOf(*layer_->colours, role); }
  // Its interior; the frame and all (rows 1 and Height() are the frame's
  // edges, where a title or a status may stand).
  Canvas Inside() const { return Canvas(*session_, layer_->interior); }
  Canvas Around() const { return Canvas(*session_, layer_->outer); }

  // Text is UTF-8 (other bytes show as '?'), cut at the window's right
  // edge; nothing is drawn unless the window is shown. In line mode each
  // call also writes its whole text as one pop-up line.
  void Write(int row, int column, std::string_view text, ColourPair colours);
  void WriteCentred(int row, std::string_view text, ColourPair colours);
  // Keeps the colours already on the screen.
  void WriteKeepingColours(int row, int column, std::string_view text);

 private:
  Window(Session& session, std::unique_ptr<Session::Layer> layer);
  void WriteInside(int row, int column, std::string_view text, const ColourPair* colours);

  Session* session_;
  std::unique_ptr<Session::Layer> layer_;  // where the session's stack finds it
};

}  // namespace tova::ui
