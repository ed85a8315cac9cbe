#pragma once

#include <string>

#include "ui/session.h"

namespace tova::ui {

// The directory pick list for a name with a wildcard (mask: "*.*",
// "docs/*.DOC"): a framed window at columns 25 to 55, rows 5 to 20, with
// the folder and mask on its frame, the subdirectories and then the files
// the mask takes, each name as it stands on disk. Enter on a subdirectory
// lists it with the same mask (on "..", with the folder left highlighted);
// Enter on a file gives its folder and its
// own name, unchanged. Esc, a list with nothing to choose, or a folder that
// cannot be read give an empty name. A screen with no room for the window
// gives the mask back as it was. In line mode the matching names go to the
// pop-up stream, one a line, and the name is empty as for a list ended
// without a choice.
std::string PickFile(Session& session, const std::string& mask);

}  // namespace tova::ui
