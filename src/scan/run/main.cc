// tova-scan: triage and batch repair of a whole archive of WP5 documents.

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "scan/run/combine_command.h"
#include "scan/run/merge_command.h"
#include "scan/run/report_command.h"
#include "scan/run/scan_program.h"

namespace {

// The program that reads documents for the scan: tova-scan-reader, beside
// this program (a build) or where it is installed, found from this
// program's own place so that an installed tree may move;
// TOVA_SCAN_READER names another (a test's reader that crashes). "" when
// there is none: the scan goes on without it, and says so.
std::string ReaderProgram() {
  if (const char* other = std::getenv("TOVA_SCAN_READER"); other != nullptr && *other != '\0') return other;
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  std::string folder(path, static_cast<size_t>(n));
  folder.erase(folder.find_last_of('/') + 1);
  for (const std::string& place : {folder + "tova-scan-reader", folder + TOVA_READER_FROM_BINDIR}) {
    if (::access(place.c_str(), X_OK) == 0) return place;
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  // Before any other thread starts: they inherit its blocked signals.
  tova::scan::SignalStop signals;
  if (!signals.refused().empty()) {
    std::cerr << "tova-scan: cannot start a thread: " << signals.refused() << '\n';
    return tova::scan::kExitTrouble;
  }
  // tova-scan report ...: the HTML page of saved records, not a scan (a file
  // named report is scanned as ./report).
  if (argc >= 2 && std::strcmp(argv[1], "report") == 0) {
    return tova::scan::RunReport(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr, &std::cin);
  }
  // tova-scan merge OUT ...: the shards of a run made one (./merge is a file).
  if (argc >= 2 && std::strcmp(argv[1], "merge") == 0) {
    return tova::scan::RunMerge(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr, &std::cin);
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
  // What a scan cannot do without ends it here, said, rather than in
  // std::terminate.
  try {
    return tova::scan::RunScan(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, terminals,
                               &signals, ReaderProgram(), &std::cin);
  } catch (const std::bad_alloc&) {
    std::cerr << "tova-scan: out of memory\n";
  } catch (const std::system_error& e) {
    std::cerr << "tova-scan: " << e.code().message() << '\n';
  }
  return tova::scan::kExitTrouble;
}
