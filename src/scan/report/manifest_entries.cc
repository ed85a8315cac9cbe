/*
 * Builds manifest entries in memory from results already at hand, reading no file itself. The
 * repair and export builders start from one helper that copies the names, checksums and sizes of
 * the source and of the written file; the combined builder fills the same fields from its list of
 * sources. The events are then set, each saying what was done and to which side, source or
 * written. A fixity entry leaves the written fields at their defaults and carries a single event.
 */
#include "scan/report/manifest_entries.h"

#include "scan/analysis/identification.h"
#include "scan/report/repeat_command.h"

namespace tova::scan {

namespace {

ManifestEntry Source(const FileReport& r, ManifestKind kind, const Written& placed) {
  ManifestEntry e;
  e.kind = kind;
  e.source = r.path();
  e.source_sha256 = r.facts.sha256;
  e.source_size = r.facts.size;
  e.written = placed.path;
  e.written_sha256 = placed.sha256;
  e.written_size = placed.size;
  return e;
}

Event Digests() { return {EventType::kMessageDigestCalculation, EventOutcome::kSuccess, "source and written", "sha256"}; }

}  // namespace

ManifestEntry RepairRecord(const FileReport& r, const Written& placed, const CopyVerdict& scan) {
  ManifestEntry e = Source(r, ManifestKind::kRepair, placed);
  e.command = RepeatCommand(r);
  // The command names the copy, as the report's line does once it is
  // written.
  if (!e.command.empty() && r.copy.path.empty()) {
    // RepeatCommand takes the copy's path only when its outcome is kRepaired, so both are set, on
    // a local report because r is const. Without this the command would name the suggested output
    // instead of the file placed.
    FileReport named = r;
    named.copy = placed;
    named.copy.outcome = RepairOutcome::kRepaired;
    e.command = RepeatCommand(named);
  }
  // The plan has to be set for a repair: the recovery event below dereferences it unchecked.
  e.plan = r.decision.plan;
  std::string damage;
  for (DamageKind kind : DamageOf(r.findings)) damage += (damage.empty() ? "" : " ") + std::string(DamageKindName(kind));
  // A copy that scans unsound is still recorded as recovered, with a warning, while its own
  // validation fails. The source's validation is recorded as failed whatever the copy's scan says.
  e.events = {
      {EventType::kRecovery, scan.sound ? EventOutcome::kSuccess : EventOutcome::kWarning, "written",
       PlanName(*r.decision.plan)},
      {EventType::kValidation, EventOutcome::kFail, "source", std::string(ArchiveStatusName(StatusOf(r))) + ": " + damage},
      {EventType::kValidation, scan.sound ? EventOutcome::kSuccess : EventOutcome::kFail, "written",
       scan.sound ? "well-formed" : "damaged"},
      Digests(),
  };
  return e;
}

ManifestEntry ExportRecord(const FileReport& r, ExportKind kind, bool from_repair, const Written& placed) {
  ManifestEntry e = Source(r, kind == ExportKind::kText ? ManifestKind::kText : ManifestKind::kOdt, placed);
  if (from_repair) e.plan = r.decision.plan;
  e.events = {{EventType::kMigration, EventOutcome::kSuccess, "written",
               kind == ExportKind::kText ? "the reader's text, UTF-8" : "OpenDocument text"},
              Digests()};
  return e;
}

ManifestEntry CombinedRecord(const std::vector<ManifestSource>& sources, const Written& placed,
                             const CopyVerdict& scan, const std::string& command) {
  ManifestEntry e;
  e.kind = ManifestKind::kCombined;
  // sources must not be empty, since front() of an empty vector is undefined. The first source
  // fills the single-source fields, and the whole list, the first included, goes into e.sources.
  e.source = sources.front().path;
  e.source_sha256 = sources.front().sha256;
  e.source_size = sources.front().size;
  e.sources = sources;
  e.written = placed.path;
  e.written_sha256 = placed.sha256;
  e.written_size = placed.size;
  e.command = command;
  e.events = {
      {EventType::kRecovery, scan.sound ? EventOutcome::kSuccess : EventOutcome::kWarning, "written",
       "combined of " + std::to_string(sources.size()) + " copies"},
      {EventType::kValidation, scan.sound ? EventOutcome::kSuccess : EventOutcome::kFail, "written",
       scan.sound ? "well-formed" : "damaged"},
      Digests(),
  };
  return e;
}

ManifestEntry FixityRecord(const std::string& source, const std::string& recorded, int64_t size,
                           const std::string& sha256) {
  ManifestEntry e;
  e.kind = ManifestKind::kFixity;
  e.source = source;
  e.source_sha256 = sha256;
  e.source_size = size;
  // An empty sha256 fails even where recorded is empty too, which plain equality would pass. The
  // message then tells an unreadable source from one whose checksum differs.
  const bool same = !sha256.empty() && sha256 == recorded;
  e.events = {{EventType::kFixityCheck, same ? EventOutcome::kSuccess : EventOutcome::kFail, "source",
               same            ? "sha256 as recorded"
               : sha256.empty() ? "the source could not be read again"
                               : "sha256 " + sha256 + ", not " + recorded + " as recorded"}};
  return e;
}

}  // namespace tova::scan
