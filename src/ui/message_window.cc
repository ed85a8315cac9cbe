#include "ui/message_window.h"

namespace tova::ui {

Window* OpenMessageWindow() {
  Window* w = MakeWindow(10, 10, 65, 20, kProgramColours, true, true);
  ShowWindow(w);
  return w;
}

PromptEditor* MakeMessageEditor() {
  PromptEditor* e = MakePromptEditor(kProgramColours);
  SetPromptOption(e, kRelativePlacement, true);
  return e;
}

}  // namespace tova::ui
