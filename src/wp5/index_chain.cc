/*
 * Follows the linked index blocks of a document prefix from the end of the header and checks that
 * blocks and packets lie within bounds and do not overlap. CheckIndexChain takes the prefix size
 * as the bound; LayOutIndexChain takes the file size instead and also follows the graphics that
 * lie after their packets, to find how far the prefix reaches. Both hand over to Walk, which
 * checks each block and its entries as it reads them, compares all regions once the chain has
 * ended, and returns at the first problem.
 */
#include "wp5/index_chain.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <vector>

#include "util/little_endian.h"
#include "wp5/prefix.h"
#include "util/text.h"

namespace tova::wp5 {

namespace {

// Takes the verdict by value and changes only these three fields, so the block count and the ends
// gathered before the problem are still reported.
IndexChainVerdict Broken(IndexChainVerdict verdict, int64_t at, std::string problem) {
  verdict.sound = false;
  verdict.problem_offset = at;
  verdict.problem = std::move(problem);
  return verdict;
}

bool ReadAt(File& file, int64_t offset, uint8_t* into, size_t count) {
  file.Seek(offset);
  return file.Read(into, count) == count;
}

// The graphics a graphics packet at offset counts, after the packet: the
// end of the last, or -1 when they do not lie before limit.
int64_t GraphicsEnd(File& file, int64_t offset, int64_t limit) {
  // The packet is a count word, then a four-byte size for each graphic, then the graphics
  // themselves. At offset 100 with sizes 30 and 50, the table ends at 100 + 2 + 8 = 110 and the
  // graphics at 190.
  uint8_t count_bytes[2];
  if (offset + 2 > limit || !ReadAt(file, offset, count_bytes, 2)) return -1;
  const int count = ReadWord(count_bytes);
  int64_t end = offset + 2 + 4 * static_cast<int64_t>(count);
  // The size table must fit before the limit before it is read.
  if (end > limit) return -1;
  std::vector<uint8_t> sizes(4 * static_cast<size_t>(count));
  if (count > 0 && !ReadAt(file, offset + 2, sizes.data(), sizes.size())) return -1;
  for (int k = 0; k < count; ++k) end += ReadLong(sizes.data() + 4 * k);
  return end <= limit ? end : -1;
}

// Declared ahead because the two public functions call it before its definition.
IndexChainVerdict Walk(File& file, int64_t prefix_size, bool lays_out_graphics);

}  // namespace

IndexChainVerdict CheckIndexChain(File& file, int64_t prefix_size) {
  if (prefix_size < 0) {
    IndexChainVerdict verdict;
    return Broken(verdict, 4, "the document pointer is negative");
  }
  return Walk(file, prefix_size, false);
}

IndexChainVerdict LayOutIndexChain(File& file, int64_t file_size) {
  uint8_t type[2];
  // The first block is tested here because Walk takes a size no larger than the header for a
  // prefix without blocks and reports no problem. The size test comes first, so a short file is
  // not read.
  if (file_size < kHeaderSize + kIndexSlotSize || !ReadAt(file, kHeaderSize, type, 2) ||
      ReadWord(type) != kIndexBlockType) {
    IndexChainVerdict verdict;
    return Broken(verdict, kHeaderSize, "no index block at 16");
  }
  return Walk(file, file_size, true);
}

namespace {

IndexChainVerdict Walk(File& file, int64_t prefix_size, bool lays_out_graphics) {
  IndexChainVerdict verdict;
  if (prefix_size <= kHeaderSize) return verdict;
  // Blocks found so far, by start: their ends. Blocks never overlap, so the
  // walk ends after at most prefix_size / 10 blocks, and a chain that loops
  // is caught at once.
  std::map<int64_t, int64_t> blocks;
  // What the prefix holds, blocks and live packets, by start: end and the
  // offset of the entry that names it (-1 for a block).
  std::multimap<int64_t, std::pair<int64_t, int64_t>> regions;
  std::vector<uint8_t> entries;
  int64_t at = kHeaderSize;
  while (true) {
    const std::string where = "block at " + std::to_string(at);
    // Needed for the later blocks, whose offsets come from the file; the first starts right at
    // kHeaderSize.
    if (at < kHeaderSize) return Broken(verdict, at, where + " lies in the header");
    if (at + kIndexSlotSize > prefix_size) return Broken(verdict, at, where + " runs past the prefix");
    uint8_t head[kIndexSlotSize];
    if (!ReadAt(file, at, head, sizeof head)) return Broken(verdict, at, where + " runs past the end of the file");
    const unsigned type = ReadWord(head);
    const int slots = ReadWord(head + 2);
    const int size = ReadWord(head + 4);
    const int64_t next = ReadLong(head + 6);
    if (type != kIndexBlockType) return Broken(verdict, at, where + ": type " + HexDigits(type, 4) + ", not FFFB");
    // The slot count includes the block's own head, so a block without entries has one slot, and a
    // size of 50 means 5 slots, 4 of them entries.
    if (slots < 1 || size != kIndexSlotSize * slots) {
      return Broken(verdict, at,
                    where + ": size " + std::to_string(size) + " for " + std::to_string(slots) + " slots");
    }
    const int64_t end = at + size;
    if (end > prefix_size) return Broken(verdict, at, where + " runs past the prefix");
    // Comes before the overlap tests, which would report a revisited block as overlapping itself.
    if (blocks.count(at) != 0) return Broken(verdict, at, "the chain loops back to the " + where);
    // The blocks kept so far are disjoint, so only the two neighbours can overlap the new one: the
    // next must not start before end, and the previous must not end after at. With a block at 16
    // to 66 known, one at 60 fails the second test.
    auto after = blocks.lower_bound(at);
    if (after != blocks.end() && after->first < end) {
      return Broken(verdict, at, where + " overlaps the block at " + std::to_string(after->first));
    }
    if (after != blocks.begin() && std::prev(after)->second > at) {
      return Broken(verdict, at, where + " overlaps the block at " + std::to_string(std::prev(after)->first));
    }
    entries.resize(static_cast<size_t>(size - kIndexSlotSize));
    if (!entries.empty() && !ReadAt(file, at + kIndexSlotSize, entries.data(), entries.size())) {
      return Broken(verdict, at, where + " runs past the end of the file");
    }
    for (size_t e = 0; e < entries.size(); e += kIndexSlotSize) {
      const uint8_t* entry = entries.data() + e;
      const unsigned packet_type = ReadWord(entry);
      const int64_t length = ReadLong(entry + 2);
      const int64_t offset = ReadLong(entry + 6);
      // The offset of an empty entry is not looked at, so it may hold anything.
      if (length == 0) continue;  // no packet
      const int64_t entry_at = at + kIndexSlotSize + static_cast<int64_t>(e);
      if (offset < kHeaderSize || offset + length > prefix_size) {
        return Broken(verdict, entry_at,
                      "entry at " + std::to_string(entry_at) + ": packet of " + std::to_string(length) +
                          " bytes at " + std::to_string(offset) + " lies outside the prefix");
      }
      // A deleted packet (type FFFF) may name space that was given to
      // another since; a live one holds its bytes alone.
      if (packet_type != kDeletedPacketType) regions.emplace(offset, std::make_pair(offset + length, entry_at));
      // Deleted packets count here too: they are left out of the overlap test only, not out of the
      // bounds or the ends.
      verdict.end = std::max(verdict.end, offset + length);
      verdict.named_end = std::max(verdict.named_end, offset + length);
      if (lays_out_graphics && packet_type == kGraphicsPacketType) {
        const int64_t graphics_end = GraphicsEnd(file, offset, prefix_size);
        if (graphics_end < 0) {
          return Broken(verdict, entry_at,
                        "entry at " + std::to_string(entry_at) + ": the graphics its packet counts run past the end");
        }
        // Raises end but not named_end, since no entry names these bytes; the two differ when
        // graphics reach past everything that is named.
        verdict.end = std::max(verdict.end, graphics_end);
      }
    }
    verdict.end = std::max(verdict.end, end);
    verdict.named_end = std::max(verdict.named_end, end);
    blocks.emplace(at, end);
    // The -1 tells a block from a packet in the overlap report below.
    regions.emplace(at, std::make_pair(end, int64_t{-1}));
    verdict.blocks += 1;
    // A link of 0 ends the chain, so it never reaches the header test above.
    if (next == 0) break;
    at = next;
  }
  // Packets that overlap a block or one another.
  int64_t reach = 0;
  // reach is the furthest end seen so far and reach_start the start of the region it belongs to,
  // for the message.
  int64_t reach_start = 0;
  // Regions come in order of start, so one pass is enough. With 16 to 66, 66 to 120 and 100 to
  // 130, the second only touches the first and passes, while the third starts before 120 and is
  // reported. Two packets with the same start are both kept by the multimap, so the second is
  // caught here.
  for (const auto& [start, region] : regions) {
    const auto& [end, entry_at] = region;
    if (start < reach) {
      const bool packet = entry_at >= 0;
      // A packet is reported at the index entry that names it, a block at its own start.
      return Broken(verdict, packet ? entry_at : start,
                    (packet ? "entry at " + std::to_string(entry_at) + ": packet at " : "block at ") +
                        std::to_string(start) + " overlaps what starts at " + std::to_string(reach_start));
    }
    if (end > reach) {
      reach = end;
      reach_start = start;
    }
  }
  return verdict;
}

}  // namespace

}  // namespace tova::wp5
