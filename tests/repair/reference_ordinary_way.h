#pragma once

// A second, deliberately plain implementation of the Ordinary Way's text
// repair, for differential tests of the engine. It keeps the two buffers as
// the DOS program did: a 15000-byte InputWindow read straight from the file
// and a 25000-byte OutputBuffer, positions from 1, no read-ahead, no fast
// paths. Its tables are its own. Speed does not matter here, clarity does.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/wp5_builder.h"

namespace tova::test {

struct ReferenceRun {
  Bytes output;                     // the whole output file
  int dots = 0;                     // refills of the InputWindow
  std::vector<size_t> text_writes;  // non-empty block writes of the repaired text
};

// The whole document through the reference. The prefix questions are
// answered as the test harness answers them: a header that is not a WP5
// header is confirmed as one of version 0, a locked document is said not to
// be locked. The document must pass the prefix check (a pointer from 0 to
// its size - 2).
ReferenceRun ReferenceRepair(const Bytes& document);

// The length word the length repair expects of a code 0xD0-0xDE and
// subgroup: a length, -1 when it varies, -2 for an invalid subgroup within
// the limit, -3 for a subgroup above the limit.
int ReferenceExpectedLength(uint8_t code, uint8_t subgroup);

}  // namespace tova::test
