#include "app/fatal_error.h"

#include "app/message_window.h"
#include "app/signal_cleanup.h"
#include "ui/toolkit.h"

namespace tova::app {

void EndOutputOfFailedRun(ProgramState& state) {
  StopWatchingOutput();
  state.output.Abandon();
}

void ShowFatalError(ProgramState& state, const std::string& message) {
  if (ui::LineMode()) {
    EndOutputOfFailedRun(state);
    ui::WritePopupLine("FATAL ERROR: " + message);
    return;
  }
  ui::Window* window = OpenMessageWindow();
  uint8_t attribute = ui::ChooseAttribute(0x1E, 0x07);
  ui::WriteInWindow(window, 3, 5, "FATAL ERROR", attribute);
  ui::WriteInWindow(window, 5, 5, message, attribute);
  EndOutputOfFailedRun(state);
  ui::Pause(1500);
  ui::DisposeWindow(window);
}

}  // namespace tova::app
