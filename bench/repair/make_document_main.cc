// tova_make_document OUT BYTES text|random [SEED]: writes a WP5 document of
// about BYTES bytes of generated text (or random bytes) behind a 16-byte
// header, in pieces, so that large files need little memory.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/doc_generator.h"

int main(int argc, char** argv) {
  if (argc < 4 || (std::strcmp(argv[3], "text") != 0 && std::strcmp(argv[3], "random") != 0)) {
    std::fprintf(stderr, "usage: %s OUT BYTES text|random [SEED]\n", argv[0]);
    return 2;
  }
  const size_t total = std::strtoull(argv[2], nullptr, 10);
  const auto seed = static_cast<uint32_t>(argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 1);
  const bool random = std::strcmp(argv[3], "random") == 0;
  FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 2;
  const std::vector<uint8_t> header = tova::test::DocumentWithText({});
  std::fwrite(header.data(), 1, header.size(), out);
  tova::test::DocumentTextGenerator generator(seed);
  constexpr size_t kPiece = 1 << 20;
  size_t written = 0;
  uint32_t piece_seed = seed;
  std::vector<uint8_t> piece;
  while (written < total) {
    const size_t want = std::min(kPiece, total - written);
    piece.clear();
    if (random) {
      piece = tova::test::RandomBytes(want, piece_seed++);
    } else {
      generator.Append(piece, want);
    }
    std::fwrite(piece.data(), 1, piece.size(), out);
    written += piece.size();
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
