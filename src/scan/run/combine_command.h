#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "scan/run/signal_stop.h"

namespace tova::scan {

struct CombineOptions {
  std::vector<std::string> copies;
  std::string output;
  bool json = false;
  bool force = false;       // replace OUT and OUT.map where they are there already
  bool reader = true;       // --no-reader: the evidence alone weighs the document written
  int reader_timeout = 10;  // seconds the reader may take over one document
};

struct ParsedCombineCommandLine {
  CombineOptions options;
  bool help = false;
  std::string error;  // "" when the command line is sound
};

// tova-scan combine COPY COPY [COPY]... -o OUT [OPTION]... (the arguments
// after "combine"), read as the scan's own command line is.
ParsedCombineCommandLine ParseCombineCommandLine(const std::vector<std::string>& arguments);

// The text of tova-scan combine --help.
const std::string& CombineUsage();

inline constexpr int kCombineSound = 0;          // written, and it scans sound
inline constexpr int kCombineDamageRemains = 1;  // written, but damage may remain
inline constexpr int kCombineRefused = 2;        // refused, or not written (why on err)

// tova-scan combine: one document out of damaged copies of it, written to
// OUT (under a temporary name, given its name once whole; never over one
// of the copies, nor over a file there without --force) with its map beside
// it as OUT.map. The copies are only read. What was taken from where goes
// to out (one JSON object with --json); why a run writes nothing, to err.
// reader_program is the program whose --reader-child reads WP5 documents
// ("": none). With signals, one that ends the run removes the temporary
// files. Returns the exit status.
int RunCombine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
               const std::string& reader_program, SignalStop* signals = nullptr);

}  // namespace tova::scan
