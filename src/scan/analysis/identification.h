#pragma once

// What an archive records of a file: its format as PRONOM identifies it,
// and a validator's tri-state verdict with the reasons for damage.

#include <string>
#include <string_view>

#include "scan/analysis/file_report.h"

namespace tova::scan {

// The version of the shape of the JSON records and the manifest's lines; it
// grows when a field changes or goes.
inline constexpr int kReportSchema = 1;

inline constexpr std::string_view kWp5Mime = "application/vnd.wordperfect";

struct Identification {
  std::string puid;            // "x-fmt/393" (5.0) or "x-fmt/394" (5.1); "" for no WP5 document
  std::string format_name;     // PRONOM's name of the format
  std::string format_version;  // "5.0" or "5.1"
  std::string basis;           // what says it is one: "header", or what stands in for it
};

Identification Identify(const FileReport& report);

enum class ArchiveStatus {
  kWellFormed,     // no damage found
  kDamaged,        // something can be had back
  kNotWellFormed,  // TOVA cannot help, a locked document included
  kNotWp5,
  kUnreadable,
};
// "well-formed", "damaged", "not-well-formed", "not-wp5", "unreadable".
std::string_view ArchiveStatusName(ArchiveStatus status);

ArchiveStatus StatusOf(const FileReport& report);

}  // namespace tova::scan
