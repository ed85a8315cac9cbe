// tova-scan: triage and batch repair of a whole archive of WP5 documents.

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "scan/reader/reader_child.h"
#include "scan/run/combine_command.h"
#include "scan/run/report_command.h"
#include "scan/run/scan_program.h"

namespace {

// The program that reads documents for the scan: this one, as its own
// child; TOVA_SCAN_READER names another (a test's reader that crashes).
std::string ReaderProgram() {
  if (const char* other = std::getenv("TOVA_SCAN_READER"); other != nullptr && *other != '\0') return other;
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], tova::scan::kReaderChildArgument) == 0) {
    return tova::scan::ServeReaderRequests(STDIN_FILENO);
  }
  // Before any other thread starts: they inherit its blocked signals.
  tova::scan::SignalStop signals;
  // tova-scan report ...: the HTML page of saved records, not a scan (a file
  // named report is scanned as ./report).
  if (argc >= 2 && std::strcmp(argv[1], "report") == 0) {
    return tova::scan::RunReport(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr, &std::cin,
                                 &signals);
  }
  // tova-scan combine ...: one document out of damaged copies of it.
  if (argc >= 2 && std::strcmp(argv[1], "combine") == 0) {
    return tova::scan::RunCombine(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr,
                                  ReaderProgram(), &signals);
  }
  std::ios::sync_with_stdio(false);
  tova::scan::Terminals terminals;
  terminals.out = ::isatty(STDOUT_FILENO) == 1;
  terminals.err = ::isatty(STDERR_FILENO) == 1;
  return tova::scan::RunScan(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, terminals,
                             &signals, ReaderProgram(), &std::cin);
}
