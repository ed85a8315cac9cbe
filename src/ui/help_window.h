#pragma once

// The toolkit's help: a framed window in the middle of the screen that
// lists lines of text under a title, scrolls them when they do not fit, and
// goes away on Esc, Enter or F1, leaving the screen as it was. Nothing in
// line mode.

#include <string>
#include <string_view>
#include <vector>

#include "ui/session.h"

namespace tova::ui {

void ShowHelp(Session& session, std::string_view title, const std::vector<std::string>& lines);

}  // namespace tova::ui
