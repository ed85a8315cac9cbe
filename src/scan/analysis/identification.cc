#include "scan/analysis/identification.h"

namespace tova::scan {

Identification Identify(const FileReport& report) {
  Identification id;
  const Findings& f = report.findings;
  if (f.unreadable() || f.header_kind == HeaderKind::kNone) return id;
  const bool five_one = f.prefix_answers.version == 1;
  id.puid = five_one ? "x-fmt/394" : "x-fmt/393";
  id.format_name = five_one ? "WordPerfect for MS-DOS/Windows Document" : "WordPerfect for MS-DOS Document";
  id.format_version = five_one ? "5.1" : "5.0";
  id.basis = f.header_kind == HeaderKind::kSound ? "header" : f.header_basis;
  return id;
}

std::string_view ArchiveStatusName(ArchiveStatus status) {
  switch (status) {
    case ArchiveStatus::kWellFormed:
      return "well-formed";
    case ArchiveStatus::kDamaged:
      return "damaged";
    case ArchiveStatus::kNotWellFormed:
      return "not-well-formed";
    case ArchiveStatus::kNotWp5:
      return "not-wp5";
    case ArchiveStatus::kUnreadable:
      break;
  }
  return "unreadable";
}

ArchiveStatus StatusOf(const FileReport& report) {
  const Findings& f = report.findings;
  if (f.unreadable()) return ArchiveStatus::kUnreadable;
  if (f.header_kind == HeaderKind::kNone && f.header != HeaderVerdict::kLocked) return ArchiveStatus::kNotWp5;
  switch (report.decision.recommendation) {
    case Recommendation::kNone:
      return ArchiveStatus::kWellFormed;
    case Recommendation::kRepair:
    case Recommendation::kKeep:
      return ArchiveStatus::kDamaged;
    case Recommendation::kCannot:
      break;
  }
  return ArchiveStatus::kNotWellFormed;
}

}  // namespace tova::scan
