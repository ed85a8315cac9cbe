// tova-scan-reader: the WP5 reader that tova-scan runs as its child, one
// for each scanning thread; started by hand it says so and ends.

#include <unistd.h>

#include <cstring>
#include <iostream>

#include "scan/reader/reader_child.h"
#include "scan/reader/reader_service.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], tova::scan::kReaderChildArgument) == 0) {
    return tova::scan::ServeReaderRequests(STDIN_FILENO);
  }
  std::cerr << "tova-scan-reader: the reader tova-scan runs for itself; see tova-scan(1)\n";
  return 2;
}
