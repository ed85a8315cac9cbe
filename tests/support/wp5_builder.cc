/*
 * Builds WP5 test documents as plain byte vectors: a header, an optional prefix, then text made of
 * characters and codes. The small builders return complete pieces for Cat and Repeat to join, and
 * the document builders put a header in front with its pointer filled in. Numbers wider than a
 * byte are stored low byte first throughout. Codes come out with matching ends, so a test that
 * wants damage changes the bytes afterwards.
 */
#include "support/wp5_builder.h"

#include <stdexcept>
#include <string_view>

namespace tova::test {

Bytes Header(int32_t pointer, uint16_t key, uint8_t minor_version) {
  Bytes h = {0xFF, 0x57, 0x50, 0x43, 0, 0, 0, 0, 1, 10, 0, minor_version, 0, 0, 0, 0};
  // Made unsigned so that a negative pointer splits into plain bytes: -7 becomes F9 FF FF FF.
  auto p = static_cast<uint32_t>(pointer);
  for (int i = 0; i < 4; ++i) h[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(p >> (8 * i));
  h[12] = static_cast<uint8_t>(key & 0xFF);
  h[13] = static_cast<uint8_t>(key >> 8);
  return h;
}

Bytes Document(const Bytes& text, int32_t prefix_size) {
  Bytes doc = Header(prefix_size);
  // A prefix of 16 is the header alone. A smaller value adds no filler and only changes the
  // pointer.
  if (prefix_size > 16) doc.resize(static_cast<size_t>(prefix_size), 0);
  doc.insert(doc.end(), text.begin(), text.end());
  return doc;
}

Bytes Text(std::string_view characters) { return Bytes(characters.begin(), characters.end()); }

Bytes LostPrefixDocument(size_t text_start, size_t text_size) {
  Bytes doc = Header(-7);
  doc.resize(text_start, 0);
  const Bytes sentence = Cat({Text("Dear Archivist, the "), FixedCode(0xC3, 0x0C), Text("letter "),
                              FixedCode(0xC4, 0x0C), Text("was kept.\n")});
  // The sentence is 43 bytes long, so a text_size of 100 takes it twice, 86 bytes, and leaves 14
  // for the filler words.
  const size_t end = text_start + text_size;
  while (doc.size() + sentence.size() <= end) doc.insert(doc.end(), sentence.begin(), sentence.end());
  // Whole sentences only, so that every code stays whole; words fill the
  // rest.
  while (doc.size() < end) doc.push_back(static_cast<uint8_t>("and so on "[doc.size() % 10]));
  return doc;
}

int FixedLength(uint8_t code) {
  // Whole lengths, both end bytes included, indexed from 0xC0: FixedCode(0xC3, 0x0C) is C3 0C C3.
  static const int lengths[8] = {4, 9, 11, 3, 3, 5, 6, 7};
  if (code < 0xC0 || code > 0xC7) throw std::invalid_argument("not a fixed-length code");
  return lengths[code - 0xC0];
}

Bytes FixedCode(uint8_t code, uint8_t fill) {
  Bytes c(static_cast<size_t>(FixedLength(code)), fill);
  c.front() = code;
  c.back() = code;
  return c;
}

Bytes VarCode(uint8_t code, uint8_t subgroup, const Bytes& contents) {
  // The word counts the contents and the 4-byte trailer but not the 4 bytes in front. Two content
  // bytes 11 22 in D4 subgroup 5 give a word of 6 and 10 bytes in all: D4 05 06 00 11 22 06 00 05
  // D4. Contents can be at most 65531 bytes for the word to hold the count.
  auto n = static_cast<uint16_t>(contents.size() + 4);
  Bytes c = {code, subgroup, static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)};
  c.insert(c.end(), contents.begin(), contents.end());
  c.insert(c.end(), {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8), subgroup, code});
  return c;
}

Bytes VarCodeOfLength(uint8_t code, uint8_t subgroup, uint16_t length_word, uint8_t fill) {
  // The trailer's 4 bytes are part of the count, so a smaller word would leave a negative amount
  // of fill.
  if (length_word < 4) throw std::invalid_argument("length word below 4");
  return VarCode(code, subgroup, Bytes(static_cast<size_t>(length_word - 4), fill));
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Repeat(const Bytes& part, size_t times) {
  Bytes all;
  all.reserve(part.size() * times);
  for (size_t i = 0; i < times; ++i) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void SetWord(Bytes& bytes, size_t at, uint16_t value) {
  // at() throws for a position outside the bytes; SetWord never grows them.
  bytes.at(at) = static_cast<uint8_t>(value & 0xFF);
  bytes.at(at + 1) = static_cast<uint8_t>(value >> 8);
}

uint16_t Word(const Bytes& bytes, size_t at) {
  return static_cast<uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

Bytes IndexBlock(const std::vector<IndexEntry>& entries, uint32_t next, int slots) {
  Bytes block(static_cast<size_t>(10 * slots), 0);
  SetWord(block, 0, 0xFFFB);
  SetWord(block, 2, static_cast<uint16_t>(slots));
  SetWord(block, 4, static_cast<uint16_t>(10 * slots));
  auto put_long = [&block](size_t at, uint32_t v) {
    for (size_t k = 0; k < 4; ++k) block[at + k] = static_cast<uint8_t>(v >> (8 * k));
  };
  put_long(6, next);
  // Slot 0 is the block's own header, so entry e lands at 10 * (e + 1). Five slots take four
  // entries, and further ones are left out.
  for (size_t e = 0; e < entries.size() && static_cast<int>(e) + 1 < slots; ++e) {
    const size_t at = 10 * (e + 1);
    SetWord(block, at, entries[e].type);
    put_long(at + 2, entries[e].length);
    put_long(at + 6, entries[e].offset);
  }
  return block;
}

Bytes IndexedDocument(const Bytes& text, size_t packet_size) {
  // The packet follows the 16-byte header and a block of IndexBlock's default 5 slots, 50 bytes;
  // the two must change together. With a 24-byte packet the text starts at 90.
  const auto packet_at = static_cast<uint32_t>(16 + 50);
  Bytes prefix = IndexBlock({{0x0006, static_cast<uint32_t>(packet_size), packet_at}, {0xFFFF, 0, 0}});
  prefix.resize(prefix.size() + packet_size, 'p');
  Bytes doc = Header(static_cast<int32_t>(16 + prefix.size()));
  doc.insert(doc.end(), prefix.begin(), prefix.end());
  doc.insert(doc.end(), text.begin(), text.end());
  return doc;
}

}  // namespace tova::test
