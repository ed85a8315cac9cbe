#include "scan/combine/part_choice.h"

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
// scan settles in the second.
constexpr int kJudgings = 3;

// A stretch of a disputed part judged on its own: in a part whose copies
// keep their offsets, each run where they differ (a sector may hold damage
// of two copies at two places, each to be taken from the other copy); in
// any other part, the whole of it.
struct Stretch {
  size_t part = 0;
  bool same_places = false;  // from and to hold in every holding
  int64_t from = 0;
  int64_t to = 0;
  std::vector<Version> versions;
  PartChoice choice;  // Taken.from and the conflicts count within the stretch
};

// The bytes of a holding in a stretch.
std::span<const uint8_t> StretchBytes(CopySet copies, const Part& part, const Stretch& s, size_t holding) {
  const std::span<const uint8_t> held = BytesHeld(copies, part.holdings[holding]);
  if (!s.same_places) return held;
  return held.subspan(static_cast<size_t>(s.from), static_cast<size_t>(s.to - s.from));
}

// The versions the holdings hold of a stretch: one is wiped where its
// stretch or its whole part is; how many byte values it holds is a matter
// of its whole part.
std::vector<Version> VersionsOf(CopySet copies, const Part& part, const Stretch& s, int reference) {
  std::vector<Version> versions;
  for (size_t k = 0; k < part.holdings.size(); ++k) {
    const std::span<const uint8_t> bytes = StretchBytes(copies, part, s, k);
    auto same = std::find_if(versions.begin(), versions.end(), [&bytes](const Version& v) {
      return v.bytes.size() == bytes.size() && std::memcmp(v.bytes.data(), bytes.data(), bytes.size()) == 0;
    });
    if (same == versions.end()) {
      Version v;
      v.bytes = bytes;
      const std::span<const uint8_t> whole = BytesHeld(copies, part.holdings[k]);
      for (size_t other = 0; other < part.holdings.size(); ++other) {
        v.zeroed = v.zeroed || WipedWhereOtherHoldsData(whole, BytesHeld(copies, part.holdings[other])) ||
                   WipedWhereOtherHoldsData(bytes, StretchBytes(copies, part, s, other));
      }
      bool seen[256] = {};
      for (uint8_t b : whole) v.distinct += !std::exchange(seen[b], true);
      versions.push_back(std::move(v));
      same = std::prev(versions.end());
    }
    same->members.push_back(k);
    same->reference = same->reference || part.holdings[k].copy == reference;
  }
  return versions;
}

std::vector<Stretch> StretchesOf(const Layout& layout, CopySet copies) {
  std::vector<Stretch> stretches;
  for (size_t k = 0; k < layout.parts.size(); ++k) {
    const Part& part = layout.parts[k];
    if (part.agreed) continue;
    if (!KeepsOffsets(part)) {
      stretches.push_back({k, false, 0, 0, {}, {}});
      continue;
    }
    for (const auto& [from, to] : DifferingRuns(copies, part)) stretches.push_back({k, true, from, to, {}, {}});
  }
  for (Stretch& s : stretches) {
    s.versions = VersionsOf(copies, layout.parts[s.part], s, layout.reference);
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
    for (size_t s = 0; s < stretches_.size(); ++s) in_part_[stretches_[s].part].push_back(s);
  }

  // Judges each version of stretch s as its bytes.
  void Weigh(size_t s) {
    std::vector<Version>& versions = stretches_[s].versions;
    if (layout_.parts[stretches_[s].part].place == PartPlace::kPrefix) {
      for (Version& v : versions) {
        Document(s, v.bytes, true);
        v.damage = PrefixSound(TriageBytes(document_, TriageOptions{}, buffers_)) ? 0 : 1;
        v.sound = !v.zeroed && v.damage == 0;
      }
      return;
    }
    // The text behind a sound prefix, so that a damaged prefix weighs no
    // choice of the text. Damage found between the stretch before and this
    // one may be what that one left (the same whatever bytes stand here):
    // only what a version adds to it there is its own; from this stretch to
    // the next, any damage is. So is an end of the sound text there (a 0x00
    // in a run of text, which the Ordinary Way passes and no word processor
    // writes), where the text before it reads sound.
    std::vector<int64_t> before(versions.size());
    std::vector<int64_t> total(versions.size());
    for (size_t v = 0; v < versions.size(); ++v) {
      Document(s, versions[v].bytes, false);
      const Findings found = ScanKeepingRepairs(document_, buffers_);
      before[v] = RepairsIn(found.repairs, previous_end_, at_);
      versions[v].damage = RepairsIn(found.repairs, at_, next_start_);
      total[v] = found.repair_count;
      const int64_t sound_end = wp5::kDefaultPrefixSize + static_cast<int64_t>(repair::MeasureSoundRun(
                                                              document_.data() + wp5::kDefaultPrefixSize,
                                                              document_.size() - wp5::kDefaultPrefixSize)
                                                              .length);
      versions[v].damage += sound_end >= previous_end_ && sound_end < next_start_;
    }
    const int64_t least_before = *std::min_element(before.begin(), before.end());
    const int64_t least_total = *std::min_element(total.begin(), total.end());
    for (size_t v = 0; v < versions.size(); ++v) {
      Version& version = versions[v];
      version.sound = !version.zeroed && version.damage == 0 && before[v] == least_before;
      // Of versions alike here, the one the scan finds less damage with
      // elsewhere too.
      version.damage += (before[v] - least_before) + (total[v] - least_total);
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
    for (size_t k = 0; k < layout_.parts.size(); ++k) {
      const Part& part = layout_.parts[k];
      if (!with_prefix && part.place == PartPlace::kPrefix) continue;
      if (part.agreed) {
        AppendTaken(document_, copies_, part, PartChoice{{{0, 0, part.holdings.front().size(), TakenBasis::kAgreed}}, {}});
        continue;
      }
      const std::span<const uint8_t> first = BytesHeld(copies_, part.holdings.front());
      int64_t at = 0;  // within the part's holdings, where they keep their offsets
      for (size_t s : in_part_[k]) {
        const Stretch& stretch = stretches_[s];
        if (stretch.same_places) Append(first.subspan(static_cast<size_t>(at), static_cast<size_t>(stretch.from - at)));
        const auto start = static_cast<int64_t>(document_.size());
        if (s == target) {
          at_ = start;
          Append(bytes);
        } else {
          for (const Taken& t : stretch.choice.taken) {
            Append(StretchBytes(copies_, part, stretch, t.holding)
                       .subspan(static_cast<size_t>(t.from), static_cast<size_t>(t.length)));
          }
        }
        if (s + 1 == target) previous_end_ = static_cast<int64_t>(document_.size());
        if (s == target + 1) next_start_ = start;
        at = stretch.to;
      }
      if (KeepsOffsets(part)) Append(first.subspan(static_cast<size_t>(at)));
    }
    if (next_start_ < 0) next_start_ = static_cast<int64_t>(document_.size());
  }

  void Append(std::span<const uint8_t> bytes) { document_.insert(document_.end(), bytes.begin(), bytes.end()); }

  const Layout& layout_;
  CopySet copies_;
  repair::StreamBuffers& buffers_;
  std::vector<Stretch>& stretches_;
  std::map<size_t, std::vector<size_t>> in_part_;  // the stretches of each disputed part, in order
  std::vector<uint8_t> document_;
  int64_t previous_end_ = 0;  // where the stretch before the one judged ends
  int64_t at_ = 0;            // where the one judged starts
  int64_t next_start_ = 0;    // where the one after it starts
};

// A part's choice made of its stretches' and the agreed bytes between them.
PartChoice PartOf(const Part& part, const std::vector<Stretch>& stretches, const std::vector<size_t>& in_part) {
  PartChoice choice;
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
  int64_t at = 0;  // in the holdings
  int64_t out = 0;  // in the part's bytes written
  for (size_t s : in_part) {
    const Stretch& stretch = stretches[s];
    if (stretch.same_places && stretch.from > at) {
      add({0, at, stretch.from - at, TakenBasis::kAgreed});
      out += stretch.from - at;
    }
    const int64_t offset = stretch.same_places ? stretch.from : 0;
    for (const Taken& t : stretch.choice.taken) add({t.holding, offset + t.from, t.length, t.basis});
    for (PartConflict c : stretch.choice.conflicts) {
      c.from += out;
      choice.conflicts.push_back(c);
    }
    out += stretch.choice.size();
    at = stretch.same_places ? stretch.to : part.holdings.front().size();
  }
  if (KeepsOffsets(part) && part.holdings.front().size() > at) {
    add({0, at, part.holdings.front().size() - at, TakenBasis::kAgreed});
  }
  return choice;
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
    case ConflictKind::kCopyAlone:
      break;
  }
  return "copy-alone";
}

int64_t PartChoice::size() const {
  int64_t n = 0;
  for (const Taken& t : taken) n += t.length;
  return n;
}

void AppendTaken(std::vector<uint8_t>& out, CopySet copies, const Part& part, const PartChoice& choice) {
  for (const Taken& t : choice.taken) {
    const std::span<const uint8_t> held = BytesHeld(copies, part.holdings[t.holding]);
    out.insert(out.end(), held.begin() + t.from, held.begin() + t.from + t.length);
  }
}

std::vector<PartChoice> ChooseParts(const Layout& layout, CopySet copies, repair::StreamBuffers& buffers) {
  std::vector<Stretch> stretches = StretchesOf(layout, copies);
  Judge judge(layout, copies, buffers, stretches);
  for (int judging = 0; judging < kJudgings; ++judging) {
    bool changed = false;
    for (size_t s = 0; s < stretches.size(); ++s) {
      judge.Weigh(s);
      PartChoice choice = Vote(stretches[s].versions);
      changed = changed || !(choice == stretches[s].choice);
      stretches[s].choice = std::move(choice);
    }
    if (!changed) break;
  }
  std::vector<PartChoice> choices(layout.parts.size());
  std::map<size_t, std::vector<size_t>> in_part;
  for (size_t s = 0; s < stretches.size(); ++s) in_part[stretches[s].part].push_back(s);
  for (size_t k = 0; k < layout.parts.size(); ++k) {
    const Part& part = layout.parts[k];
    if (part.agreed) {
      const int64_t size = part.holdings.front().size();
      choices[k].taken.push_back({0, 0, size, part.holdings.size() == 1 ? TakenBasis::kOnly : TakenBasis::kAgreed});
    } else {
      choices[k] = PartOf(part, stretches, in_part[k]);
    }
  }
  return choices;
}

}  // namespace tova::scan
