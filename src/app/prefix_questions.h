#pragma once

#include <optional>

#include "ui/message_window.h"
#include "ui/session.h"
#include "wp5/prefix.h"

namespace tova::app {

// The prefix check's questions, asked in the message window.
class MessageWindowQuestions : public wp5::PrefixQuestions {
 public:
  explicit MessageWindowQuestions(ui::Session& session) : session_(session) {}
  bool ConfirmWp5File() override;
  int AskVersion() override;
  bool ConfirmLocked() override;

 private:
  ui::Session& session_;
  // Open from a yes to the first question until the version is asked.
  std::optional<ui::MessageWindow> window_;
};

}  // namespace tova::app
