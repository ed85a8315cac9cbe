#include "scan/combine/region_choice.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "repair/sound_run.h"
#include "scan/analysis/triage.h"
#include "scan/combine/scanned_copy.h"
#include "scan/combine/soundness.h"
#include "scan/combine/version_vote.h"
#include "wp5/prefix.h"

namespace tova::scan {

namespace {

// The document is judged again with every stretch chosen at most so many
// times: a choice that changes only by what a later stretch makes of the
// scan settles in the second. A stretch is judged again only where a
// stretch beside it changed since.
constexpr int kJudgings = 3;

// How far past the stretch after the one judged the text is scanned: past
// the longest item that may start before it.
constexpr int64_t kScannedPast = 64 << 10;

// A stretch of a disputed region judged on its own: in a region whose copies
// keep their offsets, each run where they differ (a sector may hold damage
// of two copies at two places, each to be taken from the other copy); in
// any other region, the whole of it.
struct Stretch {
  size_t region = 0;
  bool same_places = false;  // from and to hold in every holding
  int64_t from = 0;
  int64_t to = 0;
  std::vector<Version> versions;
  RegionChoice choice;  // Taken.from and the conflicts count within the stretch
};

// The bytes of a holding in a stretch.
std::span<const uint8_t> StretchBytes(CopySet copies, const Region& region, const Stretch& s, size_t holding) {
  const std::span<const uint8_t> held = BytesHeld(copies, region.holdings[holding]);
  if (!s.same_places) return held;
  return held.subspan(static_cast<size_t>(s.from), static_cast<size_t>(s.to - s.from));
}

// The versions the holdings hold of a stretch: one is wiped where its
// stretch or its whole region is; how many byte values it holds is a matter
// of its whole region.
std::vector<Version> VersionsOf(CopySet copies, const Region& region, const Stretch& s, int reference) {
  std::vector<Version> versions;
  for (size_t k = 0; k < region.holdings.size(); ++k) {
    const std::span<const uint8_t> bytes = StretchBytes(copies, region, s, k);
    auto same = std::find_if(versions.begin(), versions.end(), [&bytes](const Version& v) {
      return v.bytes.size() == bytes.size() && std::memcmp(v.bytes.data(), bytes.data(), bytes.size()) == 0;
    });
    if (same == versions.end()) {
      Version v;
      v.bytes = bytes;
      const std::span<const uint8_t> whole = BytesHeld(copies, region.holdings[k]);
      for (size_t other = 0; other < region.holdings.size(); ++other) {
        v.zeroed = v.zeroed || WipedWhereOtherHoldsData(whole, BytesHeld(copies, region.holdings[other])) ||
                   WipedWhereOtherHoldsData(bytes, StretchBytes(copies, region, s, other));
      }
      bool seen[256] = {};
      for (uint8_t b : whole) v.distinct += !std::exchange(seen[b], true);
      v.scattered = Scattered(whole);
      versions.push_back(std::move(v));
      same = std::prev(versions.end());
    }
    same->members.push_back(k);
    same->reference = same->reference || region.holdings[k].copy == reference;
  }
  return versions;
}

// An agreed region's choice: all of it; but a stretch of text that one copy
// alone holds (the others end before it) and that is all zeros holds no
// text (a wiped sector, which the Ordinary Way passes inside a run of
// text): nothing of it is taken, and that is said.
RegionChoice AgreedChoice(CopySet copies, const Region& region) {
  const int64_t size = region.holdings.front().size();
  const bool alone = region.holdings.size() == 1;
  if (alone && region.place == RegionPlace::kText && Wiped(BytesHeld(copies, region.holdings.front()))) {
    return {{}, {{0, 0, ConflictKind::kNoneSound, false, false}}};
  }
  return {{{0, 0, size, alone ? TakenBasis::kOnly : TakenBasis::kAgreed}}, {}};
}

std::vector<Stretch> StretchesOf(const Layout& layout, CopySet copies) {
  std::vector<Stretch> stretches;
  for (size_t k = 0; k < layout.regions.size(); ++k) {
    const Region& region = layout.regions[k];
    if (region.agreed) continue;
    if (!KeepsOffsets(region)) {
      stretches.push_back({k, false, 0, 0, {}, {}});
      continue;
    }
    for (const auto& [from, to] : DifferingRuns(copies, region)) stretches.push_back({k, true, from, to, {}, {}});
  }
  for (Stretch& s : stretches) {
    s.versions = VersionsOf(copies, layout.regions[s.region], s, layout.reference);
    // Until it is judged: what the most copies hold.
    const Version& most = *std::min_element(s.versions.begin(), s.versions.end(), Better);
    if (most.size() > 0) s.choice.taken.push_back({most.members.front(), 0, most.size(), TakenBasis::kConflict});
  }
  return stretches;
}

// The document combined so far, with one stretch's bytes set in its place,
// and what the scan finds there.
class Judge {
 public:
  Judge(const Layout& layout, CopySet copies, repair::StreamBuffers& buffers, std::vector<Stretch>& stretches)
      : layout_(layout), copies_(copies), buffers_(buffers), stretches_(stretches) {
    for (size_t s = 0; s < stretches_.size(); ++s) in_region_[stretches_[s].region].push_back(s);
  }

  // What the scan makes of bytes set in stretch s's place.
  struct Verdict {
    bool sound = false;
    int64_t damage = 0;  // more than the least damaged of the candidates
  };

  // Judges each candidate (bytes, and whether they are wiped) as stretch
  // s's bytes, beside one another.
  std::vector<Verdict> Weigh(size_t s, const std::vector<std::span<const uint8_t>>& candidates,
                             const std::vector<bool>& wiped) {
    std::vector<Verdict> verdicts(candidates.size());
    if (layout_.regions[stretches_[s].region].place == RegionPlace::kPrefix) {
      for (size_t c = 0; c < candidates.size(); ++c) {
        Document(s, candidates[c], true);
        verdicts[c].damage = PrefixSound(TriageBytes(document_, TriageOptions{}, buffers_)) ? 0 : 1;
        verdicts[c].sound = !wiped[c] && verdicts[c].damage == 0;
      }
      return verdicts;
    }
    // The text behind a sound prefix, so that a damaged prefix weighs no
    // choice of the text. Damage found between the stretch before and this
    // one may be what that one left (the same whatever bytes stand here):
    // only what a candidate adds to it there is its own; from this stretch
    // to the next, any damage is. So is an end of the sound text there (a
    // 0x00 in a run of text, which the Ordinary Way passes and no word
    // processor writes), where the text before it reads sound.
    std::vector<int64_t> before(candidates.size());
    std::vector<int64_t> total(candidates.size());
    for (size_t c = 0; c < candidates.size(); ++c) {
      Document(s, candidates[c], false);
      const Findings found = ScanKeepingRepairs(document_, buffers_);
      before[c] = RepairsIn(found.repairs, previous_end_, at_);
      verdicts[c].damage = RepairsIn(found.repairs, at_, next_start_);
      total[c] = found.repair_count;
      if (verdicts[c].damage > 0) continue;  // damage enough: the sound text need not be measured
      const int64_t sound_end = wp5::kDefaultPrefixSize +
                                static_cast<int64_t>(repair::MeasureSoundRun(document_.data() + wp5::kDefaultPrefixSize,
                                                                             document_.size() - wp5::kDefaultPrefixSize)
                                                         .length);
      verdicts[c].damage += sound_end >= previous_end_ && sound_end < next_start_;
    }
    const int64_t least_before = *std::min_element(before.begin(), before.end());
    const int64_t least_total = *std::min_element(total.begin(), total.end());
    for (size_t c = 0; c < candidates.size(); ++c) {
      Verdict& v = verdicts[c];
      v.sound = !wiped[c] && v.damage == 0 && before[c] == least_before;
      // Of candidates alike here, the one the scan finds less damage with
      // elsewhere too.
      v.damage += (before[c] - least_before) + (total[c] - least_total);
    }
    return verdicts;
  }

  // Judges each version of stretch s.
  void WeighVersions(size_t s) {
    std::vector<Version>& versions = stretches_[s].versions;
    std::vector<std::span<const uint8_t>> bytes;
    std::vector<bool> wiped;
    for (const Version& v : versions) {
      bytes.push_back(v.bytes);
      wiped.push_back(v.zeroed);
    }
    const std::vector<Verdict> verdicts = Weigh(s, bytes, wiped);
    for (size_t v = 0; v < versions.size(); ++v) {
      versions[v].sound = verdicts[v].sound;
      versions[v].damage = verdicts[v].damage;
    }
  }

 private:
  // The document with bytes in stretch s's place, the whole of it
  // (with_prefix) or its text behind the default prefix; notes where the
  // stretch stands and where those before and after it end and start.
  void Document(size_t target, std::span<const uint8_t> bytes, bool with_prefix) {
    document_.clear();
    if (!with_prefix) document_.assign(wp5::DefaultPrefix().begin(), wp5::DefaultPrefix().end());
    previous_end_ = static_cast<int64_t>(document_.size());
    next_start_ = -1;
    for (size_t k = 0; k < layout_.regions.size(); ++k) {
      const Region& region = layout_.regions[k];
      if (!with_prefix && region.place == RegionPlace::kPrefix) continue;
      if (region.agreed) {
        AppendTaken(document_, copies_, region, AgreedChoice(copies_, region));
        continue;
      }
      const std::span<const uint8_t> first = BytesHeld(copies_, region.holdings.front());
      int64_t at = 0;  // within the region's holdings, where they keep their offsets
      for (size_t s : in_region_[k]) {
        const Stretch& stretch = stretches_[s];
        if (stretch.same_places) Append(first.subspan(static_cast<size_t>(at), static_cast<size_t>(stretch.from - at)));
        const auto start = static_cast<int64_t>(document_.size());
        if (s == target) {
          at_ = start;
          Append(bytes);
        } else {
          for (const Taken& t : stretch.choice.taken) {
            Append(StretchBytes(copies_, region, stretch, t.holding)
                       .subspan(static_cast<size_t>(t.from), static_cast<size_t>(t.length)));
          }
        }
        if (s + 1 == target) previous_end_ = static_cast<int64_t>(document_.size());
        if (s == target + 1) next_start_ = start;
        at = stretch.to;
      }
      if (KeepsOffsets(region)) Append(first.subspan(static_cast<size_t>(at)));
    }
    if (next_start_ < 0) next_start_ = static_cast<int64_t>(document_.size());
    // The scan walks forward: what lies well past the next stretch weighs
    // nothing judged here, and is not scanned.
    if (!with_prefix)
      document_.resize(std::min<size_t>(document_.size(), static_cast<size_t>(next_start_ + kScannedPast)));
  }

  void Append(std::span<const uint8_t> bytes) { document_.insert(document_.end(), bytes.begin(), bytes.end()); }

  const Layout& layout_;
  CopySet copies_;
  repair::StreamBuffers& buffers_;
  std::vector<Stretch>& stretches_;
  std::map<size_t, std::vector<size_t>> in_region_;  // the stretches of each disputed region, in order
  std::vector<uint8_t> document_;
  int64_t previous_end_ = 0;  // where the stretch before the one judged ends
  int64_t at_ = 0;            // where the one judged starts
  int64_t next_start_ = 0;    // where the one after it starts
};

// The runs of a stretch where its versions differ, each contiguous.
std::vector<std::pair<int64_t, int64_t>> RunsWithin(const std::vector<Version>& versions) {
  std::vector<std::pair<int64_t, int64_t>> runs;
  const int64_t size = versions.front().size();
  for (int64_t x = 0; x < size; ++x) {
    const uint8_t first = versions.front().bytes[static_cast<size_t>(x)];
    const bool differs = std::any_of(versions.begin(), versions.end(),
                                     [x, first](const Version& v) { return v.bytes[static_cast<size_t>(x)] != first; });
    if (!differs) continue;
    if (!runs.empty() && runs.back().second == x) {
      runs.back().second = x + 1;
    } else {
      runs.emplace_back(x, x + 1);
    }
  }
  return runs;
}

// A version taken as the one sound version of a stretch that holds
// several runs of difference may hold damage of its own at one of them,
// sound to the scan, where the others' damage lay at another: each run is
// judged again with every other version's bytes there (but a wiped one's),
// and where those scan sound too the run is a conflict.
RegionChoice Verified(Judge& judge, size_t s, const Stretch& stretch, RegionChoice choice) {
  if (!stretch.same_places || choice.taken.size() != 1 || choice.taken.front().basis != TakenBasis::kSound) {
    return choice;
  }
  const std::vector<std::pair<int64_t, int64_t>> runs = RunsWithin(stretch.versions);
  if (runs.size() < 2) return choice;
  const size_t holding = choice.taken.front().holding;
  const auto taken = std::find_if(stretch.versions.begin(), stretch.versions.end(), [holding](const Version& v) {
    return std::find(v.members.begin(), v.members.end(), holding) != v.members.end();
  });
  std::vector<std::vector<uint8_t>> mixed;
  std::vector<std::pair<int64_t, int64_t>> mixed_run;
  std::vector<const Version*> mixed_from;
  for (const auto& run : runs) {
    for (const Version& other : stretch.versions) {
      if (&other == &*taken || other.zeroed) continue;
      std::vector<uint8_t> bytes(taken->bytes.begin(), taken->bytes.end());
      std::copy(other.bytes.begin() + run.first, other.bytes.begin() + run.second, bytes.begin() + run.first);
      if (std::equal(bytes.begin(), bytes.end(), taken->bytes.begin())) continue;
      mixed.push_back(std::move(bytes));
      mixed_run.push_back(run);
      mixed_from.push_back(&other);
    }
  }
  if (mixed.empty()) return choice;
  std::vector<std::span<const uint8_t>> candidates = {taken->bytes};
  for (const std::vector<uint8_t>& m : mixed) candidates.emplace_back(m);
  const std::vector<Judge::Verdict> verdicts = judge.Weigh(s, candidates, std::vector<bool>(candidates.size(), false));
  std::vector<RegionConflict> conflicts;
  for (size_t m = 0; m < mixed.size(); ++m) {
    if (!verdicts[m + 1].sound) continue;
    const auto [from, to] = mixed_run[m];
    const bool majority = taken->members.size() > mixed_from[m]->members.size();
    if (!conflicts.empty() && conflicts.back().from == from) {
      conflicts.back().majority = conflicts.back().majority && majority;
      continue;
    }
    conflicts.push_back({from, to - from, ConflictKind::kVersionsSound, majority, true});
  }
  if (conflicts.empty()) return choice;
  RegionChoice verified;
  int64_t at = 0;
  for (const RegionConflict& c : conflicts) {
    if (c.from > at) verified.taken.push_back({holding, at, c.from - at, TakenBasis::kSound});
    verified.taken.push_back({holding, c.from, c.length, TakenBasis::kConflict});
    at = c.from + c.length;
  }
  if (taken->size() > at) verified.taken.push_back({holding, at, taken->size() - at, TakenBasis::kSound});
  verified.conflicts = std::move(conflicts);
  return verified;
}

// Where no version of a short stretch scans sound, each may be damaged at
// another byte (two copies with the two bytes of one length word changed):
// byte by byte where they differ, starting from the best, another
// version's byte is taken where the document with it scans less damaged,
// until it scans sound. The stretch stays a conflict, since no copy's
// bytes were sound there.
constexpr int64_t kLongestMixed = 16;

RegionChoice Mixed(Judge& judge, size_t s, const Stretch& stretch, RegionChoice choice) {
  const bool none_sound =
      std::none_of(stretch.versions.begin(), stretch.versions.end(), [](const Version& v) { return v.sound; });
  const int64_t size = stretch.versions.front().size();
  if (!none_sound || !stretch.same_places || size > kLongestMixed || stretch.versions.size() < 2) return choice;
  const auto best = std::min_element(stretch.versions.begin(), stretch.versions.end(), Better);
  std::vector<uint8_t> bytes(best->bytes.begin(), best->bytes.end());
  std::vector<size_t> from(bytes.size(), best->members.front());  // the holding each byte comes from
  bool sound = false;
  for (int64_t x = 0; x < size && !sound; ++x) {
    for (const Version& other : stretch.versions) {
      const uint8_t b = other.bytes[static_cast<size_t>(x)];
      if (other.zeroed || b == bytes[static_cast<size_t>(x)]) continue;
      std::vector<uint8_t> tried = bytes;
      tried[static_cast<size_t>(x)] = b;
      const std::vector<Judge::Verdict> v =
          judge.Weigh(s, {std::span<const uint8_t>(bytes), std::span<const uint8_t>(tried)}, {false, false});
      if (v[1].sound || v[1].damage < v[0].damage) {
        bytes = std::move(tried);
        from[static_cast<size_t>(x)] = other.members.front();
        sound = v[1].sound;
        break;
      }
    }
  }
  if (!sound) return choice;
  RegionChoice mixed;
  for (int64_t x = 0; x < size; ++x) {
    const size_t holding = from[static_cast<size_t>(x)];
    if (!mixed.taken.empty() && mixed.taken.back().holding == holding) {
      mixed.taken.back().length += 1;
    } else {
      mixed.taken.push_back({holding, x, 1, TakenBasis::kConflict});
    }
  }
  mixed.conflicts.push_back({0, size, ConflictKind::kNoneSound, false, true});
  return mixed;
}

// A region's choice made of its stretches' and the agreed bytes between them.
RegionChoice RegionOf(const Region& region, const std::vector<Stretch>& stretches,
                      const std::vector<size_t>& in_region) {
  RegionChoice choice;
  auto add = [&choice](const Taken& t) {
    if (t.length <= 0) return;
    if (!choice.taken.empty()) {
      Taken& last = choice.taken.back();
      if (last.holding == t.holding && last.basis == t.basis && last.from + last.length == t.from) {
        last.length += t.length;
        return;
      }
    }
    choice.taken.push_back(t);
  };
  int64_t at = 0;   // in the holdings
  int64_t out = 0;  // in the region's bytes written
  for (size_t s : in_region) {
    const Stretch& stretch = stretches[s];
    if (stretch.same_places && stretch.from > at) {
      add({0, at, stretch.from - at, TakenBasis::kAgreed});
      out += stretch.from - at;
    }
    const int64_t offset = stretch.same_places ? stretch.from : 0;
    for (const Taken& t : stretch.choice.taken) add({t.holding, offset + t.from, t.length, t.basis});
    for (RegionConflict c : stretch.choice.conflicts) {
      c.from += out;
      choice.conflicts.push_back(c);
    }
    out += stretch.choice.size();
    at = stretch.same_places ? stretch.to : region.holdings.front().size();
  }
  if (KeepsOffsets(region) && region.holdings.front().size() > at) {
    add({0, at, region.holdings.front().size() - at, TakenBasis::kAgreed});
  }
  return choice;
}

// What one copy alone holds past the end of another is taken from it; but
// where that other ends in a stretch none of the copies holds sound, the
// first of it is witnessed by no copy, and is a conflict: as much as the
// stretch's longest holding, or up to a sector (bytes inserted there may
// reach past where the other's damage ends), or all of it where it is less.
void MarkPastDamagedEnds(const Layout& layout, CopySet copies, std::vector<RegionChoice>& choices) {
  int64_t unwitnessed = 0;  // of the copy alone's bytes after such an end, those still to be marked
  int alone = -1;           // that copy
  for (size_t k = 1; k < layout.regions.size(); ++k) {
    const Region& region = layout.regions[k];
    const Region& before = layout.regions[k - 1];
    RegionChoice& choice = choices[k];
    const bool only = region.place == RegionPlace::kText && region.holdings.size() == 1 &&
                      choice.taken.size() == 1 && choice.taken.front().basis == TakenBasis::kOnly;
    if (!only) {
      unwitnessed = 0;
      continue;
    }
    const std::vector<RegionConflict>& disputed = choices[k - 1].conflicts;
    if (!before.agreed && !disputed.empty() && disputed.back().kind != ConflictKind::kVersionsSound &&
        disputed.back().from + disputed.back().length == choices[k - 1].size()) {
      int64_t longest = 0;
      bool ended = false;
      for (const Holding& h : before.holdings) {
        longest = std::max(longest, h.size());
        ended = ended || (h.copy != region.holdings.front().copy &&
                          h.end == static_cast<int64_t>(copies[static_cast<size_t>(h.copy)]->bytes.size()));
      }
      if (ended) {
        alone = region.holdings.front().copy;
        int64_t tail = 0;
        for (size_t t = k; t < layout.regions.size() && layout.regions[t].holdings.size() == 1 &&
                           layout.regions[t].holdings.front().copy == alone;
             ++t) {
          tail += layout.regions[t].holdings.front().size();
        }
        unwitnessed = std::max(longest, std::min(tail, kSectorSize));
      }
    }
    if (unwitnessed <= 0 || region.holdings.front().copy != alone) {
      unwitnessed = 0;
      continue;
    }
    const int64_t size = region.holdings.front().size();
    const int64_t marked = std::min(size, unwitnessed);
    unwitnessed -= marked;
    choice.taken = {{0, 0, marked, TakenBasis::kConflict}};
    if (size > marked) choice.taken.push_back({0, marked, size - marked, TakenBasis::kOnly});
    choice.conflicts.push_back({0, marked, ConflictKind::kPastAnEnd, false, true});
  }
}

}  // namespace

std::string_view TakenBasisName(TakenBasis basis) {
  switch (basis) {
    case TakenBasis::kAgreed:
      return "agreed";
    case TakenBasis::kOnly:
      return "only";
    case TakenBasis::kSound:
      return "sound";
    case TakenBasis::kConflict:
      return "conflict";
    case TakenBasis::kRepair:
      return "repair";
    case TakenBasis::kAlone:
      break;
  }
  return "alone";
}

std::string_view ConflictKindName(ConflictKind kind) {
  switch (kind) {
    case ConflictKind::kVersionsSound:
      return "versions-sound";
    case ConflictKind::kNoneSound:
      return "none-sound";
    case ConflictKind::kScattered:
      return "scattered";
    case ConflictKind::kCopyAlone:
      return "copy-alone";
    case ConflictKind::kPastAnEnd:
      break;
  }
  return "past-an-end";
}

int64_t RegionChoice::size() const {
  int64_t n = 0;
  for (const Taken& t : taken) n += t.length;
  return n;
}

void AppendTaken(std::vector<uint8_t>& out, CopySet copies, const Region& region, const RegionChoice& choice) {
  for (const Taken& t : choice.taken) {
    const std::span<const uint8_t> held = BytesHeld(copies, region.holdings[t.holding]);
    out.insert(out.end(), held.begin() + t.from, held.begin() + t.from + t.length);
  }
}

std::vector<RegionChoice> ChooseRegions(const Layout& layout, CopySet copies, repair::StreamBuffers& buffers) {
  std::vector<Stretch> stretches = StretchesOf(layout, copies);
  Judge judge(layout, copies, buffers, stretches);
  // When each stretch was last judged, and when its choice last changed,
  // by a clock of judgings.
  std::vector<int64_t> judged(stretches.size(), -1);
  std::vector<int64_t> changed_at(stretches.size(), 0);
  int64_t clock = 0;
  auto stale = [&](size_t s) {
    if (judged[s] < 0) return true;
    for (size_t t : {s - 1, s + 1}) {
      if (t < stretches.size() && changed_at[t] > judged[s]) return true;
    }
    return false;
  };
  for (int judging = 0; judging < kJudgings; ++judging) {
    bool changed = false;
    for (size_t s = 0; s < stretches.size(); ++s) {
      if (!stale(s)) continue;
      judge.WeighVersions(s);
      RegionChoice choice =
          Mixed(judge, s, stretches[s], Verified(judge, s, stretches[s], Vote(stretches[s].versions)));
      judged[s] = ++clock;
      if (!(choice == stretches[s].choice)) {
        changed = true;
        changed_at[s] = ++clock;
        stretches[s].choice = std::move(choice);
      }
    }
    if (!changed) break;
  }
  std::vector<RegionChoice> choices(layout.regions.size());
  std::map<size_t, std::vector<size_t>> in_region;
  for (size_t s = 0; s < stretches.size(); ++s) in_region[stretches[s].region].push_back(s);
  for (size_t k = 0; k < layout.regions.size(); ++k) {
    const Region& region = layout.regions[k];
    choices[k] = region.agreed ? AgreedChoice(copies, region) : RegionOf(region, stretches, in_region[k]);
  }
  MarkPastDamagedEnds(layout, copies, choices);
  return choices;
}

}  // namespace tova::scan
