#pragma once

// Why getopt_long refused the argument it last looked at, in the words
// tova-scan's command lines use: "option '--x' needs a value", "takes no
// value", "is ambiguous", "unknown option '...'". For a parse whose short
// options begin "-:" (every argument back in its place, a missing value
// told apart, getopt silent).

#include <getopt.h>

#include <string>

namespace tova::scan {

// code: what getopt_long returned; next: optind after it; short_option:
// optopt; long_options: the table given to it, ending with a null name.
std::string OptionRefusal(int code, char* const* argv, int next, int short_option, const option* long_options);

}  // namespace tova::scan
