/*
 * Sorts the versions of one stretch, finds those that scan sound, and answers with the pieces to
 * take and the conflicts to report. Vote orders its own copy of the versions by Better, and the
 * candidate lists keep that order, so the front of a list is its best and ties go to the earlier
 * entry. It then takes one version whole or has ByteByByte mix candidates of equal length. The
 * candidates are pointers into Vote's vector, which must not be resized or reordered once they are
 * gathered.
 */
#include "scan/combine/version_vote.h"

#include <algorithm>

namespace tova::scan {

namespace {

RegionChoice Whole(const Version& v, TakenBasis basis) {
  RegionChoice choice;
  // A version of no bytes leaves taken empty rather than adding a piece of length 0; the caller
  // may still push a conflict for it.
  if (v.size() > 0) choice.taken.push_back({v.members.front(), 0, v.size(), basis});
  return choice;
}

// Compares addresses, so taken must be an element of versions and not a copy of one. A tie is no
// majority: 3 copies against 2 and 2 gives true, 3 against 3 gives false.
bool HeldByMost(const Version& taken, const std::vector<Version>& versions) {
  return std::all_of(versions.begin(), versions.end(),
                     [&taken](const Version& v) { return &v == &taken || v.members.size() < taken.members.size(); });
}

// What one byte of the stretch takes among candidates as long as one
// another (best first).
struct ByteTaken {
  const Version* from = nullptr;
  bool differs = false;   // the candidates hold other bytes there
  bool majority = false;  // more copies hold it than any other byte there
  // from is compared too, so a run also ends where another version begins to supply the byte.
  bool operator==(const ByteTaken&) const = default;
};

// Weighs values, not versions. With candidates of 2, 2 and 1 copies holding A, B and B, A weighs 2
// and B weighs 3: B is taken from the second candidate, and 3 > 2 makes it a majority.
ByteTaken TakeByte(const std::vector<const Version*>& candidates, size_t x) {
  ByteTaken b;
  size_t best = 0;
  size_t second = 0;
  for (const Version* v : candidates) {
    const uint8_t value = v->bytes[x];
    b.differs = b.differs || value != candidates.front()->bytes[x];
    // The leading value is not weighed twice; otherwise it would land in second with its own
    // weight, and no majority could be found.
    if (b.from != nullptr && b.from->bytes[x] == value) continue;
    size_t weight = 0;
    for (const Version* w : candidates) weight += w->bytes[x] == value ? w->members.size() : 0;
    // Strictly greater, so of equal weights the earlier candidate keeps the byte, and second rises
    // to best, which clears majority.
    if (weight > best) {
      second = best;
      best = weight;
      b.from = v;
    } else {
      second = std::max(second, weight);
    }
  }
  b.majority = best > second;
  return b;
}

// Byte by byte among candidates as long as one another: at each byte what
// the most copies hold. Where no version scans sound, the whole stretch is
// a conflict; where several do, the bytes where they differ.
RegionChoice ByteByByte(const std::vector<const Version*>& candidates, ConflictKind kind, bool same_places) {
  RegionChoice choice;
  const int64_t size = candidates.front()->size();
  const bool whole_conflict = kind == ConflictKind::kNoneSound;
  bool all_majority = true;
  for (int64_t x = 0; x < size;) {
    const ByteTaken run = TakeByte(candidates, static_cast<size_t>(x));
    int64_t end = x + 1;
    while (end < size && TakeByte(candidates, static_cast<size_t>(end)) == run) ++end;
    const bool conflict = whole_conflict || run.differs;
    const Taken taken{run.from->members.front(), x, end - x, conflict ? TakenBasis::kConflict : TakenBasis::kSound};
    // Runs split on differs and majority as well, so neighbouring runs can share holding and
    // basis, as when a majority turns into a tie within one version. Their pieces are joined here,
    // while their conflicts stay apart.
    if (!choice.taken.empty() && choice.taken.back().holding == taken.holding &&
        choice.taken.back().basis == taken.basis) {
      choice.taken.back().length += taken.length;
    } else {
      choice.taken.push_back(taken);
    }
    all_majority = all_majority && (!run.differs || run.majority);
    if (!whole_conflict && run.differs) choice.conflicts.push_back({x, end - x, kind, run.majority, same_places});
    x = end;
  }
  if (whole_conflict) choice.conflicts.push_back({0, size, kind, all_majority, same_places});
  return choice;
}

}  // namespace

// The first key that differs decides, so a wiped version held by 3 copies still comes before an
// intact one held by 2. Equal versions give false both ways, as std::sort requires.
bool Better(const Version& a, const Version& b) {
  if (a.members.size() != b.members.size()) return a.members.size() > b.members.size();
  if (a.zeroed != b.zeroed) return !a.zeroed;
  if (a.damage != b.damage) return a.damage < b.damage;
  if (a.size() != b.size()) return a.size() < b.size();
  if (a.distinct != b.distinct) return a.distinct < b.distinct;
  return a.reference && !b.reference;
}

// Needs at least one version, and each version at least one member, since front() is read of both.
RegionChoice Vote(std::vector<Version> versions) {
  std::sort(versions.begin(), versions.end(), Better);
  std::vector<const Version*> sound;
  for (const Version& v : versions) {
    if (v.sound) sound.push_back(&v);
  }
  if (sound.size() == 1) {
    const Version& only = *sound.front();
    // A sole sound version that is scattered is still taken, but as a conflict over its whole
    // length.
    if (!only.scattered) return Whole(only, TakenBasis::kSound);
    RegionChoice choice = Whole(only, TakenBasis::kConflict);
    const bool same_places =
        std::all_of(versions.begin(), versions.end(), [&only](const Version& v) { return v.size() == only.size(); });
    choice.conflicts.push_back({0, only.size(), ConflictKind::kScattered, HeldByMost(only, versions), same_places});
    return choice;
  }
  const ConflictKind kind = sound.empty() ? ConflictKind::kNoneSound : ConflictKind::kVersionsSound;
  // With none sound, the wiped versions stand back whatever their number of copies; they return as
  // candidates when there is nothing else.
  std::vector<const Version*> candidates = sound;
  if (candidates.empty()) {
    for (const Version& v : versions) {
      if (!v.zeroed) candidates.push_back(&v);
    }
  }
  if (candidates.empty()) {
    for (const Version& v : versions) candidates.push_back(&v);
  }
  const int64_t size = candidates.front()->size();
  // Asked of all versions, while the next test asks it of the candidates alone. Two sound versions
  // of 512 bytes beside an unsound one of 510 are still voted byte by byte, with same_places
  // false.
  const bool same_places =
      std::all_of(versions.begin(), versions.end(), [size](const Version& v) { return v.size() == size; });
  const bool candidates_as_long =
      std::all_of(candidates.begin(), candidates.end(), [size](const Version* v) { return v->size() == size; });
  // Offsets can be compared one to one just when the lengths agree. A single candidate, an empty
  // best one or unequal lengths fall through to the best version taken whole.
  if (candidates.size() > 1 && size > 0 && candidates_as_long) return ByteByByte(candidates, kind, same_places);
  const Version& best = *candidates.front();
  RegionChoice choice = Whole(best, TakenBasis::kConflict);
  choice.conflicts.push_back({0, best.size(), kind, HeldByMost(best, versions), same_places});
  return choice;
}

}  // namespace tova::scan
