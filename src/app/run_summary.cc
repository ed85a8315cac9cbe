/*
 * Builds the one-line result text for both kinds of repair. The Ordinary Way's line takes its
 * counts from a tally filled one repair at a time, so it is right only once the repair has ended;
 * Drastic Surgery's line comes from a filled-in summary.
 */
#include "app/run_summary.h"

#include "util/shell_words.h"
#include "util/text.h"

namespace tova::app {

namespace {

// "no repairs", "1 repair", "1,234 repairs".
std::string Counted(int64_t count, const std::string& one, const std::string& many) {
  if (count == 0) return "no " + many;
  return GroupedNumberText(count) + " " + (count == 1 ? one : many);
}

std::string CopyLine(const std::string& output_name, const std::string& what) {
  return "Repaired copy: " + ShownName(output_name) + " (" + what + ")";
}

}  // namespace

// A written marker is itself a repair and raises both counts, so markers never exceed repairs.
void RepairTally::Record(const repair::Repair& repair) {
  ++repairs_;
  if (repair.kind == repair::RepairKind::kMarkerWritten) ++markers_;
}

// Without repairs the marker part is left out, as its count must be zero too; three repairs
// without a marker give "3 repairs, no **FIX** markers".
std::string OrdinaryWaySummary(const std::string& output_name, const RepairTally& tally) {
  std::string what = Counted(tally.repairs(), "repair", "repairs");
  if (tally.repairs() > 0) what += ", " + Counted(tally.markers(), "**FIX** marker", "**FIX** markers");
  return CopyLine(output_name, what);
}

std::string DrasticSurgerySummary(const std::string& output_name, const SurgerySummary& surgery) {
  // An offset of 14005 reads 000036B5.
  const std::string start = HexText(static_cast<uint32_t>(surgery.copied_from));
  std::string what = surgery.copied_nothing ? "Drastic Surgery: the prefix alone, offset " + start +
                                                  " lies past the input's last byte"
                                            : "Drastic Surgery from offset " + start;
  if (surgery.searched_backward) {
    what += ", where the backward search from " + HexText(static_cast<uint32_t>(surgery.search_from)) + " ended";
  }
  if (!surgery.donor_name.empty()) what += ", the prefix of " + ShownName(surgery.donor_name);
  return CopyLine(output_name, what);
}

}  // namespace tova::app
