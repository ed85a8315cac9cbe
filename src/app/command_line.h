#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/program_state.h"

namespace tova::app {

// Thrown to end the program in an orderly way (the usage text, giving up in
// the dialog) with the given exit code. Caught in main only.
struct ProgramEnd {
  int exit_code;
};

// A single argument of at least two characters whose first is "-" or "/"
// and whose second is m or M: -m, /M and -mono all ask for monochrome.
bool IsMonochromeRequest(std::string_view argument);

// The 16 lines of the usage text.
const std::vector<std::string>& UsageLines();
// Prints the usage text on the console and ends the program with 0.
[[noreturn]] void PrintUsage();

// Reads `tova Infile Outfile [-d[hex]] [-gfilespec] [-m]` (arguments
// without the program name) into the settings, checks it, opens the input
// and, for Drastic Surgery, settles DocStart. Errors end through
// FatalError, checked in the order the options are documented.
void ParseCommandLine(const std::vector<std::string>& arguments, ProgramState& state);

}  // namespace tova::app
