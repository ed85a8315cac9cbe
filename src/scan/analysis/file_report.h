#pragma once

// What a scan finds out about one file and what it does with it, a part
// for each stage that fills it in: the walk's listing, the file's facts,
// the triage's findings, the reader's readings, the decision, and the
// copies written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "repair/repair_report.h"
#include "util/file.h"
#include "scan/analysis/repair_plan.h"
#include "scan/reader/reader.h"
#include "wp5/index_chain.h"

namespace tova::scan {

// The header, judged as the Ordinary Way's prefix check judges it, in that
// order: a header that is not a WP5 header (or a file of fewer than 16
// bytes) says so first, whatever else is wrong with it.
enum class HeaderVerdict {
  kWp5,
  kNotWp5,
  kLocked,
  kPointerNegative,
  kPointerPastEnd,   // fewer than two bytes of text follow it
  kPointerBelow16,   // into the header itself: the text is taken to start at 16
  kUnreadable,       // the file could not be opened or read
};
std::string_view HeaderVerdictName(HeaderVerdict verdict);

// The file as the walk lists it.
struct Listing {
  std::string path;      // as given or found by the walk
  std::string relative;  // its name under --repair-into
  int root = -1;         // a walked file: the walk's folder, relative its path beneath it
  // Where the file is opened: beneath the walk's folder, where it was found.
  InputPlace place() const { return {path, root, root >= 0 ? relative : ""}; }
};

// The file's own facts, as read.
struct Facts {
  int64_t size = -1;
  int64_t modified = -1;  // its time of last change, in seconds since 1970 (UTC)
  std::string sha256;     // of the whole file ("" when not asked for)
};

// What the triage finds: the Ordinary Way's prefix check and its run into
// nothing, and what the file says of itself beyond them.
struct Findings {
  HeaderVerdict header = HeaderVerdict::kUnreadable;
  std::string message;  // why the Ordinary Way gives up, or why the file is unreadable
  std::optional<int32_t> pointer;      // the header's document pointer
  std::optional<int32_t> prefix_size;  // where the text starts
  std::optional<int64_t> text_size;
  // Absent where there is no chain to judge: a locked document's prefix is
  // ciphered, and a file without a header has none.
  std::optional<wp5::IndexChainVerdict> index_chain;

  // The repairs of the Ordinary Way. Kept only when asked for, and at most
  // so many; the counts cover them all.
  std::vector<repair::Repair> repairs;
  int64_t repair_count = 0;
  int64_t bytes_dropped = 0;
  int64_t bytes_added = 0;
  bool cut_short = false;  // the file ends inside a code of its text
  // Where the Ordinary Way first finds damage in the text (-1: nowhere),
  // and how many variable-length codes of the text (not inside another) it
  // drops with the bytes up to the next of their kind.
  int64_t first_damage = -1;
  int64_t codes_dropped = 0;
  bool drops_codes_anywhere = false;  // inside codes that hold text too
  // What the end of the text shows without being damage: a run of zero
  // bytes (a wiped last sector) and where it starts, or a last word cut
  // off. Either way the end of the document may be lost.
  int64_t end_zeros = 0;
  int64_t end_zeros_at = -1;
  bool ends_in_word = false;

  HeaderKind header_kind = HeaderKind::kNone;
  std::string header_basis;   // why a header that is not sound counts as WP5's
  std::string pointer_doubt;  // why the pointer is not trusted ("" when it is)
  bool key_is_damage = false;
  std::vector<TextStart> starts;  // where the text may start, the likeliest first

  // The answers the Ordinary Way gets, and the keys that give them to tova
  // from a pipe ("" when it asks nothing).
  PrefixAnswers prefix_answers;
  std::string answer_keys;

  bool unreadable() const { return header == HeaderVerdict::kUnreadable; }
};

// A document judged by structure: whether the scan finds damage in it, and
// what a strict reader gets from it (copy_scan.h).
struct CopyVerdict {
  bool sound = false;
  int64_t strict_words = 0;
};

// A repair that might be made of the file, what the reader got from it,
// how it scans, and the real words of the file's reading it lacks.
struct Candidate {
  RepairPlan plan;
  ReaderVerdict reading;
  CopyVerdict scan;
  int64_t words_lost = 0;   // words of the file's reading the repair's lacks, not where it wrote **FIX**
  int64_t words_gone = 0;   // ... and where it did: damaged bytes read as words
  std::string lost_sample;  // the first of those lost, quoted: 'Sluwe Sjaantje'
};

// A stretch of the two readings set side by side (word_diff.h), for the
// report: kind and text.
struct ReadingPart {
  std::string change;  // "same", "gained", "gone", "lost", "marker"
  std::string text;
};

// What the reader got from the file as it is and from each repair that
// might be made of it (none asked: a file with no damage found is not
// read).
struct Readings {
  ReaderVerdict as_is;
  int64_t words_from_prefix = 0;      // of as_is.words, read out of prefix bytes
  std::optional<int64_t> strict_words;  // what a strict reader gets from the file as it is
  std::vector<Candidate> candidates;
  // The file's reading beside the best candidate's, from the start, so many
  // words of it; cut says there is more.
  std::vector<ReadingPart> diff;
  bool diff_cut = false;
};

enum class Recommendation {
  kNone,    // no damage found: nothing to do
  kRepair,  // the decision's plan
  kKeep,    // damage found, but the file as it is reads better than any repair
  kCannot,  // TOVA cannot help (locked, no text start, too short, unreadable)
};
// "none", "keep", "cannot"; a repair by its way's name ("ordinary", "drastic").
std::string_view RecommendationName(Recommendation recommendation, const std::optional<RepairPlan>& plan);

// What made the decision: the evidence alone, or the reader's readings.
enum class DecidedBy { kEvidence, kReader };
std::string_view DecidedByName(DecidedBy by);  // "evidence", "reader"

struct Decision {
  Recommendation recommendation = Recommendation::kCannot;
  std::optional<RepairPlan> plan;  // with kRepair
  DecidedBy by = DecidedBy::kEvidence;
  int chosen = -1;                 // the candidate chosen (-1: none)
  int best = -1;                   // the best candidate, chosen or not (-1: none)
  std::string reason;              // why, where the reader weighed the repairs
  std::string hint;                // a word on what else might be done
  bool repairs() const { return recommendation == Recommendation::kRepair; }
  bool repairs_by(RepairWay way) const { return repairs() && plan->way == way; }
};

// What became of a file to be written (a repaired copy or an export).
enum class RepairOutcome { kNotAsked, kRepaired, kSkipped, kFailed };
std::string_view RepairOutcomeName(RepairOutcome outcome);

// Why a file was not written.
enum class SkipReason {
  kNone,
  kUnchanged,  // a file with the very bytes is there already
  kExists,     // another file is there (--force replaces it)
  kKept,       // the file as it is reads better than any repair
  kCannot,     // TOVA cannot help it
  kNotWp5,     // its header would have to be vouched for (--assume-wp5)
  kTaken,      // the place is one of the run's files, or another copy's
  kUnread,     // an export: the reader cannot read the document
};

// "unchanged", "exists", "kept", "cannot", "not-wp5", "taken", "unread";
// "" for kNone.
std::string_view SkipReasonName(SkipReason reason);

// A file written for the scanned one, or not.
struct Written {
  RepairOutcome outcome = RepairOutcome::kNotAsked;
  SkipReason skip = SkipReason::kNone;  // with kSkipped
  std::string path;  // the file written, when kRepaired
  std::string sha256;
  int64_t size = -1;
  std::string reason;  // why skipped or failed
};

// What the reader reads of the document, handed over.
enum class ExportKind { kText, kOdt };
std::string_view ExportKindName(ExportKind kind);  // "text", "odt"

struct Export {
  ExportKind kind = ExportKind::kText;
  Written written;
  // Read from the file as it is, or from the decision's repair.
  bool from_repair = false;
};

struct FileReport {
  Listing listing;
  Facts facts;
  Findings findings;
  Readings readings;
  Decision decision;
  Written copy;  // --repair-into
  std::optional<CopyVerdict> copy_scan;  // the copy written, scanned again
  std::vector<Export> exports;

  const std::string& path() const { return listing.path; }
  bool unreadable() const { return findings.unreadable(); }
  bool sound() const { return decision.recommendation == Recommendation::kNone; }
};

}  // namespace tova::scan
