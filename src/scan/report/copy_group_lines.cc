/*
 * Reports groups of files that are copies of one document, as indented text and as JSON.
 * CopyGroupText writes a heading with the totals and then two or three lines for each group, with
 * the outcome worded by CombineLine, while CopyGroupJson turns a single group into one object.
 * Both only read the CopyGroupReport, so its outcome, reason and command must be filled in before.
 */
#include "scan/report/copy_group_lines.h"

#include "scan/analysis/identification.h"
#include "scan/report/json_writer.h"
#include "util/shell_words.h"
#include "util/text.h"

namespace tova::scan {

namespace {

std::string FilesText(size_t n) { return GroupedNumberText(static_cast<int64_t>(n)) + (n == 1 ? " file" : " files"); }

// Empty when no combining was asked for, which makes CopyGroupText leave the line out. Of the
// outcomes without a combined file, kIdentical has fixed wording and does not show g.reason.
std::string CombineLine(const CopyGroupReport& g) {
  switch (g.outcome) {
    case GroupCombineOutcome::kNotAsked:
      break;
    case GroupCombineOutcome::kWritten:
      return "combined into " + QuotedName(g.document.path) + " (map " + QuotedName(g.map) + ")" +
             (g.damage_remains ? "; damage may remain" : "");
    case GroupCombineOutcome::kSkipped:
    case GroupCombineOutcome::kRefused:
      return "not combined: " + g.reason;
    case GroupCombineOutcome::kIdentical:
      return "not combined: its files hold the very same bytes";
    case GroupCombineOutcome::kFailed:
      return "combine FAILED: " + g.reason;
  }
  return "";
}

}  // namespace

// These names go into the JSON as combined_outcome, so changing one changes the report's format.
// kNotAsked gives an empty name.
std::string_view GroupCombineOutcomeName(GroupCombineOutcome outcome) {
  switch (outcome) {
    case GroupCombineOutcome::kNotAsked:
      break;
    case GroupCombineOutcome::kWritten:
      return "written";
    case GroupCombineOutcome::kSkipped:
      return "skipped";
    case GroupCombineOutcome::kRefused:
      return "refused";
    case GroupCombineOutcome::kIdentical:
      return "identical";
    case GroupCombineOutcome::kFailed:
      return "failed";
  }
  return "";
}

std::string CopyGroupText(const std::vector<CopyGroupReport>& groups) {
  if (groups.empty()) return "";
  // The sum over the groups: one of 2 files and one of 3 give "2 groups of 5 files".
  size_t files = 0;
  for (const CopyGroupReport& g : groups) files += g.members.size();
  std::string text = "Copies of one document: " + GroupedNumberText(static_cast<int64_t>(groups.size())) +
                     (groups.size() == 1 ? " group of " : " groups of ") + FilesText(files) + "\n";
  for (const CopyGroupReport& g : groups) {
    std::string names;
    for (const std::string& m : g.members) names += (names.empty() ? "" : ", ") + QuotedName(m);
    text += "  group " + std::to_string(g.number) + ", " + FilesText(g.members.size()) + ": " + names + "\n";
    if (const std::string line = CombineLine(g); !line.empty()) text += "      " + line + "\n";
    text += "      " + g.command + "\n";
  }
  return text;
}

std::string CopyGroupJson(const CopyGroupReport& g, bool repair_into) {
  JsonArray files;
  for (const std::string& m : g.members) files.Add(JsonPath(m));
  JsonObject o;
  o.Text("record", kCopyGroupRecord)
      .Number("schema", kReportSchema)
      .Number("group", g.number)
      .Raw("files", files.Close())
      .Number("combined_of", static_cast<int64_t>(g.combined_of))
      .Text("command", g.command);
  // Without repair_into the combine fields are absent altogether, not null.
  if (repair_into) {
    // Path, hash and map are passed on only for kWritten and are empty otherwise, even if the
    // report holds values. damage_remains has three states: null keeps "nothing was written" apart
    // from false.
    const bool written = g.outcome == GroupCombineOutcome::kWritten;
    o.Text("combined_outcome", GroupCombineOutcomeName(g.outcome))
        .PathOrNull("combined", written ? g.document.path : "")
        .TextOrNull("combined_sha256", written ? g.document.sha256 : "")
        .PathOrNull("map", written ? g.map : "")
        .Raw("damage_remains", written ? (g.damage_remains ? "true" : "false") : "null")
        .TextOrNull("combined_skip", SkipReasonName(g.skip))
        .TextOrNull("combined_reason", g.reason);
  }
  return o.Close();
}

}  // namespace tova::scan
