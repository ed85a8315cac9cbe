/*
 * Builds WP5 text by appending whole items to a byte vector: words make up paragraphs, and
 * footnotes and boxes carry a paragraph of their own inside a variable-length code. The
 * generator's random state and its current column are shared by these methods, so the bytes depend
 * on the seed and on the order of calls. The free functions put a header before a text or make
 * plain random bytes.
 */
#include "support/doc_generator.h"

#include <algorithm>
#include <array>

namespace tova::test {

namespace {

void Put(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) { out.insert(out.end(), bytes); }

void PutVarCode(std::vector<uint8_t>& out, uint8_t code, uint8_t subgroup, const std::vector<uint8_t>& contents) {
  // Counts what follows the first length word: the contents and four closing bytes. Eight bytes of
  // contents give n = 12 and a code of 16 bytes; more than 65531 would overflow the word.
  const auto n = static_cast<uint16_t>(contents.size() + 4);
  Put(out, {code, subgroup, static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)});
  out.insert(out.end(), contents.begin(), contents.end());
  Put(out, {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8), subgroup, code});
}

std::vector<uint8_t> Filled(size_t count, uint8_t value) { return std::vector<uint8_t>(count, value); }

}  // namespace

void DocumentTextGenerator::Word(std::vector<uint8_t>& out) {
  const int length = 2 + Roll(9);
  const int style = Roll(40);
  if (style == 0) Put(out, {0xC3, 0x0C, 0xC3});  // bold on
  for (int k = 0; k < length; ++k) {
    if (Roll(300) == 0) {
      Put(out, {0xC0, static_cast<uint8_t>(1 + Roll(12)), static_cast<uint8_t>(Roll(200)), 0xC0});  // extended character
    } else {
      out.push_back(static_cast<uint8_t>('a' + Roll(26)));
    }
  }
  if (style == 0) Put(out, {0xC4, 0x0C, 0xC4});  // bold off
  // An extended character counts as one column though it takes four bytes, and the bold codes
  // count as none.
  column_ += length + 1;
  if (column_ > 70) {
    out.push_back(0x0D);  // soft return
    column_ = 0;
  } else {
    out.push_back(' ');
  }
}

void DocumentTextGenerator::FormatCode(std::vector<uint8_t>& out) {
  switch (Roll(6)) {
    case 0: PutVarCode(out, 0xD0, 1, Filled(8, 0x02)); break;    // line spacing
    case 1: PutVarCode(out, 0xD1, 0, Filled(6, 0x11)); break;    // font
    case 2: PutVarCode(out, 0xD4, 3, Filled(2, 0x00)); break;
    case 3: PutVarCode(out, 0xD3, 18, Filled(60, 0x20)); break;
    case 4: Put(out, {0xC1, 0x80, 0, 0, 0, 0, 0, 0, 0xC1}); break;  // tab
    default: Put(out, {0xC2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xC2}); break;  // indent
  }
}

void DocumentTextGenerator::Paragraph(std::vector<uint8_t>& out, int words) {
  for (int w = 0; w < words; ++w) {
    Word(out);
    // Word leaves one separator byte last, a space or a soft return, and the full stop goes in
    // before it.
    if (Roll(12) == 0) out.insert(out.end() - 1, '.');
  }
  out.push_back(0x0A);  // hard return
  column_ = 0;
}

void DocumentTextGenerator::Footnote(std::vector<uint8_t>& out) {
  std::vector<uint8_t> contents(18, 0x00);  // number, counters: the header after the length word
  contents[0] = static_cast<uint8_t>(Roll(200));
  // Built apart, as the length word ahead of the contents needs the finished size.
  std::vector<uint8_t> text;
  Paragraph(text, 20 + Roll(60));
  contents.insert(contents.end(), text.begin(), text.end());
  PutVarCode(out, 0xD5, 0, contents);
}

void DocumentTextGenerator::Box(std::vector<uint8_t>& out) {
  std::vector<uint8_t> contents(117, 0x00);
  std::vector<uint8_t> caption;
  Paragraph(caption, 5 + Roll(10));
  // The caption's size, low byte first, fills the last two bytes before the caption: 300 is stored
  // as 2C 01.
  contents[115] = static_cast<uint8_t>(caption.size() & 0xFF);
  contents[116] = static_cast<uint8_t>(caption.size() >> 8);
  contents.insert(contents.end(), caption.begin(), caption.end());
  PutVarCode(out, 0xDA, 0, contents);
}

void DocumentTextGenerator::Append(std::vector<uint8_t>& out, size_t count) {
  // The last item may run past the target, as items are never cut.
  const size_t target = out.size() + count;
  while (out.size() < target) {
    const int pick = Roll(100);
    if (pick < 85) {
      Paragraph(out, 30 + Roll(120));
    } else if (pick < 95) {
      FormatCode(out);
    } else if (pick < 98) {
      Footnote(out);
    } else {
      Box(out);
    }
  }
}

std::vector<uint8_t> DocumentWithText(const std::vector<uint8_t>& text) {
  static constexpr std::array<uint8_t, 16> kHeader = {0xFF, 0x57, 0x50, 0x43, 16, 0, 0, 0, 1, 10, 0, 1, 0, 0, 0, 0};
  std::vector<uint8_t> doc(kHeader.size() + text.size());
  std::copy(kHeader.begin(), kHeader.end(), doc.begin());
  std::copy(text.begin(), text.end(), doc.begin() + kHeader.size());
  return doc;
}

std::vector<uint8_t> GeneratedText(size_t count, uint32_t seed) {
  std::vector<uint8_t> text;
  // Leaves room for the last item to overrun count.
  text.reserve(count + 4096);
  DocumentTextGenerator(seed).Append(text, count);
  return text;
}

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> bytes(count);
  for (auto& b : bytes) b = static_cast<uint8_t>(rng() >> 24);
  return bytes;
}

}  // namespace tova::test
