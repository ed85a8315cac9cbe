/*
 * Builds the JSON record of one examined file by walking its FileReport and adding members to a
 * single JsonObject, so the order of the calls is the order of the keys. Nested lists are gathered
 * in a JsonArray first and put in with Raw once closed, since Raw takes finished JSON.
 * RepairObject and CandidateObject supply the elements of two of those lists. The two flags of
 * JsonLine decide whether the members on the copy and on the exports are there at all; other
 * absent values are written as null, so that a reader finds the same keys in each record.
 */
#include "scan/report/json_lines.h"

#include "scan/analysis/identification.h"
#include "scan/report/json_writer.h"
#include "scan/report/repeat_command.h"
#include "scan/report/text_report.h"

namespace tova::scan {

namespace {

// The members up to depth are written for every repair, whatever its kind; the switch then adds
// what has a meaning for that kind alone. r.before and r.after serve several kinds, as lengths,
// sizes or values of a header field, and the key names tell a reader which is meant.
std::string RepairObject(const repair::Repair& r) {
  using repair::RepairKind;
  JsonObject o;
  o.Text("kind", repair::RepairKindName(r.kind))
      .Number("input_offset", r.input_offset)
      .Number("output_offset", r.output_offset)
      .Number("dropped", r.dropped)
      .Number("added", r.added)
      .Number("code", r.code)
      .Number("subgroup", r.subgroup)
      .Number("depth", r.depth);
  switch (r.kind) {
    case RepairKind::kVariableCodeDropped:
      o.Number("search_limit", r.search_limit);
      break;
    case RepairKind::kLengthMended:
      o.Number("length_before", r.before).Number("length_after", r.after);
      break;
    case RepairKind::kTextCodeRebuilt:
      o.Number("size_before", r.before).Number("size_after", r.after);
      break;
    case RepairKind::kHeaderAmended:
      o.Text("field", repair::HeaderFieldName(r.field)).Number("before", r.before).Number("after", r.after);
      break;
    // Other kinds get no further members. With a default here the compiler need not warn of a kind
    // left out, so a new kind with figures of its own has to be given its case by hand.
    default:
      break;
  }
  return o.Close();
}

// kNone leaves the switch for the last return, which also answers for a value outside the
// enumeration.
std::string_view HeaderKindName(HeaderKind kind) {
  switch (kind) {
    case HeaderKind::kSound:
      return "sound";
    case HeaderKind::kDamaged:
      return "damaged";
    case HeaderKind::kLostPrefix:
      return "lost-prefix";
    case HeaderKind::kNone:
      break;
  }
  return "none";
}

// The result is JSON already and must go in through Raw: Text would turn null into the string
// "null". A file that was read and has no words gives 0, which stays distinct from null.
std::string WordsOrNull(const ReaderVerdict& v) { return v.read() ? std::to_string(v.words) : "null"; }

std::string CandidateObject(const Candidate& c) {
  // A way that does not keep the prefix is what counts as drastic; start and basis are written for
  // such a plan only and are null for the others.
  const bool drastic = !KeepsThePrefix(c.plan.way);
  JsonObject o;
  // The keys are reported for an ordinary repair only: any other way passes an empty text, which
  // TextOrNull makes null. The two counts of lost words are null unless the reader read this
  // candidate, so a 0 there is a real count.
  o.Text("way", RepairWayName(c.plan.way))
      .Raw("start", drastic ? std::to_string(c.plan.start) : "null")
      .Raw("basis", drastic ? JsonString(surgery::StartBasisName(c.plan.basis)) : "null")
      .TextOrNull("answers", c.plan.way == RepairWay::kOrdinary ? c.plan.keys : "")
      .Bool("strays_out", c.plan.strays_out)
      .Raw("words", WordsOrNull(c.reading))
      .Text("reader_status", ReaderStatusName(c.reading.status))
      .Text("scans", c.scan.sound ? "well-formed" : "damaged")
      .Number("strict_words", c.scan.strict_words)
      .Raw("words_lost", c.reading.read() ? std::to_string(c.words_lost) : "null")
      .Raw("words_gone", c.reading.read() ? std::to_string(c.words_gone) : "null");
  return o.Close();
}

}  // namespace

std::string JsonLine(const FileReport& report, bool repair_into, bool exports) {
  const Identification id = Identify(report);
  const Findings& f = report.findings;
  const Decision& d = report.decision;
  JsonObject o;
  // mime hangs on the identification: without a puid it is null, so the type is never claimed for
  // a file that was not identified.
  o.Number("schema", kReportSchema)
      .Path("file", report.path())
      .TextOrNull("puid", id.puid)
      .TextOrNull("format_name", id.format_name)
      .TextOrNull("format_version", id.format_version)
      .Raw("mime", id.puid.empty() ? "null" : JsonString(kWp5Mime))
      .TextOrNull("basis", id.basis)
      .Text("status", ArchiveStatusName(StatusOf(report)));
  JsonArray damage;
  for (DamageKind kind : DamageOf(f)) damage.Add(JsonString(DamageKindName(kind)));
  o.Raw("damage", damage.Close())
      .TextOrNull("sha256", report.facts.sha256)
      .Raw("modified", UtcTime(report.facts.modified))
      .Text("header", HeaderVerdictName(f.header))
      .TextOrNull("message", f.message)
      .NumberOrNull("size", report.facts.size)
      .NumberOrNull("pointer", f.pointer)
      .NumberOrNull("prefix_size", f.prefix_size)
      .NumberOrNull("text_size", f.text_size);
  // Both branches write the same two keys, so a change to one needs the same change in the other.
  // A sound chain whose problem is empty still gets index_chain_problem, as null.
  if (f.index_chain) {
    o.Text("index_chain", f.index_chain->sound ? "sound" : "broken")
        .TextOrNull("index_chain_problem", f.index_chain->problem);
  } else {
    o.Raw("index_chain", "null").Raw("index_chain_problem", "null");
  }
  JsonArray repairs;
  for (const repair::Repair& r : f.repairs) repairs.Add(RepairObject(r));
  JsonArray messages;
  // repairs lists each repair singly, while messages holds one entry for each run that RepairRuns
  // makes of them, so the two arrays can differ in length and are not matched by index.
  for (const RepairRun& run : RepairRuns(f.repairs)) {
    messages.Add(JsonObject().Number("offset", run.start).Text("message", RunMessage(f.repairs, run)).Close());
  }
  JsonArray warnings;
  for (const Warning& w : WarningsOf(f, report.facts.size)) {
    warnings.Add(JsonObject().Number("offset", w.offset).Text("message", w.message).Close());
  }
  // repairs() is asked first because plan is dereferenced right after it; start and start_basis
  // below rely on drastic for the same reason.
  const bool drastic = d.repairs() && !KeepsThePrefix(d.plan->way);
  o.Raw("messages", messages.Close())
      .Raw("warnings", warnings.Close())
      .Raw("repairs", repairs.Close())
      .Number("repair_count", f.repair_count)
      .Number("bytes_dropped", f.bytes_dropped)
      .Number("bytes_added", f.bytes_added)
      .Bool("cut_short", f.cut_short)
      .Text("recommendation", RecommendationName(d.recommendation, d.plan))
      .Raw("start", drastic ? std::to_string(d.plan->start) : "null")
      .Raw("start_basis", drastic ? JsonString(surgery::StartBasisName(d.plan->basis)) : "null")
      .TextOrNull("command", RepeatCommand(report))
      .TextOrNull("hint", d.hint)
      .Text("header_kind", HeaderKindName(f.header_kind))
      .TextOrNull("header_basis", f.header_basis)
      .TextOrNull("pointer_doubt", f.pointer_doubt)
      .Bool("key_is_damage", f.key_is_damage);
  const ReaderVerdict& as_is = report.readings.as_is;
  // Three answers: null where no reading was tried, true where the reader read the file as it is,
  // false where it tried and did not.
  o.Raw("readable", as_is.status == ReaderStatus::kNotRead ? "null" : as_is.read() ? "true" : "false")
      .Raw("words", WordsOrNull(as_is))
      .Text("input_reader_status", ReaderStatusName(as_is.status));
  JsonArray candidates;
  for (const Candidate& c : report.readings.candidates) candidates.Add(CandidateObject(c));
  // 0 is a valid choice, so chosen is tested with >= 0 and only a negative number becomes null.
  o.NumberOrNull("strict_words", report.readings.strict_words)
      .Raw("candidates", candidates.Close())
      .Raw("chosen", d.chosen >= 0 ? std::to_string(d.chosen) : "null")
      .TextOrNull("reason", d.reason)
      .Text("decided_by", DecidedByName(d.by));
  // No difference is written as null rather than as an empty array; otherwise each part becomes a
  // pair, its change and its text, in the order of the report.
  if (report.readings.diff.empty()) {
    o.Raw("reading_diff", "null");
  } else {
    JsonArray diff;
    for (const ReadingPart& part : report.readings.diff) {
      diff.Add(JsonArray().Add(JsonString(part.change)).Add(JsonString(part.text)).Close());
    }
    o.Raw("reading_diff", diff.Close());
  }
  o.Bool("reading_diff_cut", report.readings.diff_cut);
  if (repair_into) {
    // The copy's scan may be absent, and copy_status is then null. The two words carry their own
    // quotes because Raw adds none.
    const std::optional<CopyVerdict>& scan = report.copy_scan;
    o.TextOrNull("repair_outcome", RepairOutcomeName(report.copy.outcome))
        .PathOrNull("repaired_to", report.copy.path)
        .TextOrNull("repair_reason", report.copy.reason)
        .TextOrNull("repair_skip", SkipReasonName(report.copy.skip))
        .Raw("copy_status", !scan ? "null" : scan->sound ? "\"well-formed\"" : "\"damaged\"");
  }
  if (exports) {
    // When exports are asked for and there are none, the key is still written, with an empty
    // array.
    JsonArray list;
    for (const Export& x : report.exports) {
      list.Add(JsonObject()
                   .Text("kind", ExportKindName(x.kind))
                   .TextOrNull("outcome", RepairOutcomeName(x.written.outcome))
                   .PathOrNull("path", x.written.path)
                   .TextOrNull("reason", x.written.reason)
                   .Close());
    }
    o.Raw("exports", list.Close());
  }
  return o.Close();
}

}  // namespace tova::scan
