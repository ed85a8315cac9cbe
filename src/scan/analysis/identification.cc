#include "scan/analysis/identification.h"

namespace tova::scan {

Identification Identify(const FileReport& report) {
  Identification id;
  if (report.unreadable() || report.header_kind == HeaderKind::kNone) return id;
  const bool five_one = report.prefix_answers.version == 1;
  id.puid = five_one ? "x-fmt/394" : "x-fmt/393";
  id.format_name = five_one ? "WordPerfect for MS-DOS/Windows Document" : "WordPerfect for MS-DOS Document";
  id.format_version = five_one ? "5.1" : "5.0";
  id.basis = report.header_kind == HeaderKind::kSound ? "header" : report.header_basis;
  return id;
}

std::string_view ArchiveStatus(const FileReport& report) {
  if (report.unreadable()) return "unreadable";
  if (report.header_kind == HeaderKind::kNone && report.header != HeaderVerdict::kLocked) return "not-wp5";
  switch (report.recommendation) {
    case Recommendation::kNone:
      return "well-formed";
    case Recommendation::kOrdinary:
    case Recommendation::kDrastic:
    case Recommendation::kKeep:
      return "damaged";
    case Recommendation::kCannot:
      break;
  }
  return "not-well-formed";
}

}  // namespace tova::scan
