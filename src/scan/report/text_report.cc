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
  if (!r.unreadable() && r.header != HeaderVerdict::kLocked) {
    if (r.header_kind == HeaderKind::kDamaged) return "damaged WP5 header (WP5 by " + r.header_basis + ")";
    if (r.header_kind == HeaderKind::kLostPrefix) return "WP5 text without its prefix (" + r.header_basis + ")";
  }
  switch (r.header) {
    case HeaderVerdict::kWp5:
      return "WP5 document";
    case HeaderVerdict::kNotWp5:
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

// Drastic Surgery from elsewhere than where the Ordinary Way starts: the
// Ordinary Way's view of the file (its prefix, its text, its repairs) is not
// the repair's.
bool StartsElsewhere(const FileReport& report) {
  const Decision& d = report.decision;
  const Findings& f = report.findings;
  return d.repairs_by(RepairWay::kDrastic) && (!f.prefix_size || d.plan->start != *f.prefix_size);
}

std::string Layout(const FileReport& report) {
  const Findings& r = report.findings;
  if (StartsElsewhere(report)) {
    const int64_t start = report.decision.plan->start;
    std::string text = "text from " + Hex(start) + " hex, " +
                       std::to_string(std::max<int64_t>(0, report.facts.size - start)) + " bytes";
    if (!r.pointer_doubt.empty()) text += ", pointer not trusted: " + r.pointer_doubt;
    return text;
  }
  std::string text;
  if (r.prefix_size) {
    text = "prefix " + std::to_string(*r.prefix_size);
  } else if (r.pointer) {
    text = "pointer " + std::to_string(*r.pointer);
  }
  if (r.index_chain) {
    if (!text.empty()) text += ", ";
    text += r.index_chain->sound ? "index chain sound" : "index chain broken (" + r.index_chain->problem + ")";
  }
  if (r.text_size) text += ", text " + std::to_string(*r.text_size);
  auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
  if (!r.pointer_doubt.empty() && r.header_kind != HeaderKind::kNone) add("pointer not trusted: " + r.pointer_doubt);
  if (r.key_is_damage) add("encryption key set on a document that reads plain");
  if (r.cut_short) add("cut short inside a code");
  for (const Warning& w : WarningsOf(r, report.facts.size)) add(w.message + " (from " + Hex(w.offset) + " hex)");
  return text;
}

std::string Repairs(const FileReport& report) {
  const Findings& r = report.findings;
  if (StartsElsewhere(report)) return "";
  if (!r.text_size && r.repair_count == 0) return "";
  if (r.repair_count == 0) return "no repairs";
  return std::to_string(r.repair_count) + (r.repair_count == 1 ? " repair (" : " repairs (") +
         Bytes(r.bytes_dropped) + " dropped, " + std::to_string(r.bytes_added) + " added)";
}

std::string RepairAdvice(const RepairPlan& plan) {
  switch (plan.way) {
    case RepairWay::kOrdinary:
      return "repair the Ordinary Way";
    case RepairWay::kOrdinaryKeepingText:
      return "repair the Ordinary Way, keeping the text it would drop with broken codes (tova-scan --repair-into "
             "makes it)";
    case RepairWay::kOrdinaryMendingLengths:
      return "repair the Ordinary Way, mending broken length words from the codes' trailers first (tova-scan "
             "--repair-into makes it)";
    case RepairWay::kDrastic:
      break;
  }
  return "repair by Drastic Surgery from " + Hex(plan.start) + " hex (" + std::string(surgery::StartBasisName(plan.basis)) +
         ") with the default prefix";
}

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
      text = RepairAdvice(*d.plan);
      break;
    case Recommendation::kKeep:
      text = "keep it as it is";
      break;
    case Recommendation::kCannot:
      if (r.unreadable()) return "";  // the header's text says it all
      text = r.header == HeaderVerdict::kLocked ? "TOVA cannot help (locked)"
             : r.message.empty()                ? "TOVA cannot help"
                                                : "TOVA cannot help (" + r.message + ")";
      break;
  }
  if (const std::string command = RepeatCommand(report); !command.empty()) text += ": " + command;
  if (!d.hint.empty()) text += " (" + d.hint + ")";
  if (!d.reason.empty()) text += " [" + d.reason + "]";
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

}  // namespace

std::string SummaryLine(const FileReport& report) {
  std::string line = ShownName(report.path()) + ": " + HeaderText(report);
  for (const std::string& part : {Layout(report), Repairs(report), Advice(report)}) {
    if (!part.empty()) line += "; " + part;
  }
  // Names are quoted above; a control character left in a message (one
  // that quotes a name of its own) must not reach the terminal either.
  return PlainLineText(line);
}

std::string DescribeRepair(const repair::Repair& r) {
  return "input " + std::to_string(r.input_offset) + ", output " + std::to_string(r.output_offset) + ": " +
         RepairMessage(r);
}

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
  if (r.depth > 0) what += " (inside a code, depth " + std::to_string(r.depth) + ")";
  return what;
}

std::vector<std::string> DetailLines(const FileReport& report) {
  std::vector<std::string> lines;
  const Findings& f = report.findings;
  for (const repair::Repair& r : f.repairs) lines.push_back("    " + DescribeRepair(r));
  if (f.repair_count > static_cast<int64_t>(f.repairs.size())) {
    lines.push_back("    ... and " + std::to_string(f.repair_count - static_cast<int64_t>(f.repairs.size())) + " more");
  }
  return lines;
}

}  // namespace tova::scan
