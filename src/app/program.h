#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tova::app {

inline constexpr std::string_view kTitle = "TOVA -- The Mendwell For WPerf5.x Version 3.0";

// The whole program: start-up, run settings, one repair, end. Takes the
// arguments without the program name and returns the exit code.
int RunProgram(const std::vector<std::string>& arguments);

}  // namespace tova::app
