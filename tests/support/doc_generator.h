#pragma once

// Generated WP5 document text for benchmarks and large tests: sound text
// of the kind a word processor writes (words and lines, attribute pairs,
// extended characters, format codes, footnotes and boxes holding text of
// their own), or plain random bytes.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace tova::test {

class DocumentTextGenerator {
 public:
  explicit DocumentTextGenerator(uint32_t seed) : rng_(seed) {}
  // Appends whole items until out has grown by at least count bytes. Every
  // code written has a sound frame, so the Ordinary Way passes it all
  // unchanged.
  void Append(std::vector<uint8_t>& out, size_t count);

 private:
  void Word(std::vector<uint8_t>& out);
  void Paragraph(std::vector<uint8_t>& out, int words);
  void FormatCode(std::vector<uint8_t>& out);
  void Footnote(std::vector<uint8_t>& out);
  void Box(std::vector<uint8_t>& out);
  int Roll(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

  std::mt19937 rng_;
  int column_ = 0;
};

// A 16-byte WP5 header pointing at offset 16, then text.
std::vector<uint8_t> DocumentWithText(const std::vector<uint8_t>& text);
std::vector<uint8_t> GeneratedText(size_t count, uint32_t seed);
std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed);

}  // namespace tova::test
