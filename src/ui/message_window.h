#pragma once

// The program's one pop-up window for questions and fatal errors, and the
// prompt editor for questions inside it. Run control, the start-of-text
// selection and the hex view's prompts all use it.

#include <optional>
#include <string_view>

#include "ui/prompt.h"
#include "ui/session.h"
#include "ui/window.h"

namespace tova::ui {

// Interior columns 10 to 65, rows 10 to 20, framed, cleared, shown (the
// active area) for as long as it lives. On a screen with no room for it
// nothing is drawn.
class MessageWindow {
 public:
  explicit MessageWindow(Session& session);

  void Write(int row, int column, std::string_view text, ColourPair colours);
  void WriteKeepingColours(int row, int column, std::string_view text);
  // Blanks the interior; the cursor to its top left corner.
  void Clear();
  // Positions count inside the window; blanks trimmed.
  PromptEditor Editor() const;
  ColourPair Pair(Role role) const { return PairOf(kProgramColours, role); }

 private:
  Session* session_;
  std::optional<Window> window_;
};

}  // namespace tova::ui
