#pragma once

// A repair that may be made of a file: the way, where Drastic Surgery takes
// the text from, and the answers the Ordinary Way's questions get. One plan
// makes one set of bytes, has one name, and, where tova can make it, one
// tova command that makes it again. A new way of repairing is a new
// RepairWay and its case in each of the functions here.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "repair/stream_buffers.h"
#include "surgery/evidence.h"
#include "util/file.h"
#include "util/outcome.h"

namespace tova::scan {

using surgery::HeaderKind;
using surgery::StartBasis;
using surgery::TextStart;

enum class RepairWay : uint8_t {
  kOrdinary,  // the Ordinary Way with the answers found
  kDrastic,   // Drastic Surgery with the default prefix from a start of text
  // The Ordinary Way, with the runs of text it drops along with a broken
  // code put back (kept_text.h). tova does not make it.
  kOrdinaryKeepingText,
  // The Ordinary Way on the input with the damaged length words of codes
  // mended from their trailers first (trailer_lengths.h). Nor this.
  kOrdinaryMendingLengths,
  // Drastic Surgery, then the Ordinary Way on what it made: a prefix in
  // doubt and damage in the text.
  kDrasticThenOrdinary,
};
// "ordinary", "drastic", "ordinary-keeping-text", "ordinary-mending-lengths",
// "drastic-then-ordinary": the recommendation's name in reports.
std::string_view RepairWayName(RepairWay way);
// The way a report names, or none.
std::optional<RepairWay> RepairWayNamed(std::string_view name);
// The way in words: "the Ordinary Way", "the Ordinary Way keeping text", ...,
// "Drastic Surgery".
std::string_view RepairWayText(RepairWay way);
// Whether the way keeps the document's own prefix (the Ordinary Way and the
// ways built on it), where Drastic Surgery writes a new one and takes the
// text from its plan's start.
bool KeepsThePrefix(RepairWay way);

// The answers the Ordinary Way's prefix questions get.
struct PrefixAnswers {
  bool wp5 = true;      // "Are you sure input file is a WP5 doc file?"
  int version = 0;      // "Is it 5.0, or 5.1?"
  bool locked = false;  // "Is input file locked (password protected)?"
  bool operator==(const PrefixAnswers&) const = default;
};

struct RepairPlan {
  RepairWay way = RepairWay::kOrdinary;
  // Drastic Surgery (and the ways that keep no prefix): the start of text,
  // and what says the text starts there. The Ordinary Way mending lengths:
  // where the text starts.
  int64_t start = 0;
  StartBasis basis = StartBasis::kPointer;
  // The Ordinary Way: its answers, and the keys that give them to tova from
  // a pipe ("" when it asks nothing).
  PrefixAnswers answers;
  std::string keys;
  // Then the stray items of damage taken out of the text (stray_items.h):
  // a finish of any way's bytes, which tova does not make.
  bool strays_out = false;
  bool operator==(const RepairPlan&) const = default;
};

// The plan's repair of input into output (open and empty), as tova makes
// it for the same answers and start.
Status MakeRepair(const RepairPlan& plan, File& input, File& output, repair::StreamBuffers& buffers);
// The same in memory: the repair's bytes, or the failure.
Result<std::vector<uint8_t>> MakeRepair(const RepairPlan& plan, std::span<const uint8_t> input,
                                        repair::StreamBuffers& buffers);

// The plan in words: "the Ordinary Way", "Drastic Surgery from 4D2 hex",
// "the Ordinary Way, stray bytes and codes taken out".
std::string PlanName(const RepairPlan& plan);

// The tova command line that makes the plan's repair of input into output:
// `tova IN OUT`, with the keys piped in front where the Ordinary Way asks
// questions, or `tova IN OUT -dHEX`. Names are quoted for the shell. Empty
// for a repair tova does not make.
std::string TovaCommand(const RepairPlan& plan, const std::string& input, const std::string& output);

}  // namespace tova::scan
