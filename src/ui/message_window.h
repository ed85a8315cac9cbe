#pragma once

// The program's one pop-up window for questions and fatal errors, and the
// prompt editor for questions inside it. Run control, the start-of-text
// selection and the hex view's prompts all use it.

#include "ui/prompt.h"
#include "ui/screen.h"

namespace tova::ui {

// Interior columns 10 to 65, rows 10 to 20, framed, cleared, shown at once
// (the active area). Whoever opens it disposes it (DisposeWindow).
Window* OpenMessageWindow();
// Positions count inside the active window; blanks trimmed.
PromptEditor* MakeMessageEditor();

}  // namespace tova::ui
