#include "app/start_selection.h"

#include "app/message_window.h"
#include "ui/toolkit.h"
#include "util/fatal.h"
#include "util/text.h"
#include "wp5/prefix.h"

namespace tova::app {

namespace {

// The hex cursor view is not built yet: picking the start in it is not
// possible, so the view counts as one that cannot be made.
void PickStartInHexView(ProgramState&) { FatalError("Unable to display file"); }

}  // namespace

void ChooseDocStart(ProgramState& state) {
  RunSettings& s = state.settings;
  repair::StreamBuffers& buffers = *state.buffers;
  if (buffers.ReadIntoWindow(state.input, wp5::kHeaderSize) < static_cast<size_t>(wp5::kHeaderSize)) {
    FatalError("Input file less than 16 bytes long");
  }
  s.input_size = FileSize32(state.input);
  s.doc_start = wp5::DocumentPointer(buffers.Window());
  if (s.doc_start >= 0 && s.doc_start < s.input_size) {
    ui::Window* w = OpenMessageWindow();
    ui::PromptEditor* e = MakeMessageEditor();
    ui::WriteInWindow(w, 3, 5,
                      "Prefix data indicate text of " + GroupedNumberText(s.input_size - s.doc_start) + " bytes",
                      ui::PairAttribute(ui::kProgramColours, 1));
    bool yes = ui::AskYesNo(e, "Try Drastic Surgery with that value?", 5, 5, true);
    ui::DisposePromptEditor(e);
    ui::DisposeWindow(w);
    if (yes) return;
  }
  PickStartInHexView(state);
}

}  // namespace tova::app
