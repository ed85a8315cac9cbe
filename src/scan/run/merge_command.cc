/*
 * Merges saved lines into one sorted file. RunMerge parses the arguments, reads all inputs whole,
 * settles which of the two kinds they hold, and gathers a SavedLine for each record or manifest
 * line while adding up the summary. The lines are then sorted, checked for a repeated path and
 * kind, joined and written, with the summary printed last. SavedLine holds views into the input
 * texts, so the inputs vector must stay unchanged until the merged text is built. Failures before
 * the write leave OUT untouched.
 */
#include "scan/run/merge_command.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "scan/report/html_records.h"
#include "scan/report/manifest_lines.h"
#include "scan/run/json_lines_input.h"
#include "scan/run/report_command.h"
#include "scan/run/summary.h"
#include "util/shell_words.h"
#include "util/text.h"
#include "util/utf8.h"

namespace tova::scan {

namespace {

constexpr int kExitMerged = 0;

// What the inputs hold.
enum class SavedKind { kRecords, kManifest };

// RunMerge looks at help first, then at error; output and inputs count only when neither is set.
struct MergeCommandLine {
  std::string output;
  std::vector<std::string> inputs;
  bool help = false;
  std::string error;
};

// Read by hand: the subcommand has no option but --help, and "--" ends
// the options, so a file whose name begins with "-" can be named.
MergeCommandLine ParseMergeCommandLine(const std::vector<std::string>& arguments) {
  MergeCommandLine parsed;
  std::vector<std::string> names;
  bool options = true;
  for (const std::string& a : arguments) {
    // Only the first "--" is swallowed; a second one is taken as a file name.
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "-h" || a == "--help")) {
      parsed.help = true;
      return parsed;
    } else if (options && a.size() > 1 && a[0] == '-') {
      // A lone "-" does not get here, being one character long; it goes on to names.
      parsed.error = "unknown option '" + a + "'";
      return parsed;
    } else {
      names.push_back(a);
    }
  }
  if (names.size() < 2) {
    parsed.error = names.empty() ? "no file to write the merged lines to" : "no JSON Lines to merge";
    return parsed;
  }
  parsed.output = names.front();
  parsed.inputs.assign(names.begin() + 1, names.end());
  if (parsed.output == "-") parsed.error = "the merged lines go to a file, not standard output";
  return parsed;
}

// A line of an input, with the path it is about.
struct SavedLine {
  std::string path;
  int kind = 0;  // of a manifest's line: one line of each kind per source
  std::string_view text;
  size_t input = 0;
  int64_t number = 0;
};

// The text of each line of text by its number, from 1.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  // A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b". A last line without a
  // newline is still kept.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The kind of the first line that holds something; nullopt for an input
// with no line, "" in why when it is neither kind.
std::optional<SavedKind> KindOf(std::string_view text, const std::string& name, std::string& why) {
  const std::vector<std::string_view> lines = LinesOf(text);
  for (size_t k = 0; k < lines.size(); ++k) {
    // Blank lines are passed over but still counted, so k + 1 is the line's place in the file.
    if (lines[k].find_first_not_of(" \t\r") == std::string_view::npos) continue;
    const std::optional<bool> manifest = IsManifestLine(lines[k]);
    if (!manifest) {
      why = name + ":" + std::to_string(k + 1) + ": not a JSON object";
      return std::nullopt;
    }
    return *manifest ? SavedKind::kManifest : SavedKind::kRecords;
  }
  return std::nullopt;
}

std::string KindName(SavedKind kind) { return kind == SavedKind::kManifest ? "a manifest" : "a scan's records"; }

// The summary of a manifest's lines: what was written, by kind.
std::string ManifestSummary(const std::vector<ManifestKind>& kinds) {
  size_t repairs = 0, texts = 0, odts = 0, checks = 0, combined = 0;
  for (ManifestKind kind : kinds) {
    switch (kind) {
      case ManifestKind::kRepair: ++repairs; break;
      case ManifestKind::kText: ++texts; break;
      case ManifestKind::kOdt: ++odts; break;
      case ManifestKind::kFixity: ++checks; break;
      case ManifestKind::kCombined: ++combined; break;
    }
  }
  auto n = [](size_t count) { return GroupedNumberText(static_cast<int64_t>(count)); };
  // Fixity checks write no file and stay out of the sum: two repairs, one text and one check read
  // "3 files written: 2 repaired copies, 1 text, 0 ODT; 1 source checked again".
  const size_t files = repairs + texts + odts + combined;
  std::string summary = n(files) + (files == 1 ? " file written: " : " files written: ") + n(repairs) +
                        (repairs == 1 ? " repaired copy, " : " repaired copies, ") + n(texts) +
                        (texts == 1 ? " text, " : " texts, ") + n(odts) + " ODT";
  if (combined > 0) summary += ", " + n(combined) + (combined == 1 ? " combined document" : " combined documents");
  if (checks > 0) summary += "; " + n(checks) + (checks == 1 ? " source checked again" : " sources checked again");
  return summary;
}

// Returns the exit status so that a caller can report and leave in one statement.
int Fail(std::ostream& err, const std::string& message) {
  err << "tova-scan merge: " << PlainLineText(message) << "\n";
  return kExitTrouble;
}

}  // namespace

const std::string& MergeUsage() {
  static const std::string text =
      "Usage: tova-scan merge OUT INPUT...\n"
      "The saved JSON Lines of the shards of one run (tova-scan --shard K/N --json),\n"
      "or the manifests they wrote (tova-manifest.K-of-N.jsonl), made one file OUT:\n"
      "every line as it was, sorted by the file it is about (byte order), as one\n"
      "run's lines sorted so. The summary of the whole run goes to standard error.\n"
      "\n"
      "  -h, --help            this text\n"
      "\n"
      "A file named - is standard input. OUT is replaced whole once it is made.\n"
      "Exit status: 0 OUT was written, 2 it was not (a file that cannot be read, a\n"
      "line that is no record, inputs of two kinds, a file in two lines, OUT one of\n"
      "the inputs, or a wrong command line).\n";
  return text;
}

int RunMerge(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             std::istream* standard_input) {
  const MergeCommandLine parsed = ParseMergeCommandLine(arguments);
  if (parsed.help) {
    out << MergeUsage();
    return kExitMerged;
  }
  if (!parsed.error.empty()) {
    Fail(err, parsed.error);
    err << "Try 'tova-scan merge --help' for more information.\n";
    return kExitTrouble;
  }

  std::vector<JsonLinesInput> inputs;
  if (const std::string problem = ReadJsonLinesInputs(parsed.inputs, standard_input, inputs); !problem.empty()) {
    return Fail(err, problem);
  }
  // Compares against the identities that the reading filled in, so it cannot come before it.
  if (const std::string problem = ReplacesInput(parsed.output, "the merged file", inputs); !problem.empty()) {
    return Fail(err, problem);
  }

  std::optional<SavedKind> kind;
  size_t kind_from = 0;  // the input that showed it
  std::vector<SavedLine> lines;
  // The groups of copies each shard found among its own files: after the
  // files' lines, in the order read.
  std::vector<SavedLine> groups;
  Totals totals;
  SummaryParts parts;
  std::vector<ManifestKind> written;
  for (size_t k = 0; k < inputs.size(); ++k) {
    const JsonLinesInput& input = inputs[k];
    const std::string name = input.name == "-" ? "standard input" : input.name;
    std::string why;
    const std::optional<SavedKind> this_kind = KindOf(input.text, name, why);
    if (!why.empty()) return Fail(err, why);
    // An input of blank lines fixes no kind, so it can stand beside records or manifests alike.
    if (!this_kind) continue;
    if (kind && *kind != *this_kind) {
      return Fail(err, InputName(input.name) + " holds " + KindName(*this_kind) + ", " +
                           InputName(inputs[kind_from].name) + " " + KindName(*kind) + ": merge one kind at a time");
    }
    kind = this_kind;
    // Moves on with each input that holds lines, so a mismatch names the nearest such input before
    // it.
    kind_from = k;
    const std::vector<std::string_view> text = LinesOf(input.text);
    auto keep = [&](std::string path, int64_t number, int line_kind) {
      // number counts from 1 and is used as an index into text, so the readers' count has to agree
      // with LinesOf, blank lines included.
      std::string_view line = text[static_cast<size_t>(number - 1)];
      // A CRLF ending loses its CR here; the line is written with a bare newline.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines.push_back({std::move(path), line_kind, line, k, number});
    };
    if (*kind == SavedKind::kRecords) {
      RecordsRead read = ReadPageRecords(input.text, name);
      if (!read.error.empty()) return Fail(err, read.error);
      for (PageRecord& r : read.records) {
        // The tally is taken before keep, which gets the path moved out of the record.
        totals.Add(TallyOf(r));
        parts.copies = parts.copies || r.repair_run;
        for (const RecordedExport& e : r.exports) {
          (e.kind == ExportKindName(ExportKind::kText) ? parts.texts : parts.odts) = true;
        }
        keep(std::move(r.path), r.line, 0);
      }
      for (const RecordedGroup& g : read.groups) {
        totals.AddGroup(g);
        parts.groups = true;
        // keep serves here for its line lookup and CR handling. A group has no path, so it is
        // moved out again at once: left in lines, two groups would share the path "" and be
        // refused as one file in two lines.
        keep("", g.line, 0);
        groups.push_back(std::move(lines.back()));
        lines.pop_back();
      }
    } else {
      ManifestLinesRead read = ReadManifestLines(input.text, name);
      if (!read.error.empty()) return Fail(err, read.error);
      for (ManifestLineRead& l : read.lines) {
        written.push_back(l.kind);
        // The kind's number decides the order among lines of one source, so the order of
        // ManifestKind's values shapes the output.
        keep(std::move(l.source), l.line, static_cast<int>(l.kind));
      }
    }
  }

  // Byte order of the paths; of one path, a manifest's copy before its
  // exports and its fixity check last, and of two alike the order read, so
  // that the first of two is named first.
  std::stable_sort(lines.begin(), lines.end(), [](const SavedLine& a, const SavedLine& b) {
    // std::string compares bytes as unsigned, whatever the locale: a-1.wp comes before a/1.wp, as
    // '-' is 0x2D and '/' is 0x2F.
    return a.path != b.path ? a.path < b.path : a.kind < b.kind;
  });
  // Sorting has put equal path and kind side by side, so comparing neighbours finds every repeat.
  // A source's repair line and its text line differ in kind, and both stay.
  for (size_t k = 1; k < lines.size(); ++k) {
    const SavedLine& first = lines[k - 1];
    const SavedLine& again = lines[k];
    if (first.path != again.path || first.kind != again.kind) continue;
    return Fail(err, "the file " + QuotedName(again.path) + " is in two lines: " + InputName(inputs[first.input].name) +
                         " line " + std::to_string(first.number) + " and " + InputName(inputs[again.input].name) +
                         " line " + std::to_string(again.number));
  }
  std::string merged;
  lines.insert(lines.end(), groups.begin(), groups.end());
  for (const SavedLine& line : lines) {
    // Each line gets its own newline, so an input whose last line lacked one does not run into the
    // next.
    merged += line.text;
    merged += '\n';
  }
  if (const std::string problem = WritePage(parsed.output, merged); !problem.empty()) return Fail(err, problem);
  // With all inputs blank, kind is still empty, which does not equal kManifest: an empty OUT is
  // written and the records' summary printed.
  err << (kind == SavedKind::kManifest ? ManifestSummary(written) : SummaryLine(totals, parts)) << '\n';
  return kExitMerged;
}

}  // namespace tova::scan
