#pragma once

// The record of every file a run writes, so that each is a preservation
// event an archive can keep: DIR/tova-manifest.jsonl, one JSON object a
// line, appended to by every run and never rewritten. A line names the
// source and the file written with their checksums and sizes, how it was
// made (the tova command line that makes it again, where one does), the
// events it records by their PREMIS types (recovery or migration, the
// validation of the source and of the copy, the message digests), the
// agents, and where and when the run stood. At the end of a run the
// sources of its copies are hashed again, each a fixity check.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scan/analysis/repair_plan.h"

namespace tova::scan {

inline constexpr const char* kManifestName = "tova-manifest.jsonl";

// The manifest of shard K of N runs (--shard K/N), "tova-manifest.K-of-N.jsonl",
// so that the shards of one run that write into one folder keep apart;
// kManifestName for a whole run (N = 1).
std::string ManifestName(int shard_index, int shard_count);
// Whether a file's name is that of a manifest, of a whole run or a shard's.
bool IsManifestName(std::string_view name);

// What a line records: a repaired copy, the reader's text or ODT, a check
// of a source's checksum at the end of the run, or one document combined
// of several damaged copies of it (--copies).
enum class ManifestKind { kRepair, kText, kOdt, kFixity, kCombined };
// "repair", "text", "odt", "fixity", "combined".
std::string_view ManifestKindName(ManifestKind kind);

// How an event came out, as PREMIS names it.
enum class EventOutcome { kSuccess, kWarning, kFail };
std::string_view EventOutcomeName(EventOutcome outcome);  // "success", "warning", "fail"

// An event a line records.
enum class EventType { kRecovery, kMigration, kValidation, kMessageDigestCalculation, kFixityCheck };
// "recovery", ...; and its URI in the Library of Congress's vocabulary of
// PREMIS event types.
std::string_view EventTypeName(EventType type);
std::string_view EventTypeUri(EventType type);

struct Event {
  EventType type = EventType::kRecovery;
  EventOutcome outcome = EventOutcome::kSuccess;
  std::string object;  // "source" or "written": what it is about
  std::string detail;
};

// A file a line's file was made of.
struct ManifestSource {
  std::string path;
  std::string sha256;
  int64_t size = -1;
};

struct ManifestEntry {
  ManifestKind kind = ManifestKind::kRepair;
  std::string source;  // of a combined document, the first of its sources
  std::string source_sha256;
  int64_t source_size = -1;
  std::vector<ManifestSource> sources;  // of a combined document, every copy it was made of
  std::string written;  // "" for a fixity check
  std::string written_sha256;
  int64_t written_size = -1;
  std::string command;  // "" where no tova command makes it
  // The repair the document was had by; none: the file as it is ("as-is").
  std::optional<RepairPlan> plan;
  std::vector<Event> events;
};

// Where and when the run stood, on every line: names of sources are as the
// run was given them, from that folder.
struct RunFacts {
  std::string folder;  // the working folder (absolute)
  std::string host;
  int64_t started = -1;  // seconds since 1970, UTC
  bool reader = true;    // libwpd read the files: an agent of the run
};
RunFacts TheRunsFacts(int64_t started, bool reader);

std::string ManifestLine(const ManifestEntry& entry, const RunFacts& run, int64_t now);

// The manifests of a run, one a folder, opened for appending when first
// written to. Safe from any thread, and from other runs appending to the
// same file: a line goes in whole or not at all.
class Manifests {
 public:
  // Each folder's manifest is the file of that name in it.
  explicit Manifests(RunFacts run, std::string name = kManifestName) : run_(std::move(run)), name_(std::move(name)) {}
  ~Manifests();
  // Appends entry to folder's manifest: "" or why it could not. A manifest
  // that does not end in a line end (a run stopped in the middle of one)
  // gets one first; a line the file system takes only in part is taken
  // back.
  std::string Append(const std::string& folder, const ManifestEntry& entry);
  // How many lines this run has appended, in every manifest.
  size_t Appended();

 private:
  RunFacts run_;
  const std::string name_;
  std::mutex mutex_;
  std::map<std::string, int> open_;  // folder: descriptor
  size_t appended_ = 0;
};

}  // namespace tova::scan
