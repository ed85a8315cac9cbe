/*
 * Ends a run that failed: the output is closed off and the message shown, as a line or in a
 * window.
 */
#include "app/fatal_error.h"

#include "app/signal_cleanup.h"
#include "ui/message_window.h"
#include "util/deadly_signals.h"

namespace tova::app {

void EndOutputOfFailedRun(ProgramState& state) {
  // Ended here or by the handler, never half by each.
  DeadlySignalsHeld held;
  // Watching stops before Abandon, while signals are held, so the handler can't act on an output
  // already being ended.
  StopWatchingOutput();
  state.output.Abandon();
}

void ShowFatalError(ui::Session& session, ProgramState& state, const std::string& message) {
  if (session.LineMode()) {
    EndOutputOfFailedRun(state);
    session.WritePopupLine("FATAL ERROR: " + message);
    return;
  }
  ui::MessageWindow window(session);
  const ui::ColourPair colours = window.Pair(ui::Role::kWindowText);
  window.Write(3, 5, "FATAL ERROR", colours);
  window.Write(5, 5, message, colours);
  // Done before the pause, so the output is settled while the message stands.
  EndOutputOfFailedRun(state);
  session.Pause(1500);
}

}  // namespace tova::app
