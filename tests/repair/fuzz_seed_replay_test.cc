// Every seed of the fuzzer, and every input it once crashed on, through the
// fuzzer's own entry point.

#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "repair/ordinary_way_entry.h"
#include "support/test_files.h"

namespace tova::test {
namespace {

TEST(FuzzSeeds, EverySeedRunsThroughTheOrdinaryWay) {
  std::vector<std::string> seeds;
  if (DIR* d = ::opendir(TOVA_FUZZ_SEED_DIR)) {
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] != '.') seeds.push_back(std::string(TOVA_FUZZ_SEED_DIR) + "/" + e->d_name);
    }
    ::closedir(d);
  }
  ASSERT_FALSE(seeds.empty()) << "no seeds in " << TOVA_FUZZ_SEED_DIR;
  std::sort(seeds.begin(), seeds.end());
  for (const std::string& seed : seeds) {
    SCOPED_TRACE(seed);
    const std::vector<uint8_t> data = ReadFile(seed);
    fuzz::RunOrdinaryWayOnText(data.data(), data.size());
  }
}

}  // namespace
}  // namespace tova::test
