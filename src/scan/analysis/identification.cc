/*
 * Restates a finished report in an archive's terms: the format, one overall status, the kinds of
 * damage and the warnings. Identify and StatusOf take the whole report, while DamageOf and
 * WarningsOf need only the findings, the latter with the file's size. Nothing here reads the file,
 * so triage must have filled in the findings, and StatusOf needs the decision made as well.
 */
#include "scan/analysis/identification.h"

namespace tova::scan {

Identification Identify(const FileReport& report) {
  Identification id;
  const Findings& f = report.findings;
  // Without a WP5 header of some kind the identification goes back as constructed, claiming no
  // format.
  if (f.unreadable() || f.header_kind == HeaderKind::kNone) return id;
  // Any version other than 1 counts as 5.0.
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
  // Must come first: fresh findings are unreadable with header kind kNone, and would otherwise
  // pass for not-wp5.
  if (f.unreadable()) return ArchiveStatus::kUnreadable;
  // A locked file gets past this even with header kind kNone; where the evidence's kCannot stands,
  // it ends as not-well-formed.
  if (f.header_kind == HeaderKind::kNone && f.header != HeaderVerdict::kLocked) return ArchiveStatus::kNotWp5;
  switch (report.decision.recommendation) {
    case Recommendation::kNone:
      return ArchiveStatus::kWellFormed;
    case Recommendation::kRepair:
    // Keeping the file means only that no repair reads better, so it still counts as damaged.
    case Recommendation::kKeep:
      return ArchiveStatus::kDamaged;
    case Recommendation::kCannot:
      break;
  }
  return ArchiveStatus::kNotWellFormed;
}

std::string_view DamageKindName(DamageKind kind) {
  switch (kind) {
    case DamageKind::kHeader:
      return "header";
    case DamageKind::kLostPrefix:
      return "lost-prefix";
    case DamageKind::kPointer:
      return "pointer";
    case DamageKind::kKey:
      return "key";
    case DamageKind::kIndexChain:
      return "index-chain";
    case DamageKind::kText:
      return "text";
    case DamageKind::kCutShort:
      break;
  }
  return "cut-short";
}

// Kinds add up in a fixed order: a damaged header, a doubted pointer and first_damage at 812 give
// header, pointer, text.
std::vector<DamageKind> DamageOf(const Findings& f) {
  std::vector<DamageKind> kinds;
  if (f.unreadable() || f.header_kind == HeaderKind::kNone) return kinds;
  if (f.header_kind == HeaderKind::kDamaged) kinds.push_back(DamageKind::kHeader);
  if (f.header_kind == HeaderKind::kLostPrefix) kinds.push_back(DamageKind::kLostPrefix);
  if (!f.pointer_doubt.empty()) kinds.push_back(DamageKind::kPointer);
  if (f.key_is_damage) kinds.push_back(DamageKind::kKey);
  if (f.index_chain && !f.index_chain->sound) kinds.push_back(DamageKind::kIndexChain);
  // Offset 0 is a real place; -1 stands for no damage.
  if (f.first_damage >= 0) kinds.push_back(DamageKind::kText);
  if (f.cut_short) kinds.push_back(DamageKind::kCutShort);
  return kinds;
}

std::vector<Warning> WarningsOf(const Findings& f, int64_t size) {
  std::vector<Warning> warnings;
  if (f.unreadable() || f.header_kind == HeaderKind::kNone || !f.prefix_size) return warnings;
  // Zeros take precedence over a cut word, so at most one warning comes back.
  if (f.end_zeros > 0) {
    warnings.push_back({f.end_zeros_at, "ends in " + std::to_string(f.end_zeros) + " zero bytes: its end may be lost"});
  } else if (f.ends_in_word) {
    // Points at the last byte: 1199 for a size of 1200. The size must be known, as Facts starts it
    // at -1.
    warnings.push_back({size - 1, "ends inside a word: its end may be lost"});
  }
  return warnings;
}

}  // namespace tova::scan
