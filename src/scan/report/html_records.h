#pragma once

// The records of a scan read back from its JSON Lines, for the HTML page:
// the fields the page shows, typed by the names the records use (their
// contract), not by the scan's own types. Fields a record lacks are empty (or
// absent where the page tells "not recorded" from "none"), so that records
// of an older scan make a page too.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/reader/word_diff.h"

namespace tova::scan {

// The archive's verdict on a file, as the record's "status" names it.
enum class RecordStatus : uint8_t { kWellFormed, kDamaged, kNotWellFormed, kNotWp5, kUnreadable };
inline constexpr int kRecordStatusCount = 5;
// "well-formed", "damaged", "not-well-formed", "not-wp5", "unreadable".
std::string_view RecordStatusName(RecordStatus status);

// What the record advises, as its "recommendation" names it: a repair by
// the prefix its way keeps (kOrdinary: the Ordinary Way and the ways built
// on it) or writes anew (kDrastic).
enum class RecordedAdvice : uint8_t { kNone, kOrdinary, kDrastic, kKeep, kCannot };
// "none", "ordinary", "drastic", "keep", "cannot".
std::string_view RecordedAdviceName(RecordedAdvice advice);

// What became of the copy, as the record's "repair_outcome" names it.
enum class RecordedOutcome : uint8_t { kNone, kRepaired, kSkipped, kFailed };
// "" (none), "repaired", "skipped", "failed".
std::string_view RecordedOutcomeName(RecordedOutcome outcome);

struct OffsetMessage {
  int64_t offset = 0;
  std::string message;
};

struct RecordedRepair {
  std::string kind;
  int64_t input_offset = 0;
  int64_t output_offset = 0;
  int64_t dropped = 0;
  int64_t added = 0;
  int64_t code = 0;
  int64_t subgroup = 0;
};

struct RecordedCandidate {
  std::string way;  // as the record names it (RepairWayName)
  std::optional<int64_t> start;
  std::string basis;
  std::string answers;
  std::optional<int64_t> words;
  std::string reader_status;
};

struct RecordedExport {
  std::string kind;     // "text" or "odt"
  std::string outcome;  // "repaired", "skipped", "failed"
  std::string path;     // the file written (bytes)
  std::string reason;
};

struct RecordedStretch {
  ReadingChange change = ReadingChange::kSame;
  std::string text;
};

struct PageRecord {
  int64_t line = 0;    // its line in the JSON Lines text, from 1
  int64_t schema = 0;  // the version of the record's shape
  std::string path;    // the file's name as the scan had it, bytes
  std::string puid, format_name, format_version, basis;
  RecordStatus status = RecordStatus::kUnreadable;
  std::string sha256, modified;
  std::string header, message;
  std::optional<int64_t> size, pointer, prefix_size, text_size;
  std::string index_chain, index_chain_problem;
  std::vector<OffsetMessage> messages;
  std::vector<OffsetMessage> warnings;
  std::vector<RecordedRepair> repairs;
  int64_t repair_count = 0;
  int64_t bytes_dropped = 0;
  int64_t bytes_added = 0;
  bool cut_short = false;
  RecordedAdvice recommendation = RecordedAdvice::kCannot;
  std::optional<int64_t> start;
  std::string start_basis;
  std::string command, hint;
  std::string header_kind, header_basis, pointer_doubt;
  bool key_is_damage = false;
  std::optional<int64_t> words;
  std::string input_reader_status;
  std::vector<RecordedCandidate> candidates;
  std::optional<int64_t> chosen;
  std::string reason;
  std::string decided_by;   // "evidence" or "reader"
  std::string copy_status;  // the copy scanned again: "well-formed" or "damaged"
  // Whether the run made copies (the record has "repair_outcome"): a
  // triage only says what is to be done.
  bool repair_run = false;
  RecordedOutcome outcome = RecordedOutcome::kNone;
  std::string repaired_to;  // bytes
  std::string repair_reason;
  std::string repair_skip;  // why a copy was not written, by name (SkipReasonName)
  // The kinds of damage found; absent where the record does not say.
  std::optional<std::vector<std::string>> damage;
  std::vector<RecordedExport> exports;
  std::vector<RecordedStretch> reading_diff;
  bool reading_diff_cut = false;
};

// The records of JSON Lines text in the order of its lines, blank lines
// skipped, and the lines of the groups of copies the scan found
// (copy_group_lines.h), which are no file's record. At the first line that
// is neither the reading stops, error saying where and why: "line 3: ...",
// after source where one is given ("run.jsonl:3: ...").
// A group of copies of one document, as its record names it.
struct RecordedGroup {
  int64_t line = 0;  // its line in the JSON Lines text, from 1
  int64_t number = 0;
  std::vector<std::string> files;  // bytes
  std::string command;
  std::string outcome;   // "" where the run combined nothing
  std::string combined;  // the document combined (bytes), where written
  std::string map;
  std::string reason;    // why none was written
};

struct RecordsRead {
  std::vector<PageRecord> records;
  std::vector<RecordedGroup> groups;
  std::string error;  // "" when every line was read
};
RecordsRead ReadPageRecords(std::string_view json_lines, std::string_view source = "");

}  // namespace tova::scan
