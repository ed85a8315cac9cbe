#pragma once

#include <cstddef>
#include <cstdint>

namespace tova::fuzz {

// The whole Ordinary Way on data as the document text behind a sound
// 16-byte header, in memory. Aborts when what comes out breaks a rule that
// holds for every input (the header first, characters unchanged). Shared by
// the fuzzer and by the test that replays its seeds.
void RunOrdinaryWayOnText(const uint8_t* data, size_t size);

}  // namespace tova::fuzz
