#pragma once

#include "ui/message_window.h"
#include "ui/toolkit.h"
#include "wp5/prefix.h"

namespace tova::app {

// The one pop-up window for questions and fatal errors lives in the
// toolkit, since the start-of-text selection asks there too.
using ui::MakeMessageEditor;
using ui::OpenMessageWindow;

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
