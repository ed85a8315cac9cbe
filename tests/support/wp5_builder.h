#pragma once

// Small builders for WP5 document bytes, written independently of the
// engine's own tables so that tests check the engine against them.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace tova::test {

using Bytes = std::vector<uint8_t>;

// A valid 16-byte header with the given document pointer and key.
Bytes Header(int32_t pointer, uint16_t key = 0, uint8_t minor_version = 1);
// A whole document: header, zero filler up to prefix_size, then text.
Bytes Document(const Bytes& text, int32_t prefix_size = 16);
Bytes Text(std::string_view characters);
// A fixed-length code 0xC0-0xC7 of its proper length with both ends equal
// and the inside filled with fill.
Bytes FixedCode(uint8_t code, uint8_t fill = 0);
int FixedLength(uint8_t code);
// A variable-length code with a sound frame: length word contents + 4.
Bytes VarCode(uint8_t code, uint8_t subgroup, const Bytes& contents);
// A variable-length code whose contents are size - 4 bytes of fill, so that
// its length word is the given value.
Bytes VarCodeOfLength(uint8_t code, uint8_t subgroup, uint16_t length_word, uint8_t fill = 0);
Bytes Cat(std::initializer_list<Bytes> parts);

// An entry of an index block: a packet of the prefix.
struct IndexEntry {
  uint16_t type;
  uint32_t length;
  uint32_t offset;
};
// An index block of slots 10-byte slots (its own header the first): type
// FFFB, size 10 x slots, the given next-block offset, the entries and then
// zeroed ones.
Bytes IndexBlock(const std::vector<IndexEntry>& entries, uint32_t next = 0, int slots = 5);
// A document with a sound prefix as a word processor writes one: the
// header, one index block naming a packet of packet_size bytes, the packet;
// then text.
Bytes IndexedDocument(const Bytes& text, size_t packet_size = 24);
Bytes Repeat(const Bytes& part, size_t times);
// A document whose prefix is lost: a header whose pointer names no place
// in it, zero bytes (a wiped sector) up to text_start, then text_size bytes
// (at least 100) of sound WP5 text, words and fixed-length codes, to the
// end. Only the text itself says where it starts.
Bytes LostPrefixDocument(size_t text_start, size_t text_size);

void SetWord(Bytes& bytes, size_t at, uint16_t value);
uint16_t Word(const Bytes& bytes, size_t at);

}  // namespace tova::test
