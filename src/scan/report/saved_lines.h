#pragma once

// A file of JSON lines a run appends to (its report under --resume, a
// manifest), read back whole: a last line without its line end is what a
// run stopped in the middle of a write left, and is taken off the file.

#include <string>

namespace tova::scan {

// The text of path up to its last line end, the rest cut off the file
// (text "" when there is no such file): "" or why the file cannot be read
// or cut.
std::string ReadSavedLines(const std::string& path, std::string& text);

}  // namespace tova::scan
