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

struct IndexChainVerdict {
  bool sound = true;
  int blocks = 0;  // blocks found sound before the verdict
  // Where the chain breaks, and how (when !sound).
  int64_t problem_offset = -1;
  std::string problem;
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

}  // namespace tova::wp5
