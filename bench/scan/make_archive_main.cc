// tova_make_archive DIR COUNT [SEED]: writes COUNT small WP5 documents (2 to
// 8 KB of generated text behind a 16-byte header) into DIR, spread over
// folders of 500; one in ten has damaged text, one in fifty a damaged
// header pointer. For the scan benchmark.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/doc_generator.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DIR COUNT [SEED]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const long count = std::strtol(argv[2], nullptr, 10);
  const auto seed = static_cast<uint32_t>(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1);
  std::mt19937 rng(seed);
  tova::test::DocumentTextGenerator generator(seed);
  ::mkdir(dir.c_str(), 0755);
  std::vector<uint8_t> text;
  for (long k = 0; k < count; ++k) {
    const std::string folder = dir + "/part" + std::to_string(k / 500);
    if (k % 500 == 0) ::mkdir(folder.c_str(), 0755);
    text.clear();
    generator.Append(text, 2000 + rng() % 6000);
    if (k % 10 == 3) {
      for (int d = 0; d < 3; ++d) text[rng() % text.size()] = static_cast<uint8_t>(0xC8 + rng() % 0x38);
    }
    std::vector<uint8_t> doc = tova::test::DocumentWithText(text);
    if (k % 50 == 7) doc[7] = 0x80;  // a negative pointer
    const std::string path = folder + "/doc" + std::to_string(k) + ".wp";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 1;
    std::fwrite(doc.data(), 1, doc.size(), out);
    if (std::fclose(out) != 0) return 1;
  }
  return 0;
}
