// libFuzzer target: damaged copies of one document combined.

#include <cstddef>
#include <cstdint>

#include "scan/combine_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tova::fuzz::CombineCopiesOf(data, size);
  return 0;
}
