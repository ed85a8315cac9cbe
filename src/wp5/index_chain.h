#pragma once

// The chain of index blocks in a document's prefix. The first block starts
// right after the 16-byte header; each names the next, and each entry names
// a packet of the prefix (fonts, styles, printer data):
//
//   block:  0  2  type FFFB          entry:  0  2  packet type
//           2  2  slots (10 bytes each,      2  4  packet length
//                 the block's own first)     6  4  packet offset
//           4  2  size in bytes
//           6  4  offset of the next block (0: none)
//
// An entry of length 0 names no packet (real documents write type FFFF or 0
// with length 0 there); one of type FFFF and some length names a deleted
// packet, whose space may have been given to another. The Ordinary Way copies the chain as it is; a
// broken chain is what makes a reader give up on a document whose text is
// sound, and what Drastic Surgery with a fresh prefix mends.

#include <cstdint>
#include <string>

#include "util/file.h"

namespace tova::wp5 {

inline constexpr int kIndexBlockType = 0xFFFB;
inline constexpr int kIndexSlotSize = 10;
inline constexpr int kDeletedPacketType = 0xFFFF;
// A graphics information packet: a count of graphics, and right after the
// packet (not within its length) that many 32-bit sizes followed by the
// graphics themselves, one after another.
inline constexpr int kGraphicsPacketType = 0x0008;

struct IndexChainVerdict {
  bool sound = true;
  int blocks = 0;  // blocks found sound before the verdict
  // Where the chain breaks, and how (when !sound).
  int64_t problem_offset = -1;
  std::string problem;
  // Where what the chain lays out ends: the furthest end of its blocks, of
  // the packets they name and of the graphics a graphics packet counts (16
  // when there is no block). When the chain is sound this is where the
  // document text starts.
  int64_t end = 16;
  // The same without the graphics: what the entries themselves name.
  int64_t named_end = 16;
};

// Walks the chain of the prefix that ends at prefix_size (the document
// pointer): every block must have type FFFB, a size of ten bytes a slot and
// lie wholly in the prefix without overlapping another; every entry in use
// must name bytes of the prefix after the header, and a live packet (not
// of type FFFF) must share them with no block and no other live packet;
// the next-block offset must be 0 or lead to such a block. A prefix of 16 bytes or fewer holds no
// block and is sound; a negative one is broken. Reads file with Seek and Read; its position is left
// anywhere.
IndexChainVerdict CheckIndexChain(File& file, int64_t prefix_size);

// The same walk without a document pointer to keep to: the chain from offset
// 16 may lay out anything up to the end of the file (file_size), and the
// graphics that graphics packets count must lie within it too. Its end is
// the start of the text as the chain lays it out. A file whose bytes at 16
// are no index block has no chain: not sound.
IndexChainVerdict LayOutIndexChain(File& file, int64_t file_size);

}  // namespace tova::wp5
