#pragma once

// What a scan finds out about one file, and what a batch repair did with it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "repair/repair_report.h"
#include "surgery/evidence.h"
#include "scan/reader/wp5_reader.h"
#include "wp5/index_chain.h"

namespace tova::scan {

using surgery::HeaderKind;
using surgery::StartBasis;
using surgery::TextStart;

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

enum class Recommendation {
  kNone,      // no damage found: nothing to do
  kOrdinary,  // the Ordinary Way
  kDrastic,   // Drastic Surgery with the default prefix from a start of text
  kKeep,      // damage found, but the reader gets more from the file as it is than from any repair
  kCannot,    // TOVA cannot help (locked, no text start, too short, unreadable)
};
std::string_view RecommendationName(Recommendation recommendation);

// The answers the Ordinary Way's prefix questions get.
struct PrefixAnswers {
  bool wp5 = true;    // "Are you sure input file is a WP5 doc file?"
  int version = 0;    // "Is it 5.0, or 5.1?"
  bool locked = false;  // "Is input file locked (password protected)?"
};

// A repair that might be made of the file, and what the reader got from it.
struct Candidate {
  Recommendation way = Recommendation::kOrdinary;  // kOrdinary or kDrastic
  std::optional<int64_t> start;  // Drastic Surgery's start of text
  StartBasis basis = StartBasis::kPointer;  // what says the text starts there
  std::string answers;           // the keys for the Ordinary Way's questions
  ReaderVerdict reading;
};

// What --repair-into did with the file.
enum class RepairOutcome { kNotAsked, kRepaired, kSkipped, kFailed };
std::string_view RepairOutcomeName(RepairOutcome outcome);

struct FileReport {
  std::string path;      // as given or found by the walk
  std::string relative;  // its name under --repair-into
  HeaderVerdict header = HeaderVerdict::kUnreadable;
  std::string message;   // why the Ordinary Way gives up, or why the file is unreadable
  int64_t file_size = -1;
  std::string sha256;     // of the whole file ("" when not asked for)
  int64_t modified = -1;  // its time of last change, in seconds since 1970 (UTC)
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

  // What the file says of itself beyond the prefix check.
  HeaderKind header_kind = HeaderKind::kNone;
  std::string header_basis;   // why a header that is not sound counts as WP5's
  std::string pointer_doubt;  // why the pointer is not trusted ("" when it is)
  bool key_is_damage = false;
  std::vector<TextStart> starts;  // where the text may start, the likeliest first

  // The answers the Ordinary Way gets, and the keys that give them to tova
  // from a pipe ("" when it asks nothing).
  PrefixAnswers prefix_answers;
  std::string answers;

  Recommendation recommendation = Recommendation::kCannot;
  // With kDrastic: where the copy starts, and what says so.
  std::optional<int64_t> drastic_start;
  std::optional<StartBasis> start_basis;

  // What the reader got from the file as it is, and from each repair that
  // might be made of it (none asked: a file with no damage found is not
  // read); the one chosen (-1: none), and why.
  ReaderVerdict input_reading;
  std::vector<Candidate> candidates;
  int chosen = -1;
  std::string reason;
  std::string command;  // the tova command line that makes the repair
  std::string hint;     // a word on what else might be done

  RepairOutcome outcome = RepairOutcome::kNotAsked;
  std::string repaired_to;     // the file written, when kRepaired
  std::string repaired_sha256;  // and its checksum and size
  int64_t repaired_size = -1;
  std::string outcome_reason;  // why skipped or failed

  // The reader's text (--text-into) and ODT (--odt-into) of the document, or
  // of its repair.
  struct Export {
    std::string kind;  // "text" or "odt"
    RepairOutcome outcome = RepairOutcome::kNotAsked;
    std::string path;  // the file written, when kRepaired
    std::string sha256;
    int64_t size = -1;
    std::string reason;  // why skipped or failed
    std::string read_from;  // "the file as it is" or the repair's way
  };
  std::vector<Export> exports;

  bool unreadable() const { return header == HeaderVerdict::kUnreadable; }
  bool sound() const { return recommendation == Recommendation::kNone; }
};

}  // namespace tova::scan
