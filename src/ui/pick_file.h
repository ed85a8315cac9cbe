#pragma once

#include <string>

namespace tova::ui {

// The directory pick list for a name with a wildcard (mask: "*.*",
// "docs/*.DOC"): a framed window at columns 25 to 55, rows 5 to 20, with
// the folder and mask on its frame, the subdirectories and then the files
// the mask takes, each name as it stands on disk. Enter on a subdirectory
// lists it with the same mask; Enter on a file gives its folder and its
// own name, unchanged, in name. Esc, a list with nothing to choose, or a
// folder that cannot be read empty name.
// In line mode the matching names go to standard error, one a line, and
// name is emptied as for a list ended without a choice.
void PickFile(const std::string& mask, std::string& name);

}  // namespace tova::ui
