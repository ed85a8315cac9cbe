#pragma once

#include "app/program_state.h"

namespace tova::app {

// Settles DocStart for Drastic Surgery when no hex digits were given: the
// input's own document pointer is offered when it leaves text before the
// end of the file; otherwise, or when the user declines, the start is
// picked in the hex view. Sets doc_start and input_size; the input is left
// open. Failures end through FatalError.
void ChooseDocStart(ProgramState& state);

}  // namespace tova::app
