#pragma once

// A variable-length code repeats its length word, subgroup and code byte in
// its trailer. Where the length word at its head is damaged, the Ordinary
// Way mends it only for the subgroups of a known length and drops the rest.
// The trailer says the length all the same: it stands at the very distance
// the length names, and four bytes that agree with it there are no chance.

#include <cstdint>
#include <span>
#include <vector>

namespace tova::scan {

// The farthest a trailer is looked for: the most a length word holds.
inline constexpr int64_t kTrailerReach = 0xFFFF;

// The input with the length word of each variable-length code of the text
// (from text_start, walked item by item) whose frame is broken set to the
// length its trailer repeats, where a trailer with its subgroup and code
// stands at that length. mended counts them.
std::vector<uint8_t> MendLengthsFromTrailers(std::span<const uint8_t> input, int64_t text_start, int& mended);

}  // namespace tova::scan
