#pragma once

// What the document combined takes for each region of the layout. An agreed
// region comes from the copies that hold it. A disputed region is judged a
// stretch at a time (where its copies keep their offsets, each run where
// they differ; else the whole of it): each version the copies hold of the
// stretch is set into the document combined so far and scanned, and the
// stretch comes from the copy whose bytes scan sound there where the
// others' do not. Where no copy's bytes are plainly the sound ones (none
// scans sound, several that differ do, the one that does is scattered as
// random bytes are, or another's bytes also scan sound at one of its runs)
// it takes what the most copies hold, byte by byte where the versions are
// as long (a short stretch that no copy holds sound is mixed byte by byte
// where that scans sound), and says so in a conflict. The document is
// judged again until no choice changes, so that damage a later stretch
// makes in the scan weighs no earlier choice.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "repair/stream_buffers.h"
#include "scan/combine/copy_layout.h"

namespace tova::scan {

// Why a stretch of the document written holds the bytes it holds.
enum class TakenBasis : uint8_t {
  kAgreed,    // every copy that holds it holds these bytes
  kOnly,      // one copy alone holds it: the others end before it
  kSound,     // the copies differ; these bytes scan sound, the others' do not
  kConflict,  // the copies differ, and no copy's bytes are plainly the sound ones
  kRepair,    // written by the repair of what was combined, from no copy
  kAlone,     // the document written is this copy repaired alone
};
// "agreed", "only", "sound", "conflict", "repair", "alone".
std::string_view TakenBasisName(TakenBasis basis);

enum class ConflictKind : uint8_t {
  kVersionsSound,  // the bytes of two copies or more scan sound, and differ
  kNoneSound,      // no copy's bytes scan sound
  // The one copy's bytes that scan sound hold far more byte values than
  // another's, as bytes overwritten do (inside a code's contents the scan
  // sees no damage).
  kScattered,
  kCopyAlone,  // one copy repaired alone was written, and the others differ here
  // One copy alone holds it, just past where another copy ends in a
  // stretch that none of them holds sound: the other may be whole, damaged
  // up to its end, and these the bytes inserted into the longer one there.
  kPastAnEnd,
};
// "versions-sound", "none-sound", "scattered", "copy-alone", "past-an-end".
std::string_view ConflictKindName(ConflictKind kind);

// A run of a region's bytes taken from one of its holdings.
struct Taken {
  size_t holding = 0;  // of the region's holdings
  int64_t from = 0;    // within that holding's bytes
  int64_t length = 0;
  TakenBasis basis = TakenBasis::kAgreed;
  bool operator==(const Taken&) const = default;
};

// A stretch of a region written where the copies differ and none is plainly
// sound.
struct RegionConflict {
  int64_t from = 0;  // within the region's bytes written
  int64_t length = 0;
  ConflictKind kind = ConflictKind::kNoneSound;
  // The bytes taken are held by more copies than any other bytes there.
  bool majority = false;
  // The copies' bytes are as long, so that the conflict lies at the same
  // place within each holding; else it is each holding whole.
  bool same_places = false;
  bool operator==(const RegionConflict&) const = default;
};

struct RegionChoice {
  std::vector<Taken> taken;
  std::vector<RegionConflict> conflicts;
  int64_t size() const;
  bool operator==(const RegionChoice&) const = default;
};

std::vector<RegionChoice> ChooseRegions(const Layout& layout, CopySet copies, repair::StreamBuffers& buffers);

// Appends the bytes a region's choice takes.
void AppendTaken(std::vector<uint8_t>& out, CopySet copies, const Region& region, const RegionChoice& choice);

}  // namespace tova::scan
