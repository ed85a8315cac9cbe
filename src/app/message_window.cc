/*
 * Asks the prefix check's questions, with one window and editor shared between calls. AskVersion
 * relies on a yes from ConfirmWp5File, which leaves both open for it; ConfirmLocked opens and
 * closes its own.
 */
#include "app/message_window.h"

namespace tova::app {

MessageWindowQuestions::~MessageWindowQuestions() { Close(); }

void MessageWindowQuestions::Close() {
  if (editor_ != nullptr) ui::DisposePromptEditor(editor_);
  if (window_ != nullptr) ui::DisposeWindow(window_);
  // Nulling both pointers lets Close run again, as the destructor does after an answered question.
  editor_ = nullptr;
  window_ = nullptr;
}

bool MessageWindowQuestions::ConfirmWp5File() {
  window_ = OpenMessageWindow();
  editor_ = MakeMessageEditor();
  bool yes = ui::AskYesNo(editor_, "Are you sure input file is a WP5 doc file?", 3, 5, true);
  // On yes the version question follows in the same window.
  if (!yes) Close();
  return yes;
}

int MessageWindowQuestions::AskVersion() {
  long answer = 0;
  ui::ReadNumber(editor_, "Is it 5.0, or 5.1? Enter 0 or 1 (0 if not sure)", 5, 5, 1, 0, 1, answer);
  Close();
  return static_cast<int>(answer);
}

bool MessageWindowQuestions::ConfirmLocked() {
  window_ = OpenMessageWindow();
  editor_ = MakeMessageEditor();
  bool yes = ui::AskYesNo(editor_, "Is input file locked (password protected)?", 3, 5, true);
  Close();
  return yes;
}

}  // namespace tova::app
