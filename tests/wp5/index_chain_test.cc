#include "wp5/index_chain.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_files.h"
#include "support/wp5_builder.h"
#include "util/file.h"
#include "wp5/prefix.h"

namespace tova::wp5 {
namespace {

using test::Bytes;
using test::Cat;
using test::IndexBlock;
using test::IndexEntry;

// A prefix of the header and the given bytes, its pointer at their end,
// with some text behind.
Bytes PrefixOf(const Bytes& after_header) {
  const auto size = static_cast<int32_t>(16 + after_header.size());
  return Cat({test::Header(size), after_header, test::Text("text")});
}

Bytes Head(Bytes bytes, size_t n) {
  bytes.resize(n);
  return bytes;
}

IndexChainVerdict Verdict(const Bytes& doc) {
  MemoryFile file(doc);
  return CheckIndexChain(file, DocumentPointer(doc.data()));
}

TEST(IndexChain, SoundChains) {
  struct Case {
    const char* name;
    Bytes doc;
    int blocks;
  };
  // Two blocks: at 16 (50 bytes) and at 66 (30 bytes), then a packet of 20
  // bytes at 96 named by the second.
  const Bytes two_blocks = Cat({IndexBlock({{0xFFFF, 0, 0}, {0, 0, 0}}, 66), IndexBlock({{7, 20, 96}}, 0, 3),
                                Bytes(20, 'p')});
  const Case cases[] = {
      {"the default prefix", Cat({Bytes(DefaultPrefix().begin(), DefaultPrefix().end()), test::Text("ab")}), 1},
      {"a header and nothing else", test::Document(test::Text("ab")), 0},
      {"a pointer into the header", Cat({test::Header(5), test::Text("abc")}), 0},
      {"a block and its packet", test::IndexedDocument(test::Text("ab")), 1},
      {"two blocks", PrefixOf(two_blocks), 2},
      {"unused entries of length 0 point anywhere", PrefixOf(IndexBlock({{0xFFFF, 0, 99999}, {0, 0, 7}})), 1},
      {"a packet reaching the pointer exactly", PrefixOf(Cat({IndexBlock({{6, 4, 66}}), Bytes(4, 'p')})), 1},
      // Deleted packets (type FFFF) keep naming space that others now hold.
      {"a deleted packet under a live one",
       PrefixOf(Cat({IndexBlock({{0xFFFF, 8, 66}, {6, 4, 68}, {0xFFFF, 10, 20}}), Bytes(8, 'p')})), 1},
  };
  for (const Case& c : cases) {
    const IndexChainVerdict v = Verdict(c.doc);
    EXPECT_TRUE(v.sound) << c.name << ": " << v.problem;
    EXPECT_EQ(v.blocks, c.blocks) << c.name;
  }
}

TEST(IndexChain, BrokenChains) {
  struct Case {
    const char* name;
    Bytes doc;
    int64_t at;
    std::string problem;
  };
  Bytes wrong_type = IndexBlock({});
  wrong_type[0] = 0;
  Bytes wrong_size = IndexBlock({});
  wrong_size[4] = 40;
  Bytes no_slots = IndexBlock({});
  no_slots[2] = 0;
  no_slots[4] = 0;
  const Case cases[] = {
      {"zeroed prefix", test::Document(test::Text("ab"), 40), 16, "block at 16: type 0000, not FFFB"},
      {"wrong type", PrefixOf(wrong_type), 16, "block at 16: type FF00, not FFFB"},
      {"size not ten bytes a slot", PrefixOf(wrong_size), 16, "block at 16: size 40 for 5 slots"},
      {"no slots", PrefixOf(no_slots), 16, "block at 16: size 0 for 0 slots"},
      {"block longer than the prefix", PrefixOf(Head(IndexBlock({}), 49)), 16,
       "block at 16 runs past the prefix"},
      {"prefix too short for a block header", PrefixOf(Bytes(9, 0)), 16, "block at 16 runs past the prefix"},
      {"next block past the prefix", PrefixOf(IndexBlock({}, 60)), 60, "block at 60 runs past the prefix"},
      {"next block in the header", PrefixOf(IndexBlock({}, 6)), 6, "block at 6 lies in the header"},
      {"a chain that loops to itself", PrefixOf(IndexBlock({}, 16)), 16, "the chain loops back to the block at 16"},
      {"a chain that loops back", PrefixOf(Cat({IndexBlock({}, 66), IndexBlock({}, 16)})), 16,
       "the chain loops back to the block at 16"},
      // 16..56, then 66..76, then a block at 60 that runs into the one at 66.
      {"blocks that overlap",
       PrefixOf(Cat({IndexBlock({}, 66, 4), Bytes(4, 0), {0xFB, 0xFF, 0x01, 0x00, 0x0A, 0x00}, IndexBlock({}, 60, 1)})),
       60, "block at 60 overlaps the block at 66"},
      {"a packet past the prefix", PrefixOf(Cat({IndexBlock({{6, 5, 66}}), Bytes(4, 'p')})), 26,
       "entry at 26: packet of 5 bytes at 66 lies outside the prefix"},
      {"a packet in the header", PrefixOf(IndexBlock({{0xFFFF, 0, 0}, {6, 4, 2}})), 36,
       "entry at 36: packet of 4 bytes at 2 lies outside the prefix"},
      {"a packet over its block", PrefixOf(Cat({IndexBlock({{6, 10, 60}}), Bytes(4, 'p')})), 26,
       "entry at 26: packet at 60 overlaps what starts at 16"},
      {"two packets sharing bytes", PrefixOf(Cat({IndexBlock({{6, 8, 66}, {7, 4, 70}}), Bytes(8, 'p')})), 36,
       "entry at 36: packet at 70 overlaps what starts at 66"},
      {"a packet whose end wraps", PrefixOf(IndexBlock({{6, 0xFFFFFFFF, 20}})), 26,
       "entry at 26: packet of 4294967295 bytes at 20 lies outside the prefix"},
  };
  for (const Case& c : cases) {
    const IndexChainVerdict v = Verdict(c.doc);
    EXPECT_FALSE(v.sound) << c.name;
    EXPECT_EQ(v.problem_offset, c.at) << c.name;
    EXPECT_EQ(v.problem, c.problem) << c.name;
  }
}

TEST(IndexChain, PrefixThatTheFileDoesNotHold) {
  // The pointer names a prefix longer than the file: the block cannot be read.
  Bytes doc = Cat({test::Header(200), Head(IndexBlock({}), 8)});
  EXPECT_EQ(Verdict(doc).problem, "block at 16 runs past the end of the file");
  doc = Cat({test::Header(200), IndexBlock({}, 0, 9)});
  doc.resize(60);
  EXPECT_EQ(Verdict(doc).problem, "block at 16 runs past the end of the file");
  MemoryFile file(test::Document(test::Text("ab")));
  EXPECT_EQ(CheckIndexChain(file, -1).problem, "the document pointer is negative");
}

// The chain as it lays out the prefix, with no pointer to keep to: its end
// is where the text starts, the graphics a graphics packet counts included.
TEST(IndexChain, LayOutEndsWhereTheTextStarts) {
  // A graphics packet (type 8) of two bytes at 66 counts two graphics; their
  // sizes (100 and 20) follow it, then the graphics.
  Bytes graphics = {2, 0, 100, 0, 0, 0, 20, 0, 0, 0};
  graphics.resize(graphics.size() + 120, 0x55);
  const Bytes prefix = Cat({IndexBlock({{8, 2, 66}}), graphics});
  const Bytes doc = PrefixOf(prefix);
  MemoryFile file(doc);
  const IndexChainVerdict laid_out = LayOutIndexChain(file, static_cast<int64_t>(doc.size()));
  EXPECT_TRUE(laid_out.sound) << laid_out.problem;
  EXPECT_EQ(laid_out.end, 16 + static_cast<int64_t>(prefix.size()));
  EXPECT_EQ(laid_out.end, DocumentPointer(doc.data()));
  EXPECT_EQ(laid_out.named_end, 68);
  // Graphics said to run past the end of the file break the chain.
  MemoryFile cut(Head(doc, 150));
  EXPECT_FALSE(LayOutIndexChain(cut, 150).sound);
  // No block at 16: no chain at all.
  MemoryFile none(test::Document(test::Text("just text")));
  EXPECT_FALSE(LayOutIndexChain(none, 25).sound);
}

TEST(IndexChain, EveryRealDocumentThatIsNotLockedIsSound) {
  int checked = 0;
  for (const std::string& path : test::CorpusFiles()) {
    const Bytes doc = test::ReadFile(path);
    if (EncryptionKey(doc.data()) != 0) continue;  // a locked prefix is ciphered
    const IndexChainVerdict v = Verdict(doc);
    EXPECT_TRUE(v.sound) << path << ": " << v.problem;
    EXPECT_GE(v.blocks, 2) << path;
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no corpus folder";
}

}  // namespace
}  // namespace tova::wp5
