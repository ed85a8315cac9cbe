// tova-scan: triage and batch repair of a whole archive of WP5 documents.

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "scan/scan_program.h"

int main(int argc, char** argv) {
  // Before any other thread starts: they inherit its blocked signals.
  tova::scan::SignalStop signals;
  std::ios::sync_with_stdio(false);
  tova::scan::Terminals terminals;
  terminals.out = ::isatty(STDOUT_FILENO) == 1;
  terminals.err = ::isatty(STDERR_FILENO) == 1;
  return tova::scan::RunScan(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, terminals,
                                 &signals);
}
