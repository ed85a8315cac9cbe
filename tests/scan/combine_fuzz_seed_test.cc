// Every seed of the combine's fuzzer, and every input it once crashed on,
// through the fuzzer's own entry point.

#include <gtest/gtest.h>

#include <string>

#include "scan/combine_entry.h"
#include "support/test_files.h"

namespace tova::test {
namespace {

TEST(CombineFuzzSeeds, EverySeedCombines) {
  const std::vector<std::string> seeds = FilesIn(TOVA_COMBINE_FUZZ_SEED_DIR);
  ASSERT_FALSE(seeds.empty()) << "no seeds in " << TOVA_COMBINE_FUZZ_SEED_DIR;
  for (const std::string& seed : seeds) {
    SCOPED_TRACE(seed);
    const std::vector<uint8_t> data = ReadFile(seed);
    fuzz::CombineCopiesOf(data.data(), data.size());
  }
}

}  // namespace
}  // namespace tova::test
