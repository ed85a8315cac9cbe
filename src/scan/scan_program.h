#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tova::scan {

inline constexpr int kExitAllSound = 0;
inline constexpr int kExitSomeNotSound = 1;
inline constexpr int kExitTrouble = 2;  // unreadable, not written, or a wrong command line

// The whole of tova-scan: arguments without the program name; the report on
// out, the summary on out (on err with --json, so that out holds JSON
// Lines only), messages and the progress bar (when progress_terminal) on
// err. Returns the exit status.
int RunScan(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool progress_terminal);

}  // namespace tova::scan
