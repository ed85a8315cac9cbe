#pragma once

// The groups of copies of one document a scan finds (--copies), in the
// report: in text, a section after the files' lines; in JSON Lines, a record
// a group after the files' records, told apart from them by its "record"
// ("copy-group") and by having no "file". With --repair-into, what became
// of the document combined of each group.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scan/analysis/file_report.h"

namespace tova::scan {

// The value of "record" that marks a group's line of JSON Lines.
inline constexpr std::string_view kCopyGroupRecord = "copy-group";

// What became of a group's combined document.
enum class GroupCombineOutcome : uint8_t {
  kNotAsked,  // no --repair-into
  kWritten,   // the document and its map were written
  kSkipped,   // a file is in its way, or it is there already (skip says which)
  kRefused,   // the combine refused the files (reason says why)
  kIdentical, // every file holds the very same bytes: there is nothing to combine
  kFailed,    // it could not be written
};
// "", "written", "skipped", "refused", "identical", "failed".
std::string_view GroupCombineOutcomeName(GroupCombineOutcome outcome);

struct CopyGroupReport {
  int number = 0;                    // from 1, in the order of the groups' first files
  std::vector<std::string> members;  // the files, in the report's order
  size_t combined_of = 0;            // of them, those the combine was given (the first of each bytes)
  std::string command;               // the tova-scan combine command line that combines them
  GroupCombineOutcome outcome = GroupCombineOutcome::kNotAsked;
  SkipReason skip = SkipReason::kNone;  // with kSkipped
  Written document;                  // with kWritten: the document combined
  std::string map;                   // ... and its map
  bool damage_remains = false;       // ... where the combine says damage may remain
  std::string reason;                // why none was written
};

// The section of the text report: a heading line and a few lines a group,
// each with its line end ("" without groups).
std::string CopyGroupText(const std::vector<CopyGroupReport>& groups);

// A group's record of JSON Lines (no line end): "record", "schema",
// "group", "files", "combined_of", "command", and with --repair-into
// "combined_outcome", "combined", "combined_sha256", "map",
// "damage_remains", "combined_skip" and "combined_reason".
std::string CopyGroupJson(const CopyGroupReport& group, bool repair_into);

}  // namespace tova::scan
