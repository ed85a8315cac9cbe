#pragma once

// What an archive records of a file: its format as PRONOM identifies it,
// and a validator's tri-state verdict with the reasons for damage.

#include <string>
#include <string_view>
#include <vector>

#include "scan/analysis/file_report.h"

namespace tova::scan {

// The version of the shape of the JSON records and the manifest's lines; it
// grows when a field changes or goes.
inline constexpr int kReportSchema = 2;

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

// The kinds of damage the triage found, for an archive to count and sort
// by.
enum class DamageKind {
  kHeader,      // a header that is not a WP5 header, where the rest says WP5
  kLostPrefix,  // no header or index, the text found further on
  kPointer,     // the document pointer is not to be trusted
  kKey,         // an encryption key on a document that reads plain
  kIndexChain,  // the index chain is broken
  kText,        // damage in the document text
  kCutShort,    // the file ends inside a code
};
// "header", "lost-prefix", "pointer", "key", "index-chain", "text",
// "cut-short".
std::string_view DamageKindName(DamageKind kind);
std::vector<DamageKind> DamageOf(const Findings& findings);

// What the bytes show of a file without being damage: "ends in 487 zero
// bytes: its end may be lost", at the offset where that starts.
struct Warning {
  int64_t offset = 0;
  std::string message;
};
std::vector<Warning> WarningsOf(const Findings& findings, int64_t size);

}  // namespace tova::scan
