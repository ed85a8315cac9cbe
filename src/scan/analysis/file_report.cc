/*
 * Turns the report's enums into the fixed words that name them. Each switch lists its enumerators
 * without a default, so a compiler can warn when a new one is left out; the last enumerator breaks
 * to the return below the switch, which also answers for a value outside the enum. Only the name
 * of a repair depends on more than the enum, as it comes from the plan's way.
 */
#include "scan/analysis/file_report.h"

namespace tova::scan {

std::string_view HeaderVerdictName(HeaderVerdict verdict) {
  switch (verdict) {
    case HeaderVerdict::kWp5:
      return "wp5";
    case HeaderVerdict::kNotWp5:
      return "not-wp5";
    case HeaderVerdict::kLocked:
      return "locked";
    case HeaderVerdict::kPointerNegative:
      return "pointer-negative";
    case HeaderVerdict::kPointerPastEnd:
      return "pointer-past-end";
    case HeaderVerdict::kPointerBelow16:
      return "pointer-below-16";
    case HeaderVerdict::kUnreadable:
      break;
  }
  return "unreadable";
}

std::string_view RecommendationName(Recommendation recommendation, const std::optional<RepairPlan>& plan) {
  switch (recommendation) {
    case Recommendation::kNone:
      return "none";
    case Recommendation::kRepair:
      // A repair without a plan has no way to name, so it falls back to "cannot" instead of
      // reading an empty optional.
      return plan ? RepairWayName(plan->way) : "cannot";
    case Recommendation::kKeep:
      return "keep";
    case Recommendation::kCannot:
      break;
  }
  return "cannot";
}

std::string_view RepairOutcomeName(RepairOutcome outcome) {
  switch (outcome) {
    case RepairOutcome::kNotAsked:
      return "";
    case RepairOutcome::kRepaired:
      return "repaired";
    case RepairOutcome::kSkipped:
      return "skipped";
    case RepairOutcome::kFailed:
      break;
  }
  return "failed";
}

// With two enumerators a conditional is enough; a third would silently be called "evidence" here.
std::string_view DecidedByName(DecidedBy by) { return by == DecidedBy::kReader ? "reader" : "evidence"; }

std::string_view SkipReasonName(SkipReason reason) {
  switch (reason) {
    case SkipReason::kNone:
      return "";
    case SkipReason::kUnchanged:
      return "unchanged";
    case SkipReason::kExists:
      return "exists";
    case SkipReason::kKept:
      return "kept";
    case SkipReason::kCannot:
      return "cannot";
    case SkipReason::kNotWp5:
      return "not-wp5";
    case SkipReason::kTaken:
      return "taken";
    case SkipReason::kUnread:
      break;
  }
  return "unread";
}

std::string_view ExportKindName(ExportKind kind) { return kind == ExportKind::kText ? "text" : "odt"; }

}  // namespace tova::scan
