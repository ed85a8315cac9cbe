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
      return "unreadable";
  }
  return "unreadable";
}

std::string_view RecommendationName(Recommendation recommendation) {
  switch (recommendation) {
    case Recommendation::kNone:
      return "none";
    case Recommendation::kOrdinary:
      return "ordinary";
    case Recommendation::kDrastic:
      return "drastic";
    case Recommendation::kKeep:
      return "keep";
    case Recommendation::kCannot:
      return "cannot";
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
      return "failed";
  }
  return "";
}

}  // namespace tova::scan
