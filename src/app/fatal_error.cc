#include "app/fatal_error.h"

#include <cstdio>

#include "app/message_window.h"
#include "ui/toolkit.h"

namespace tova::app {

void RemoveOutputIfEmpty(ProgramState& state) {
  if (state.output_created) state.output.RemoveIfStillEmpty();
}

void ShowFatalError(ProgramState& state, const std::string& message) {
  if (ui::LineMode()) {
    RemoveOutputIfEmpty(state);
    std::fputs(("FATAL ERROR: " + message + "\n").c_str(), stderr);
    std::fflush(stderr);
    return;
  }
  ui::Window* window = OpenMessageWindow();
  uint8_t attribute = ui::ChooseAttribute(0x1E, 0x07);
  ui::WriteInWindow(window, 3, 5, "FATAL ERROR", attribute);
  ui::WriteInWindow(window, 5, 5, message, attribute);
  RemoveOutputIfEmpty(state);
  ui::Pause(1500);
  ui::DisposeWindow(window);
}

}  // namespace tova::app
