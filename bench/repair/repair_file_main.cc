// tova_repair_file IN OUT: the Ordinary Way on a file, without the screen,
// for timing and memory measurements when the tova binary is not at hand.
// Questions are answered Y, 1, N; progress dots are counted, not printed.

#include <cstdio>

#include "repair/ordinary_way.h"
#include "util/fatal.h"
#include "util/file.h"
#include "util/output_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IN OUT\n", argv[0]);
    return 2;
  }
  tova::PosixFile input;
  tova::OutputFile output;
  if (!input.OpenForReading(argv[1]).ok() || !output.Create(argv[2]).ok()) {
    std::fprintf(stderr, "cannot open the files\n");
    return 2;
  }
  try {
    tova::wp5::FixedPrefixAnswers answers(true, 1, false);
    const tova::Status repaired = tova::repair::RepairDocument(input, output, answers);
    output.Finish();
    if (!repaired.ok()) std::fprintf(stderr, "%s\n", repaired.failure().message.c_str());
  } catch (const tova::IoFailure& e) {
    std::fprintf(stderr, "%s\n", e.Report().c_str());
    return e.error_number();
  }
  return 0;
}
