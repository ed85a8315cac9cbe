// libFuzzer target: arbitrary document text through the Ordinary Way.

#include <cstddef>
#include <cstdint>

#include "repair/ordinary_way_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tova::fuzz::RunOrdinaryWayOnText(data, size);
  return 0;
}
