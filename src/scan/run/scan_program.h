#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "scan/run/signal_stop.h"
#include "scan/run/summary.h"

namespace tova::scan {


// Which of the two streams are terminals.
struct Terminals {
  bool out = false;
  bool err = false;  // the progress bar is drawn only there
};

// The whole of tova-scan: arguments without the program name; the report on
// out, the summary, messages and the progress bar on err. Returns the exit
// status. With signals, a signal that ends the process first removes the
// temporary files of the copies in progress and writes what was done so
// far to err, and a report that a closed pipe cuts off ends the run the
// same way. reader_program is the program whose --reader-child reads WP5
// documents for the choice of repairs ("": no reader; the evidence alone
// chooses).
// standard_input is where --files-from - reads its list (nullptr: none).
int RunScan(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, Terminals terminals,
            SignalStop* signals = nullptr, const std::string& reader_program = "",
            std::istream* standard_input = nullptr);

}  // namespace tova::scan
