/*
 * Boils each scanned file down to a few counts and turns their sums into the summary line and the
 * exit status. A Tally is built from a live FileReport or from a saved PageRecord, and both
 * constructors fill the same fields, so Totals::Add need not know the source. ExitStatus and Line
 * only read the sums, so they speak for the files added so far. Totals takes no lock: callers on
 * several threads must hold their own, as RunScan does.
 */
#include "scan/run/run_totals.h"

#include "scan/analysis/identification.h"
#include "scan/run/scan_program.h"
#include "util/text.h"

namespace tova::scan {

Tally::Tally(const FileReport& r)
    : unreadable(r.unreadable()), recommendation(r.decision.recommendation), outcome(r.copy.outcome),
      bytes_dropped(r.findings.bytes_dropped), copy_damaged(r.copy_scan && !r.copy_scan->sound) {
  // way stays empty unless the decision repairs; Totals::Add dereferences it for kRepair, so the
  // two must agree.
  if (r.decision.repairs()) way = r.decision.plan->way;
  for (const Export& e : r.exports) {
    // Only exports really written count, and a kind other than text counts as ODT. A skipped
    // export adds to no counter.
    if (e.written.outcome == RepairOutcome::kRepaired) (e.kind == ExportKind::kText ? texts : odts) += 1;
    exports_failed += e.written.outcome == RepairOutcome::kFailed;
  }
}

Tally::Tally(const PageRecord& r)
    : unreadable(r.status == RecordStatus::kUnreadable), bytes_dropped(r.bytes_dropped),
      copy_damaged(r.copy_status == ArchiveStatusName(ArchiveStatus::kDamaged)) {
  // The recommendation is not in the initializer list, so a value that matched no case would leave
  // the member's default, kCannot.
  switch (r.recommendation) {
    case RecordedAdvice::kNone:
      recommendation = Recommendation::kNone;
      break;
    case RecordedAdvice::kOrdinary:
    case RecordedAdvice::kDrastic:
      recommendation = Recommendation::kRepair;
      way = r.recommendation == RecordedAdvice::kDrastic ? RepairWay::kDrastic : RepairWay::kOrdinary;
      break;
    case RecordedAdvice::kKeep:
      recommendation = Recommendation::kKeep;
      break;
    case RecordedAdvice::kCannot:
      recommendation = Recommendation::kCannot;
      break;
  }
  switch (r.outcome) {
    case RecordedOutcome::kNone:
      outcome = RepairOutcome::kNotAsked;
      break;
    case RecordedOutcome::kRepaired:
      outcome = RepairOutcome::kRepaired;
      break;
    case RecordedOutcome::kSkipped:
      outcome = RepairOutcome::kSkipped;
      break;
    case RecordedOutcome::kFailed:
      outcome = RepairOutcome::kFailed;
      break;
  }
  for (const RecordedExport& e : r.exports) {
    // A record holds outcomes and kinds as text, so they are compared with the names the enums'
    // own functions give; a changed name would no longer match records saved before.
    if (e.outcome == RepairOutcomeName(RepairOutcome::kRepaired)) {
      (e.kind == ExportKindName(ExportKind::kText) ? texts : odts) += 1;
    }
    exports_failed += e.outcome == RepairOutcomeName(RepairOutcome::kFailed);
  }
}

// The three flags are filled by position and are all bool, so their order must follow the members
// of SummaryParts: a swap would still compile.
SummaryParts PartsOf(const ScanOptions& o) { return {!o.repair_into.empty(), !o.text_into.empty(), !o.odt_into.empty()}; }

void Totals::Add(const Tally& r) {
  files += 1;
  copies_damaged += r.copy_damaged;
  // An unreadable file is counted as that alone, whatever its recommendation says, so it can't
  // show up in two classes of the line.
  if (r.unreadable) {
    unreadable += 1;
  } else {
    switch (r.recommendation) {
      case Recommendation::kNone:
        sound += 1;
        break;
      case Recommendation::kRepair:
        (*r.way == RepairWay::kDrastic ? drastic : ordinary) += 1;
        break;
      case Recommendation::kKeep:
        keep += 1;
        break;
      case Recommendation::kCannot:
        cannot += 1;
        break;
    }
  }
  repaired += r.outcome == RepairOutcome::kRepaired;
  skipped += r.outcome == RepairOutcome::kSkipped;
  failed += r.outcome == RepairOutcome::kFailed;
  texts += static_cast<size_t>(r.texts);
  odts += static_cast<size_t>(r.odts);
  exports_failed += static_cast<size_t>(r.exports_failed);
  bytes_dropped += r.bytes_dropped;
}

int Totals::ExitStatus() const {
  // Trouble outranks damage: with 6 files, 5 sound and 1 unreadable, the status is kExitTrouble.
  // Skipped copies and copies that scan damaged don't count here.
  if (unreadable > 0 || failed > 0 || exports_failed > 0) return kExitTrouble;
  // With no files at all, 0 equals 0 and the run counts as all sound.
  return sound == files ? kExitAllSound : kExitSomeNotSound;
}

std::string Totals::Line(const SummaryParts& parts) const {
  auto n = [](size_t count) { return GroupedNumberText(static_cast<int64_t>(count)); };
  const bool repair_into = parts.copies;
  std::string line = n(files) + (files == 1 ? " file: " : " files: ") + n(sound) + " with no damage found, " +
                     n(ordinary + drastic) + " to repair (" + n(ordinary) + " the Ordinary Way, " + n(drastic) +
                     " Drastic Surgery), " + n(keep) + " better kept as they are, " + n(cannot) +
                     " beyond help, " + n(unreadable) + " unreadable; " + GroupedNumberText(bytes_dropped) +
                     (bytes_dropped == 1 ? " byte " : " bytes ") + (repair_into ? "dropped" : "to drop");
  if (repair_into) {
    line += "; " + n(repaired) + " repaired, " + n(skipped) + " skipped, " + n(failed) + " failed";
    if (copies_damaged > 0) line += " (" + n(copies_damaged) + " of the copies scan damaged)";
  }
  if (parts.texts) line += "; " + n(texts) + (texts == 1 ? " text" : " texts") + " written";
  if (parts.odts) line += "; " + n(odts) + " ODT written";
  // Stands outside the two parts above, so failed exports are told even where neither was asked
  // for.
  if (exports_failed > 0) line += " (" + n(exports_failed) + " failed)";
  return line;
}

}  // namespace tova::scan
