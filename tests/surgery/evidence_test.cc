// What a file says of itself: each kind of header damage on small fixtures.

#include "surgery/evidence.h"

#include <gtest/gtest.h>

#include "support/wp5_builder.h"
#include "util/file.h"

namespace tova::surgery {
namespace {

using test::Bytes;
using test::Cat;
using test::Text;

// Sound document text with codes in it, as a word processor writes it.
Bytes Letter() {
  Bytes text;
  for (int k = 0; k < 40; ++k) {
    text = Cat({text, Text("Dear Sir, this is paragraph " + std::to_string(k) + ". "), test::VarCodeOfLength(0xD0, 0, 9)});
  }
  return text;
}

Evidence Of(const Bytes& file) {
  MemoryFile f(file);
  return GatherEvidence(f);
}

Bytes With(Bytes bytes, size_t at, uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

Bytes WithPointer(Bytes bytes, int32_t pointer) {
  for (int i = 0; i < 4; ++i) bytes.at(4 + static_cast<size_t>(i)) = static_cast<uint8_t>(static_cast<uint32_t>(pointer) >> (8 * i));
  return bytes;
}

Bytes Zeroed(Bytes bytes, size_t from, size_t count) {
  for (size_t k = from; k < from + count && k < bytes.size(); ++k) bytes[k] = 0;
  return bytes;
}

TEST(Evidence, WhatEachDamageOfTheHeaderLeaves) {
  const Bytes doc = test::IndexedDocument(Letter());  // prefix of 16 + 50 + 24 = 90
  const int64_t start = 90;
  struct Case {
    const char* name;
    Bytes file;
    HeaderKind header;
    std::vector<TextStart> starts;
    bool doubted;
  };
  const Case cases[] = {
      {"sound", doc, HeaderKind::kSound, {{start, StartBasis::kPointer}}, false},
      {"signature damaged", With(doc, 1, 'X'), HeaderKind::kDamaged, {{start, StartBasis::kPointer}}, false},
      {"header zeroed", Zeroed(doc, 0, 16), HeaderKind::kDamaged, {{start, StartBasis::kIndexChain}}, true},
      {"pointer into the index", WithPointer(doc, 40), HeaderKind::kSound, {{start, StartBasis::kIndexChain}}, true},
      {"pointer into the text", WithPointer(doc, 130), HeaderKind::kSound, {{start, StartBasis::kIndexChain}}, true},
      {"pointer past the end", WithPointer(doc, 100000), HeaderKind::kSound, {{start, StartBasis::kIndexChain}}, true},
      {"pointer negative", WithPointer(doc, -7), HeaderKind::kSound, {{start, StartBasis::kIndexChain}}, true},
      // No chain left to say where the text starts: it is found as sound text.
      {"prefix lost", Zeroed(doc, 0, start), HeaderKind::kLostPrefix, {{start, StartBasis::kSoundText}}, true},
      // A broken chain contradicts nothing: the pointer stands.
      {"index zeroed", Zeroed(doc, 20, 10), HeaderKind::kSound, {{start, StartBasis::kPointer}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Evidence e = Of(c.file);
    EXPECT_EQ(e.header, c.header) << e.header_basis;
    EXPECT_EQ(e.starts, c.starts);
    EXPECT_EQ(!e.pointer_doubt.empty(), c.doubted) << e.pointer_doubt;
    EXPECT_FALSE(e.locked);
  }
}

TEST(Evidence, AKeyIsALockOnlyWhereNothingReadsPlain) {
  const Bytes doc = test::IndexedDocument(Letter());
  const Evidence damaged_key = Of(With(doc, 12, 0x76));
  EXPECT_TRUE(damaged_key.key_is_damage);
  EXPECT_FALSE(damaged_key.locked);
  // No chain, but plain text at the pointer.
  const Evidence plain_text = Of(With(test::Document(Letter()), 12, 0x20));
  EXPECT_TRUE(plain_text.key_is_damage);
  // A cipher leaves neither.
  Bytes ciphered = doc;
  for (size_t k = 16; k < ciphered.size(); ++k) ciphered[k] ^= static_cast<uint8_t>(0xB5 + k * 7);
  const Evidence locked = Of(With(ciphered, 12, 0x76));
  EXPECT_TRUE(locked.locked);
  EXPECT_FALSE(locked.key_is_damage);
}

TEST(Evidence, NothingSaysWp5) {
  // Text that reads sound but holds no code, and bytes that read as nothing.
  const Evidence text = Of(Text(std::string(2000, 'a')));
  EXPECT_EQ(text.header, HeaderKind::kNone);
  EXPECT_TRUE(text.starts.empty());
  const Evidence zeros = Of(Bytes(3000, 0));
  EXPECT_EQ(zeros.header, HeaderKind::kNone);
  EXPECT_EQ(Of(Text("tiny")).header, HeaderKind::kNone);
}

TEST(Evidence, TheVersionByteCountsWhereTheHeaderIsWp5s) {
  const Bytes doc = test::IndexedDocument(Letter());  // minor version 1
  EXPECT_EQ(Of(doc).version, 1);
  EXPECT_EQ(Of(With(doc, 0, 0)).version, 1);           // three signature bytes stand
  EXPECT_EQ(Of(Zeroed(doc, 0, 16)).version, 0);        // the byte is as gone as the rest
  EXPECT_EQ(Of(With(doc, 11, 7)).version, 0);          // no version byte of WP5's
}

}  // namespace
}  // namespace tova::surgery
