/*
 * Puts the prefix check's yes/no and version questions to the user in message windows, with
 * window_ carrying one window from the first question to the second.
 */
#include "app/prefix_questions.h"

namespace tova::app {

bool MessageWindowQuestions::ConfirmWp5File() {
  window_.emplace(session_);
  const bool yes = window_->Editor().AskYesNo("Are you sure input file is a WP5 doc file?", 3, 5, true);
  // On yes the version question follows in the same window.
  if (!yes) window_.reset();
  return yes;
}

int MessageWindowQuestions::AskVersion() {
  // Without a yes just before, no window is open, so one is made here.
  if (!window_) window_.emplace(session_);
  const long answer =
      window_->Editor().ReadNumber("Is it 5.0, or 5.1? Enter 0 or 1 (0 if not sure)", 5, 5, 1, 0, 1, 0).value;
  window_.reset();
  return static_cast<int>(answer);
}

bool MessageWindowQuestions::ConfirmLocked() {
  ui::MessageWindow window(session_);
  return window.Editor().AskYesNo("Is input file locked (password protected)?", 3, 5, true);
}

}  // namespace tova::app
