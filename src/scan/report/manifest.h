#pragma once

// The record of every file a run writes, so that each is a preservation
// event an archive can keep: DIR/tova-manifest.jsonl, one JSON object a
// line, appended to by every run and never rewritten. A line names the
// source and the file written with their checksums and sizes, how it was
// made (the tova command line that makes it again, where one does), the
// version of TOVA and the time.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "scan/analysis/repair_plan.h"

namespace tova::scan {

inline constexpr const char* kManifestName = "tova-manifest.jsonl";

// The manifest of shard K of N runs (--shard K/N), "tova-manifest.K-of-N.jsonl",
// so that the shards of one run that write into one folder keep apart;
// kManifestName for a whole run (N = 1).
std::string ManifestName(int shard_index, int shard_count);
// Whether a file's name is that of a manifest, of a whole run or a shard's.
bool IsManifestName(std::string_view name);

// What a line records: a repaired copy, or the reader's text or ODT.
enum class ManifestKind { kRepair, kText, kOdt };
std::string_view ManifestKindName(ManifestKind kind);  // "repair", "text", "odt"

struct ManifestEntry {
  ManifestKind kind = ManifestKind::kRepair;
  std::string source;
  std::string source_sha256;
  int64_t source_size = -1;
  std::string written;
  std::string written_sha256;
  int64_t written_size = -1;
  std::string command;  // "" where no tova command makes it
  // The repair the document was had by; none: the file as it is ("as-is").
  std::optional<RepairPlan> plan;
};

std::string ManifestLine(const ManifestEntry& entry, int64_t now);

// The manifests of a run, one a folder, opened for appending when first
// written to. Safe from any thread.
class Manifests {
 public:
  // Each folder's manifest is the file of that name in it.
  explicit Manifests(std::string name = kManifestName) : name_(std::move(name)) {}
  ~Manifests();
  // Appends entry to folder's manifest; "" or why it could not.
  std::string Append(const std::string& folder, const ManifestEntry& entry);

 private:
  const std::string name_;
  std::mutex mutex_;
  std::map<std::string, int> open_;  // folder: descriptor
};

}  // namespace tova::scan
