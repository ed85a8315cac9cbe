#pragma once

// What the combine counts as sound: a stretch of a document is sound where
// the scan finds no damage in it (and not plainly so where it is scattered
// as random bytes are), a prefix where its header is a sound WP5
// header whose pointer the scan trusts and its index chain is sound, and no
// stretch is sound that is all zeros where another copy holds data there (a
// wiped sector: the scan finds none in a code's contents, nor at the end of
// the text, nor anywhere in the prefix).

#include <cstdint>
#include <span>
#include <vector>

#include "repair/repair_report.h"
#include "scan/analysis/file_report.h"

namespace tova::scan {

// A stretch of zeros this long or longer is wiped where another copy holds
// data there (a byte that is 0 in one copy and not in another is no wiped
// sector).
inline constexpr int64_t kWipedRun = 16;

// The repairs the scan makes of the bytes from `from` up to `to` (a header
// amended is no damage of a stretch).
int64_t RepairsIn(const std::vector<repair::Repair>& repairs, int64_t from, int64_t to);

// Whether the scan finds the prefix sound.
bool PrefixSound(const Findings& findings);

// Whether bytes are kWipedRun zeros or more, all of them.
bool Wiped(std::span<const uint8_t> bytes);

// Whether bytes are kWipedRun zeros or more, all of them, where other
// holds a byte that is not (a code's contents hold runs of zeros of their
// own, never a sector of them).
bool WipedWhereOtherHoldsData(std::span<const uint8_t> bytes, std::span<const uint8_t> other);

// Whether bytes hold a run of zeros as long as a quarter of a sector: what
// is left in a stretch of a sector wiped (a code's contents hold short runs
// of zeros of their own).
inline constexpr int64_t kWipedSectorRun = 128;
bool HoldsWipedSector(std::span<const uint8_t> bytes);

// Whether bytes hold about as many byte values as random bytes do (three
// quarters of them or more, where a document's text and codes repeat their
// values): a sector overwritten inside a code's contents, where the scan
// sees no damage. Short stretches say little by their values: none of
// fewer than 64 bytes is.
bool Scattered(std::span<const uint8_t> bytes);

}  // namespace tova::scan
