// Every seed of the fuzzer, and every input it once crashed on, through the
// fuzzer's own entry point.

#include <gtest/gtest.h>

#include <string>

#include "repair/ordinary_way_entry.h"
#include "support/test_files.h"

namespace tova::test {
namespace {

TEST(FuzzSeeds, EverySeedRunsThroughTheOrdinaryWay) {
  const std::vector<std::string> seeds = FilesIn(TOVA_FUZZ_SEED_DIR);
  ASSERT_FALSE(seeds.empty()) << "no seeds in " << TOVA_FUZZ_SEED_DIR;
  for (const std::string& seed : seeds) {
    SCOPED_TRACE(seed);
    const std::vector<uint8_t> data = ReadFile(seed);
    fuzz::RunOrdinaryWayOnText(data.data(), data.size());
  }
}

}  // namespace
}  // namespace tova::test
