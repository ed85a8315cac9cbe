#pragma once

#include <string>

namespace tova::app {

// ".X" and n in two digits: ".X01" to ".X99".
std::string NumberedExtension(int n);

// The output name the dialog proposes for an input name, in upper case:
// the name with the extension FIX; when that file exists, the name without
// its last extension and the first of .X01 to .X99 that names no file;
// empty when all of them exist. Names are never cut.
std::string DefaultOutputName(const std::string& input_name);

}  // namespace tova::app
