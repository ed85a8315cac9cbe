/*
 * Holds the window as an optional, so that writes are dropped when it could not be opened.
 */
#include "ui/message_window.h"

namespace tova::ui {

MessageWindow::MessageWindow(Session& session)
    : session_(&session), window_(Window::Open(session, {10, 10, 65, 20}, kProgramColours, true, true)) {}

void MessageWindow::Write(int row, int column, std::string_view text, ColourPair colours) {
  if (window_) window_->Write(row, column, text, colours);
}

void MessageWindow::WriteKeepingColours(int row, int column, std::string_view text) {
  if (window_) window_->WriteKeepingColours(row, column, text);
}

void MessageWindow::Clear() { session_->ClearActiveArea(); }

PromptEditor MessageWindow::Editor() const {
  PromptEditor e(*session_, kProgramColours);
  // Place in the prompt code then counts from the active area, so row 1, column 1 is that area's
  // top left corner.
  e.Set(kRelativePlacement);
  return e;
}

}  // namespace tova::ui
