/*
 * Renders a file's report as text for a reader. SummaryLine joins what the header is, what is
 * advised, why, and the command to run, and passes the result line by line through PlainLineText.
 * DetailLines gives the layout and the repairs, which RepairRuns first folds into runs of like
 * neighbours. A run refers to its first repair by index, so it is good only with the list it was
 * made from, which RunMessage and RunLine take beside it.
 */
#include "scan/report/text_report.h"

#include <algorithm>
#include <cstdio>

#include "scan/analysis/identification.h"
#include "scan/report/repeat_command.h"
#include "util/shell_words.h"
#include "util/text.h"
#include "util/utf8.h"

namespace tova::scan {

namespace {

std::string Hex2(unsigned value) { return HexDigits(value & 0xFF, 2); }

// An offset as -d takes it.
std::string Hex(int64_t offset) { return HexDigits(static_cast<uint64_t>(offset)); }

std::string Bytes(int64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

std::string CodeName(const repair::Repair& r) { return Hex2(r.code) + " subgroup " + std::to_string(r.subgroup); }

std::string HeaderText(const FileReport& report) {
  const Findings& r = report.findings;
  // The header kind is told ahead of the verdict, except for an unreadable or locked file, where
  // the verdict matters more than what kind of header was found.
  if (!r.unreadable() && r.header != HeaderVerdict::kLocked) {
    if (r.header_kind == HeaderKind::kDamaged) return "damaged WP5 header (WP5 by " + r.header_basis + ")";
    if (r.header_kind == HeaderKind::kLostPrefix) return "WP5 text without its prefix (" + r.header_basis + ")";
  }
  switch (r.header) {
    case HeaderVerdict::kWp5:
      return "WP5 document";
    case HeaderVerdict::kNotWp5:
      // Sizes 0 to 15 count as too short; a negative size does not, and gets the general text.
      return report.facts.size >= 0 && report.facts.size < 16 ? "not a WP5 document (fewer than 16 bytes)"
                                                              : "not a WP5 header";
    case HeaderVerdict::kLocked:
      return "locked WP5 document";
    case HeaderVerdict::kPointerNegative:
      return "WP5 header, document pointer negative";
    case HeaderVerdict::kPointerPastEnd:
      return "WP5 header, document pointer past the end of the text";
    case HeaderVerdict::kPointerBelow16:
      return "WP5 header, document pointer inside the header";
    case HeaderVerdict::kUnreadable:
      return "unreadable: " + r.message;
  }
  return "";
}

// The repairs the Ordinary Way makes, counted: those it would make, or, of
// a copy written, those it made.
std::string RepairCount(const FileReport& report) {
  const Findings& f = report.findings;
  const bool written = report.copy.outcome == RepairOutcome::kRepaired;
  // One repair that drops 3 bytes reads "1 repair, 3 bytes to drop" before a copy is written and
  // "1 repair, 3 bytes dropped" after.
  return std::to_string(f.repair_count) + (f.repair_count == 1 ? " repair, " : " repairs, ") + Bytes(f.bytes_dropped) +
         (written ? " dropped" : " to drop");
}

std::string RepairAdvice(const FileReport& report) {
  // Dereferenced unchecked, so this is to be called only where the decision has a plan; Advice
  // calls it for kRepair alone.
  const RepairPlan& plan = *report.decision.plan;
  switch (plan.way) {
    case RepairWay::kOrdinary:
      return "repair the Ordinary Way (" + RepairCount(report) + ")";
    case RepairWay::kOrdinaryKeepingText:
      return "repair the Ordinary Way keeping the text it drops with broken codes (" + RepairCount(report) + ")";
    case RepairWay::kOrdinaryMendingLengths:
      return "repair the Ordinary Way, length words mended from the codes' trailers first";
    case RepairWay::kDrasticThenOrdinary:
      return "repair by Drastic Surgery from " + Hex(plan.start) + " hex (" +
             std::string(surgery::StartBasisName(plan.basis)) + "), then the Ordinary Way";
    case RepairWay::kDrastic:
      break;
  }
  // The text is taken to run from the start to the end of the file: size 5000 with start 0x200
  // (512) gives 4488 bytes. The max keeps a start past the end, or a negative size, from showing a
  // negative count.
  return "repair by Drastic Surgery from " + Hex(plan.start) + " hex (" +
         std::string(surgery::StartBasisName(plan.basis)) + "), " +
         Bytes(std::max<int64_t>(0, report.facts.size - plan.start)) + " of text";
}

// What tova-scan does with the file, and what became of its copy.
std::string Advice(const FileReport& report) {
  const Findings& r = report.findings;
  const Decision& d = report.decision;
  const Written& copy = report.copy;
  std::string text;
  switch (d.recommendation) {
    case Recommendation::kNone:
      text = "no damage found";
      break;
    case Recommendation::kRepair:
      text = RepairAdvice(report);
      break;
    case Recommendation::kKeep:
      text = "keep it as it is";
      break;
    // The early return also passes over the copy's outcome below, and SummaryLine then adds no
    // separator. A locked file that could be read does not take it, so that its advice can say why
    // TOVA cannot help.
    case Recommendation::kCannot:
      // The header's text says it all: unreadable, or no WP5 document.
      if (r.unreadable() || (r.header_kind == HeaderKind::kNone && r.header != HeaderVerdict::kLocked)) return "";
      text = r.header == HeaderVerdict::kLocked ? "TOVA cannot help (locked)"
             : r.message.empty()                ? "TOVA cannot help"
                                                : "TOVA cannot help (" + r.message + ")";
      break;
  }
  switch (copy.outcome) {
    case RepairOutcome::kNotAsked:
      break;
    case RepairOutcome::kRepaired:
      text += "; repaired into " + ShownName(copy.path);
      break;
    case RepairOutcome::kSkipped:
      text += "; skipped: " + copy.reason;
      break;
    case RepairOutcome::kFailed:
      text += "; FAILED: " + copy.reason;
      break;
  }
  return text;
}

// Why: what is not to be trusted, what the bytes show, the reason for the
// choice and what else might be done.
std::string Why(const FileReport& report) {
  const Findings& r = report.findings;
  const Decision& d = report.decision;
  // Gathered first and joined at the end, so that a part left out leaves no stray separator. The
  // order of the checks is the order in the line.
  std::vector<std::string> parts;
  if (!r.pointer_doubt.empty() && r.header_kind != HeaderKind::kNone) {
    parts.push_back("pointer not trusted: " + r.pointer_doubt);
  }
  // Only a broken chain is told here; a sound one appears in Layout, and a missing one in neither.
  if (r.index_chain && !r.index_chain->sound) parts.push_back("index chain broken (" + r.index_chain->problem + ")");
  if (r.key_is_damage) parts.push_back("encryption key set on a document that reads plain");
  if (r.cut_short) parts.push_back("cut short inside a code");
  for (const Warning& w : WarningsOf(r, report.facts.size)) parts.push_back(w.message + " (from " + Hex(w.offset) + " hex)");
  if (!d.reason.empty()) parts.push_back(d.reason);
  if (!d.hint.empty()) parts.push_back(d.hint);
  for (const Export& x : report.exports) {
    if (x.written.outcome == RepairOutcome::kFailed || x.written.outcome == RepairOutcome::kSkipped) {
      parts.push_back(std::string(ExportKindName(x.kind)) + " export " + std::string(RepairOutcomeName(x.written.outcome)) +
                      ": " + x.written.reason);
    }
  }
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

// Where the text lies, for --detail.
std::string Layout(const FileReport& report) {
  const Findings& r = report.findings;
  std::string text;
  // The prefix size is preferred where it is known; the raw pointer is shown only in its absence.
  if (r.prefix_size) {
    text = "prefix " + std::to_string(*r.prefix_size) + " bytes, text from " + Hex(*r.prefix_size) + " hex";
  } else if (r.pointer) {
    // Cast to 32 bits first so that a negative pointer shows as its 32-bit pattern: -1 gives eight
    // F digits, where widening it straight to Hex's int64_t would extend the sign.
    text = "pointer " + Hex(static_cast<uint32_t>(*r.pointer)) + " hex";
  }
  if (r.text_size) text += ", " + Bytes(*r.text_size) + " of text";
  if (r.index_chain && r.index_chain->sound) text += (text.empty() ? "" : ", ") + std::string("index chain sound");
  return text;
}

// A run of repairs of one kind at offsets that follow one another.
bool Continues(const repair::Repair& run, const repair::Repair& last, const repair::Repair& next) {
  // Likeness is checked against the run's first repair, the position against its latest. A repair
  // that dropped nothing still takes up one byte: after one at 0x10 with dropped 0 or 1 the next
  // must lie at 0x11, after one with dropped 4 at 0x14. Markers and header changes are not folded,
  // so each keeps its own line.
  return next.kind == run.kind && next.code == run.code && next.subgroup == run.subgroup && next.depth == run.depth &&
         next.input_offset == last.input_offset + std::max<int64_t>(last.dropped, 1) &&
         run.kind != repair::RepairKind::kMarkerWritten && run.kind != repair::RepairKind::kHeaderAmended;
}

}  // namespace

// Goes through the list once, either growing the newest run or opening another. A run holds the
// index of its first repair, a count and an input range whose end is exclusive: three like repairs
// at 0x10, 0x11 and 0x12, dropping a byte each, give count 3, start 0x10 and end 0x13. The repairs
// must be in the order they were made, since only neighbours in the list are compared.
std::vector<RepairRun> RepairRuns(const std::vector<repair::Repair>& repairs) {
  std::vector<RepairRun> runs;
  for (size_t k = 0; k < repairs.size(); ++k) {
    const repair::Repair& r = repairs[k];
    // runs is empty on the first pass, so k is at least 1 when repairs[k - 1] is read. That
    // element is the newest run's latest member, because every repair before k has gone into a
    // run.
    if (!runs.empty() && Continues(repairs[runs.back().first], repairs[k - 1], r)) {
      runs.back().count += 1;
      runs.back().end = r.input_offset + std::max<int64_t>(r.dropped, 1);
      continue;
    }
    runs.push_back({k, 1, r.input_offset, r.input_offset + std::max<int64_t>(r.dropped, 1)});
  }
  return runs;
}

// A run of one gets the plain RepairMessage with no offsets; a longer one gets a count and ends in
// its input range, an ending RunLine depends on.
std::string RunMessage(const std::vector<repair::Repair>& repairs, const RepairRun& run) {
  const repair::Repair& r = repairs[run.first];
  if (run.count == 1) return RepairMessage(r);
  std::string what;
  switch (r.kind) {
    case repair::RepairKind::kStrayByteDropped:
      what = std::to_string(run.count) + " stray bytes " + Hex2(r.code) + " dropped";
      break;
    case repair::RepairKind::kFixedCodeDropped:
      what = std::to_string(run.count) + " fixed-length codes " + Hex2(r.code) +
             " whose ends differ: their first bytes dropped";
      break;
    // The message is that of the run's first repair, so numbers in it, such as bytes dropped, are
    // that repair's and not a total.
    default:
      what = RepairMessage(r) + ", " + std::to_string(run.count) + " times";
      break;
  }
  // The default case has the depth already from RepairMessage; the search keeps it from being said
  // twice.
  if (r.depth > 0 && what.find("(inside a code") == std::string::npos) {
    what += " (inside a code, depth " + std::to_string(r.depth) + ")";
  }
  // end is exclusive, so the last offset shown is end - 1: start 0x10 and end 0x13 read "10-12
  // hex".
  return what + ", " + Hex(run.start) + "-" + Hex(run.end - 1) + " hex";
}

std::string RunLine(const std::vector<repair::Repair>& repairs, const RepairRun& run) {
  const repair::Repair& r = repairs[run.first];
  if (run.count == 1) return DescribeRepair(r);
  std::string what = RunMessage(repairs, run);
  // Cuts off the range RunMessage put last, since this line gives it in front. The range holds no
  // ", " itself, so the last one found is the one before it; a change to that ending has to be
  // matched here.
  what.erase(what.rfind(", "));
  return "input " + Hex(run.start) + "-" + Hex(run.end - 1) + " hex: " + what;
}

// Puts the reasons and the command on indented lines of their own, and leaves out advice, reasons
// or command when empty, together with their separator. The text comes back without a final line
// end, which TextWriter adds.
std::string SummaryLine(const FileReport& report) {
  std::string line = ShownName(report.path()) + ": " + HeaderText(report);
  if (const std::string advice = Advice(report); !advice.empty()) line += "; " + advice;
  if (const std::string why = Why(report); !why.empty()) line += "\n    " + why;
  if (const std::string command = RepeatCommand(report); !command.empty()) line += "\n    " + command;
  // Names are quoted above; a control character left in a message (one
  // that quotes a name of its own) must not reach the terminal either.
  std::string plain;
  // Cleaned piece by piece between line ends, so that the breaks put in above survive. When the
  // loop stops, at lies just past the last of them and the rest is the final line.
  size_t at = 0;
  for (size_t end; (end = line.find('\n', at)) != std::string::npos; at = end + 1) {
    plain += PlainLineText(line.substr(at, end - at)) + "\n";
  }
  return plain + PlainLineText(line.substr(at));
}

std::string DescribeRepair(const repair::Repair& r) {
  return "input " + Hex(r.input_offset) + ", output " + Hex(r.output_offset) + " hex: " + RepairMessage(r);
}

// Words one repair without its offsets, which DescribeRepair puts in front. Which of before,
// after, dropped and search_limit are used depends on the kind.
std::string RepairMessage(const repair::Repair& r) {
  using repair::RepairKind;
  std::string what;
  switch (r.kind) {
    case RepairKind::kInvalidBytesRemoved:
      what = Bytes(r.dropped) + " of invalid codes (C8-CF) removed";
      break;
    case RepairKind::kFixedCodeDropped:
      what = "fixed-length code " + Hex2(r.code) + " whose ends differ: its first byte dropped";
      break;
    case RepairKind::kFixedCodeMarked:
      what = "fixed-length code " + Hex2(r.code) + " whose ends differ: marked, its first byte kept";
      break;
    case RepairKind::kLengthMended:
      what = "length word of code " + CodeName(r) + " mended from " + std::to_string(r.before) + " to " +
             std::to_string(r.after);
      break;
    case RepairKind::kVariableCodeDropped:
      // One of the dropped bytes is the code itself, so dropped 5 reads as the code and 4 bytes
      // more.
      what = "code " + CodeName(r) + " dropped with the " + Bytes(r.dropped - 1) +
             " up to the next of its kind (searched " + std::to_string(r.search_limit) + ")";
      break;
    case RepairKind::kDbReplacementWritten:
      what = "a sound code DB subgroup 3 written for the damaged one";
      break;
    case RepairKind::kStrayRunRemoved:
      what = "run of " + std::to_string(r.dropped) + " stray " + Hex2(r.code) + " bytes removed";
      break;
    case RepairKind::kStrayByteDropped:
      what = "stray byte " + Hex2(r.code) + " dropped";
      break;
    case RepairKind::kTextCodeRebuilt:
      what = "code " + CodeName(r) + " holding text rebuilt, " + std::to_string(r.before) + " bytes to " +
             std::to_string(r.after);
      break;
    case RepairKind::kMarkerWritten:
      what = "**FIX** written";
      break;
    case RepairKind::kHeaderAmended:
      switch (r.field) {
        case repair::HeaderField::kWp5Header:
          what = "header made a WP5 header";
          break;
        case repair::HeaderField::kEncryptionKey:
          what = "encryption key " + std::to_string(r.before) + " cleared";
          break;
        case repair::HeaderField::kDocumentPointer:
          what = "document pointer " + std::to_string(r.before) + " raised to " + std::to_string(r.after);
          break;
        case repair::HeaderField::kNone:
          what = "header amended";
          break;
      }
      break;
  }
  // RunMessage searches for the opening words of this suffix, so a change of wording here has to
  // be made there too.
  if (r.depth > 0) what += " (inside a code, depth " + std::to_string(r.depth) + ")";
  return what;
}

std::vector<std::string> DetailLines(const FileReport& report) {
  std::vector<std::string> lines;
  const Findings& f = report.findings;
  if (const std::string layout = Layout(report); !layout.empty()) lines.push_back("    " + layout);
  for (const RepairRun& run : RepairRuns(f.repairs)) lines.push_back("    " + RunLine(f.repairs, run));
  // The count can be higher than the number of repairs kept in the list: 1200 counted with 1000
  // kept gives "... and 200 more". The remainder counts single repairs, not runs, and size() is
  // cast to a signed type so that the comparison and the difference stay signed.
  if (f.repair_count > static_cast<int64_t>(f.repairs.size())) {
    lines.push_back("    ... and " + std::to_string(f.repair_count - static_cast<int64_t>(f.repairs.size())) + " more");
  }
  return lines;
}

}  // namespace tova::scan
