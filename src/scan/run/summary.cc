/*
 * Reduces each file's result to a Tally, adds the Tallies up in Totals, and turns Totals into the
 * summary line, the next-step lines and the exit status. Two TallyOf overloads fill the same
 * fields, one from a fresh report and one from a saved record, so Totals::Add need not know the
 * source. What was found and what was written are counted side by side, and one file can add to
 * both. The counters are plain numbers without a lock, so threads that share one Totals must take
 * turns; no method here sets resumed.
 */
#include "scan/run/summary.h"

#include "scan/report/manifest.h"
#include "util/folder.h"
#include "util/shell_words.h"
#include "util/text.h"

namespace tova::scan {

namespace {

std::string N(size_t count) { return GroupedNumberText(static_cast<int64_t>(count)); }

// The two endings bring their own spaces and punctuation. Zero takes the plural: 0 gives "0 files:
// ", 1 gives "1 file: ".
std::string Counted(size_t count, const char* one, const char* many) { return N(count) + (count == 1 ? one : many); }

std::string Bytes(int64_t n) { return GroupedNumberText(n) + (n == 1 ? " byte" : " bytes"); }

}  // namespace

Tally TallyOf(const FileReport& r) {
  Tally t;
  const Findings& f = r.findings;
  // An unreadable file is settled before its findings count for anything. A locked file passes as
  // WP5 even with header kind kNone, so it goes on to its recommendation.
  if (r.unreadable()) {
    t.found = Tally::Found::kUnreadable;
  } else if (f.header_kind == HeaderKind::kNone && f.header != HeaderVerdict::kLocked) {
    t.found = Tally::Found::kNotWp5;
  } else {
    switch (r.decision.recommendation) {
      case Recommendation::kNone:
        t.found = Tally::Found::kNoDamage;
        break;
      case Recommendation::kRepair:
        t.found = Tally::Found::kRepair;
        // A kRepair decision must carry a plan; Totals::Add in turn relies on way being set with
        // kRepair.
        t.way = r.decision.plan->way;
        break;
      case Recommendation::kKeep:
        t.found = Tally::Found::kKeep;
        break;
      case Recommendation::kCannot:
        t.found = Tally::Found::kCannot;
        break;
    }
  }
  t.outcome = r.copy.outcome;
  t.skip = r.copy.skip;
  // Needs the way set above. A repair that does not keep the prefix leaves 0 here and so adds
  // nothing to either byte total.
  if (t.way && KeepsThePrefix(*t.way)) t.bytes_dropped = f.bytes_dropped;
  t.copy_damaged = r.copy_scan && !r.copy_scan->sound;
  for (const Export& e : r.exports) {
    // A written export counts by its kind; a skipped one counts nowhere, a failed one only in
    // exports_failed.
    if (e.written.outcome == RepairOutcome::kRepaired) (e.kind == ExportKind::kText ? t.texts : t.odts) += 1;
    t.exports_failed += e.written.outcome == RepairOutcome::kFailed;
  }
  return t;
}

Tally TallyOf(const PageRecord& r) {
  Tally t;
  switch (r.status) {
    case RecordStatus::kUnreadable:
      t.found = Tally::Found::kUnreadable;
      break;
    case RecordStatus::kNotWp5:
      t.found = Tally::Found::kNotWp5;
      break;
    default:
      switch (r.recommendation) {
        case RecordedAdvice::kNone:
          t.found = Tally::Found::kNoDamage;
          break;
        case RecordedAdvice::kOrdinary:
        case RecordedAdvice::kDrastic:
          t.found = Tally::Found::kRepair;
          // Two ways are enough for a record, since the totals ask of a way only whether it keeps
          // the prefix.
          t.way = r.recommendation == RecordedAdvice::kDrastic ? RepairWay::kDrastic : RepairWay::kOrdinary;
          break;
        case RecordedAdvice::kKeep:
          t.found = Tally::Found::kKeep;
          break;
        case RecordedAdvice::kCannot:
          t.found = Tally::Found::kCannot;
          break;
      }
  }
  switch (r.outcome) {
    case RecordedOutcome::kNone:
      t.outcome = RepairOutcome::kNotAsked;
      break;
    case RecordedOutcome::kRepaired:
      t.outcome = RepairOutcome::kRepaired;
      break;
    case RecordedOutcome::kSkipped:
      t.outcome = RepairOutcome::kSkipped;
      break;
    case RecordedOutcome::kFailed:
      t.outcome = RepairOutcome::kFailed;
      break;
  }
  // The record holds the reason as a name, so it is found by comparing names; one that matches
  // none of these leaves skip at kNone.
  for (SkipReason reason : {SkipReason::kUnchanged, SkipReason::kExists, SkipReason::kKept, SkipReason::kCannot,
                            SkipReason::kNotWp5, SkipReason::kTaken, SkipReason::kUnread}) {
    if (SkipReasonName(reason) == r.repair_skip) t.skip = reason;
  }
  if (t.way && KeepsThePrefix(*t.way)) t.bytes_dropped = r.bytes_dropped;
  t.copy_damaged = r.copy_status == "damaged";
  for (const RecordedExport& e : r.exports) {
    // Outcome and kind are compared as names too; a written export of a kind other than text
    // counts as ODT.
    if (e.outcome == RepairOutcomeName(RepairOutcome::kRepaired)) {
      (e.kind == ExportKindName(ExportKind::kText) ? t.texts : t.odts) += 1;
    }
    t.exports_failed += e.outcome == RepairOutcomeName(RepairOutcome::kFailed);
  }
  return t;
}

SummaryParts PartsOf(const ScanOptions& o) {
  // Filled by position, so the order must stay that of SummaryParts: copies, texts, odts, groups.
  return {!o.repair_into.empty(), !o.text_into.empty(), !o.odt_into.empty(), o.copies};
}

void Totals::Add(const Tally& t) {
  files += 1;
  // Each value of Found adds to one counter, kRepair to ordinary or drastic, so those seven
  // counters add up to files.
  switch (t.found) {
    case Tally::Found::kNoDamage:
      no_damage += 1;
      break;
    case Tally::Found::kRepair:
      (KeepsThePrefix(*t.way) ? ordinary : drastic) += 1;
      // Added whether or not a copy was written, unlike dropped below. If two files would lose 10
      // and 5 bytes and only the first is written, would_drop is 15 and dropped 10.
      would_drop += t.bytes_dropped;
      break;
    case Tally::Found::kKeep:
      keep += 1;
      break;
    case Tally::Found::kCannot:
      cannot += 1;
      break;
    case Tally::Found::kNotWp5:
      not_wp5 += 1;
      break;
    case Tally::Found::kUnreadable:
      unreadable += 1;
      break;
  }
  if (t.outcome == RepairOutcome::kRepaired) {
    written += 1;
    dropped += t.bytes_dropped;
  }
  // Each comparison adds 0 or 1. Skips for other reasons, such as kKept, show up only in the found
  // counters above.
  unchanged += t.outcome == RepairOutcome::kSkipped && t.skip == SkipReason::kUnchanged;
  exist += t.outcome == RepairOutcome::kSkipped && t.skip == SkipReason::kExists;
  taken += t.outcome == RepairOutcome::kSkipped && t.skip == SkipReason::kTaken;
  failed += t.outcome == RepairOutcome::kFailed;
  copies_damaged += t.copy_damaged;
  texts += static_cast<size_t>(t.texts);
  odts += static_cast<size_t>(t.odts);
  exports_failed += static_cast<size_t>(t.exports_failed);
}

void Totals::AddGroup(size_t files, GroupCombineOutcome outcome) {
  groups += 1;
  // The parameter hides the member of the same name: the group's size goes into grouped, and
  // Totals::files stays as it was, since Add has counted these files already or will.
  grouped += files;
  combined += outcome == GroupCombineOutcome::kWritten;
  combined_failed += outcome == GroupCombineOutcome::kFailed;
}

void Totals::AddGroups(const std::vector<CopyGroupReport>& found) {
  for (const CopyGroupReport& g : found) AddGroup(g.members.size(), g.outcome);
}

void Totals::AddGroup(const RecordedGroup& g) {
  // Stays kNotAsked when the saved name matches none below; the group and its files are then still
  // counted, but nothing as combined or failed.
  GroupCombineOutcome outcome = GroupCombineOutcome::kNotAsked;
  for (GroupCombineOutcome named : {GroupCombineOutcome::kWritten, GroupCombineOutcome::kSkipped,
                                    GroupCombineOutcome::kRefused, GroupCombineOutcome::kIdentical,
                                    GroupCombineOutcome::kFailed}) {
    if (GroupCombineOutcomeName(named) == g.outcome) outcome = named;
  }
  AddGroup(g.files.size(), outcome);
}

// Trouble outranks damage: one unreadable file among damaged ones gives 2, not 1. Copies that scan
// damaged do not change the status.
int Totals::ExitStatus() const {
  if (unreadable > 0 || failed > 0 || exports_failed > 0 || combined_failed > 0) return kExitTrouble;
  // Damage found in a WP5 document; a file that is no WP5 document is none.
  return ordinary + drastic + keep + cannot > 0 ? kExitSomeNotSound : kExitAllSound;
}

std::string SummaryLine(const Totals& t, const SummaryParts& parts) {
  const bool batch = parts.copies;
  // Files beyond help are left out here and get their own count in the line: 3 ordinary, 1
  // drastic, 2 keep and 4 cannot read as 6 damaged and 4 beyond help.
  const size_t damaged = t.ordinary + t.drastic + t.keep;
  std::string line = Counted(t.files, " file: ", " files: ") + N(t.no_damage) + " with no damage found, " +
                     N(damaged) + " damaged (" + N(t.ordinary) + " to repair the Ordinary Way, " + N(t.drastic) +
                     " by Drastic Surgery, " + N(t.keep) + " better kept as they are), " + N(t.cannot) +
                     " beyond help, " + N(t.not_wp5) + " not WP5, " + N(t.unreadable) + " unreadable";
  // With copies written, the bytes are those really dropped; without, they are a forecast, shown
  // only when some file is to be repaired the Ordinary Way.
  if (batch) {
    line += "; " + Counted(t.written, " copy written (", " copies written (") + Bytes(t.dropped) + " dropped)";
    if (t.unchanged > 0) line += ", " + N(t.unchanged) + " already there, unchanged";
    if (t.exist > 0) line += ", " + N(t.exist) + " in the way of other files (--force replaces them)";
    if (t.taken > 0) line += ", " + N(t.taken) + " not written where a file of this run is";
    line += ", " + N(t.failed) + " failed";
    if (t.copies_damaged > 0) line += " (" + N(t.copies_damaged) + " of the copies scan damaged)";
  } else if (t.ordinary > 0) {
    line += "; " + Bytes(t.would_drop) + " would be dropped";
  }
  if (parts.groups) {
    line += "; " + Counted(t.groups, " group of copies (", " groups of copies (") + Counted(t.grouped, " file)", " files)");
    if (batch) {
      line += ", " + N(t.combined) + " combined";
      if (t.combined_failed > 0) line += " (" + N(t.combined_failed) + " failed)";
    }
  }
  if (parts.texts) line += "; " + Counted(t.texts, " text", " texts") + " written";
  if (parts.odts) line += "; " + N(t.odts) + " ODT written";
  // One count for both kinds of export, so it comes after the texts and the ODT files.
  if (t.exports_failed > 0) line += " (" + N(t.exports_failed) + " failed)";
  return line;
}

std::string SummaryText(const Totals& t, const ScanOptions& o, const std::vector<std::string>& arguments,
                        bool ended) {
  const bool batch = !o.repair_into.empty();
  std::string text = SummaryLine(t, PartsOf(o)) + "\n";
  if (t.resumed > 0) {
    text += "Resumed: " + N(t.resumed) +
            (t.resumed == 1 ? " file was" : " files were") + " done by the run resumed and not done again.\n";
  }
  // A run cut short gets the counts but no advice on what to do next.
  if (!ended) return text;
  // A combined document alone is enough to name the folder; if nothing was written, neither folder
  // nor manifest is mentioned.
  if (batch && t.written + t.combined > 0) {
    text += "The copies and their manifest are in " + QuotedName(o.repair_into) + " (" +
            QuotedName(JoinPath(o.repair_into, ManifestName(o.shard.index, o.shard.count))) + ").\n";
  } else if (!batch && t.ordinary + t.drastic > 0) {
    text += "To write the repairs: " + ShellCommand("tova-scan", arguments) + " --repair-into REPAIRED\n";
  }
  return text;
}

}  // namespace tova::scan
