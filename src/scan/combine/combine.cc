/*
 * Scans every copy, turns away a set that cannot be combined, assembles one document from the
 * others and chooses between it and the copies repaired alone. Control runs one way: checks of
 * each copy, kinship of each pair, layout, region choice and assembly, then settling and the final
 * choice. A refusal returns early, with the later fields of the result left at their defaults.
 * Copies are indexed from 0 in the vectors, but written_from is shifted by one so that 0 can stand
 * for the combined document.
 */
#include "scan/combine/combine.h"

#include <algorithm>
#include <numeric>

#include "scan/analysis/triage.h"
#include "scan/combine/copy_layout.h"
#include "scan/combine/region_choice.h"
#include "scan/combine/written_choice.h"
#include "util/text.h"

namespace tova::scan {

namespace {

std::string CopyNumber(size_t k) { return "copy " + std::to_string(k + 1); }

// The copies that are no copy of the others: of those in the most pairs
// that are not copies, all where that is every copy.
void WeighKinships(const std::vector<ScannedCopy>& copies, CombineResult& r) {
  const size_t n = copies.size();
  std::vector<int> unlike(n, 0);
  std::vector<std::vector<Kinship>> kin(n, std::vector<Kinship>(n));
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      kin[i][j] = kin[j][i] = WeighKinship(copies[i], copies[j]);
      if (!kin[i][j].copies()) {
        unlike[i] += 1;
        unlike[j] += 1;
      }
    }
  }
  // Needs at least one copy, since the end of an empty range cannot be dereferenced; Combine has
  // returned already for fewer than two. With two copies alike and a third unlike both, the counts
  // are 1, 1 and 2 and only the third is refused; two copies unlike each other count 1 and 1, and
  // both are.
  const int most = *std::max_element(unlike.begin(), unlike.end());
  if (most == 0) return;
  r.refusal = CombineRefusal::kNotCopies;
  for (size_t k = 0; k < n; ++k) {
    if (unlike[k] == most) r.refused.push_back(static_cast<int>(k));
  }
  // The greatest count is above zero here, so refused is not empty and its first copy has an
  // unlike partner for the loop to find.
  const size_t odd = static_cast<size_t>(r.refused.front());
  for (size_t k = 0; k < n; ++k) {
    if (k != odd && !kin[odd][k].copies()) {
      r.kinship = kin[odd][k];
      r.kinship_with = static_cast<int>(k);
      break;
    }
  }
}

// Why the one written won, the others named beside it.
std::string Reason(const CombineResult& r, bool reader) {
  // Contender 0 is the combined document and k is copies[k - 1], so contender 2 reads "copy 2
  // alone".
  auto name = [](size_t k) { return k == 0 ? std::string("the combined document") : CopyNumber(k - 1) + " alone"; };
  auto text = [&r](size_t k) -> std::string {
    if (k == 0) return ContenderText(r.combined_settled);
    const CopyWeighed& c = r.copies[k - 1];
    if (c.weighed) return ContenderText(c.alone);
    return "not weighed: at most " + GroupedNumberText(c.most_strict_words) + " words to a strict reader";
  };
  const size_t won = static_cast<size_t>(r.written_from);
  std::string reason = name(won) + " (" + text(won) + ")";
  if (r.combined_settled.sound_and_read(reader))
    return reason + "; it scans sound: no copy repaired alone is weighed against it";
  reason += " reads best";
  for (size_t k = 0; k <= r.copies.size(); ++k) {
    if (k != won) reason += "; " + name(k) + ": " + text(k);
  }
  return reason;
}

}  // namespace

bool CombineResult::damage_remains() const {
  if (!scan.sound || bytes != combined.bytes) return true;
  return std::any_of(map.conflicts.begin(), map.conflicts.end(),
                     [](const Conflict& c) { return c.kind != ConflictKind::kVersionsSound || !c.majority; });
}

CombineResult Combine(std::vector<std::vector<uint8_t>> inputs, Reader* reader, repair::StreamBuffers& buffers) {
  CombineResult r;
  if (inputs.size() < 2) {
    r.refusal = CombineRefusal::kTooFew;
    return r;
  }
  std::vector<ScannedCopy> copies;
  // The bytes are moved out of inputs, so from here on they are read from copies.
  for (std::vector<uint8_t>& bytes : inputs) copies.push_back(ScanAsCopy(std::move(bytes), buffers));
  for (size_t k = 0; k < copies.size(); ++k) {
    const Findings& f = copies[k].findings;
    if (f.header == HeaderVerdict::kLocked) r.refusal = CombineRefusal::kLocked;
    // Tested after the lock, so where both hold this refusal stands. The loop stops at the first
    // copy that fails, and only that one is named.
    if (f.unreadable() || (f.header_kind == HeaderKind::kNone && f.starts.empty())) {
      r.refusal = CombineRefusal::kNotWp5;
    }
    if (r.refused_any()) {
      r.refused = {static_cast<int>(k)};
      return r;
    }
  }
  WeighKinships(copies, r);
  if (r.refused_any()) return r;

  std::vector<const ScannedCopy*> set;
  // These point into copies, which must not grow or be reordered while set is in use.
  for (const ScannedCopy& c : copies) set.push_back(&c);
  const Layout layout = LayOut(set);
  const std::vector<RegionChoice> choices = ChooseRegions(layout, set, buffers);
  r.combined = AssembleDocument(layout, choices, set);
  const Findings combined_findings = TriageBytes(r.combined.bytes, TriageOptions{}, buffers);
  r.combined_settled = Settle(r.combined.bytes, combined_findings, reader, buffers);
  r.copies.resize(copies.size());
  for (size_t k = 0; k < copies.size(); ++k) r.copies[k].findings = copies[k].findings;
  std::vector<const Settled*> rivals(copies.size(), nullptr);
  if (!r.combined_settled.sound_and_read(reader != nullptr)) {
    // Each copy repaired alone, the likeliest first; one whose most strict
    // words fall short of a reading already had cannot be chosen, and is
    // not read.
    std::vector<size_t> order(copies.size());
    std::iota(order.begin(), order.end(), size_t{0});
    for (size_t k = 0; k < copies.size(); ++k) {
      r.copies[k].most_strict_words = MostStrictWords(copies[k].bytes, copies[k].findings, buffers);
    }
    // Stable, so copies with equal bounds keep the order they were given in.
    std::stable_sort(order.begin(), order.end(), [&r](size_t a, size_t b) {
      return r.copies[a].most_strict_words > r.copies[b].most_strict_words;
    });
    // -1 means no reading yet, and then no copy is passed over.
    int64_t best_read = r.combined_settled.reading.read() ? r.combined_settled.scan.strict_words : -1;
    for (size_t k : order) {
      CopyWeighed& c = r.copies[k];
      // With 900 words already read, a copy bounded at 850 is skipped, while one bounded at 900
      // could still tie and is weighed. Without a reader every copy is weighed.
      if (reader != nullptr && best_read >= 0 && c.most_strict_words < best_read) continue;
      c.alone = Settle(copies[k].bytes, copies[k].findings, reader, buffers);
      c.weighed = true;
      // Points into r.copies, which got its full size above; resizing it before the choice is made
      // would leave this dangling.
      rivals[k] = &c.alone;
      if (c.alone.reading.read()) best_read = std::max(best_read, c.alone.scan.strict_words);
    }
  }
  r.written_from = static_cast<int>(ChooseWritten(r.combined_settled, combined_findings, rivals));
  const Settled& won =
      r.written_from == 0 ? r.combined_settled : r.copies[static_cast<size_t>(r.written_from - 1)].alone;
  r.bytes = won.bytes;
  r.scan = won.scan;
  r.reading = won.reading;
  if (r.written_from == 0) {
    // The bytes written may differ from those assembled, so the pieces and conflicts are carried
    // over to the offsets of what is written.
    r.map = MapWritten(r.bytes, r.combined.bytes, r.combined.pieces, r.combined.conflicts);
  } else {
    const int copy = r.written_from - 1;
    const ScannedCopy& alone = copies[static_cast<size_t>(copy)];
    // One piece covers the whole copy, at offset 0 on both sides, as nothing was taken from the
    // others.
    const std::vector<Piece> whole = {{0, static_cast<int64_t>(alone.bytes.size()), copy, 0, TakenBasis::kAlone}};
    r.map = MapWritten(r.bytes, alone.bytes, whole, ConflictsOfCopyAlone(layout, choices, set, copy));
  }
  r.reason = Reason(r, reader != nullptr);
  return r;
}

}  // namespace tova::scan
