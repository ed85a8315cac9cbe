#pragma once

#include <cstdint>
#include <vector>

namespace tova::repair {

// Passes, from index i of window, the text runs and sound fixed-length
// codes whose every step is plain: each piece ends at or before limit, no
// code is followed by a stray (zero) byte, and the last 64 bytes before end
// are left alone. limit must be below end. Returns the index reached, where
// a run or a code begins that needs the scanner's closer look (or i itself).
//
// Such steps need no decision of their own, so they are taken 64 bytes at
// a time, from a mask of the code bytes there, in the widest vector
// instructions the processor has.
int PassPlainSteps(const uint8_t* window, int i, int end, int limit);

// Every version of PassPlainSteps this processor can run, the one chosen
// first. For tests, which hold them to the same results.
struct PlainStepsVersion {
  const char* name;
  int (*pass)(const uint8_t* window, int i, int end, int limit);
};
std::vector<PlainStepsVersion> UsablePlainStepsVersions();

}  // namespace tova::repair
