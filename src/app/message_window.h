#pragma once

#include "ui/toolkit.h"
#include "wp5/prefix.h"

namespace tova::app {

// The one pop-up window for questions and fatal errors: interior columns
// 10 to 65, rows 10 to 20, framed, cleared. Whoever opens it disposes it.
ui::Window* OpenMessageWindow();
// The prompt editor for questions inside the message window: positions
// count inside the window, blanks trimmed.
ui::PromptEditor* MakeMessageEditor();

// The prefix check's questions, asked in the message window.
class MessageWindowQuestions : public wp5::PrefixQuestions {
 public:
  ~MessageWindowQuestions() override;
  bool ConfirmWp5File() override;
  int AskVersion() override;
  bool ConfirmLocked() override;

 private:
  void Close();
  ui::Window* window_ = nullptr;
  ui::PromptEditor* editor_ = nullptr;
};

}  // namespace tova::app
