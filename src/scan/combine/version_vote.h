#pragma once

// Which of the versions the copies hold of one disputed stretch is taken,
// once each has been set into the document and scanned: the one version
// that scans sound; where none does, or several that differ do, what the
// most copies hold (byte by byte where the versions are as long), and a
// conflict said. A pure function of the versions, so that it is tested on
// made-up ones.

#include <cstdint>
#include <span>
#include <vector>

#include "scan/combine/region_choice.h"
#include "scan/combine/soundness.h"

namespace tova::scan {

// The holdings of a stretch that hold the same bytes there, and what the
// scan made of them.
struct Version {
  std::vector<size_t> members;  // of the region's holdings
  std::span<const uint8_t> bytes;
  bool reference = false;  // the copy the layout's text is laid out by holds them
  bool zeroed = false;     // the region is wiped in it where another copy holds data
  int distinct = 0;        // the byte values its region holds
  bool scattered = false;  // its region holds about as many as random bytes do
  bool sound = false;
  int64_t damage = 0;  // what the scan finds more of with it than with the least damaged
  int64_t size() const { return static_cast<int64_t>(bytes.size()); }
};

// Better first: held by more copies, not wiped, found less damaged, holding
// fewer bytes (bytes one copy holds where another holds none between two
// stretches they hold alike were inserted: damage inserts bytes and drops
// none; a copy cut short is another matter, and what lies past its end
// comes from the copies that hold it), holding fewer byte values (damage
// scatters them, where a document's bytes repeat themselves: so a sector
// overwritten inside a code's contents, which the scan does not judge, is
// told from the code), the reference's.
bool Better(const Version& a, const Version& b);

// The choice among versions judged: each Taken names a member holding, and
// its from counts within the stretch; so do the conflicts'.
RegionChoice Vote(std::vector<Version> versions);

}  // namespace tova::scan
