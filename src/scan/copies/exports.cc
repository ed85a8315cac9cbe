/*
 * Hands one document over as text, as OpenDocument, or both. ExportSourceOf decides from the
 * report alone what the reader should be given, and ExportReading, which receives the bytes
 * already chosen, asks it again to know whether to act and how to name the source. For each kind
 * with a folder set, a copy recorded by a resumed run is taken over; otherwise the reader is asked
 * and its bytes are placed. Either way the outcome is appended to report.exports.
 */
#include "scan/copies/exports.h"

#include "scan/copies/batch_repair.h"
#include "scan/report/manifest_entries.h"
#include "util/folder.h"

namespace tova::scan {

ExportSource ExportSourceOf(const FileReport& report, bool assume_wp5) {
  if (report.unreadable()) return ExportSource::kNothing;
  // Without a header the file counts as a document only under assume_wp5; otherwise even a
  // recommendation to keep it gives nothing.
  if (report.findings.header_kind == HeaderKind::kNone && !assume_wp5) return ExportSource::kNothing;
  switch (report.decision.recommendation) {
    case Recommendation::kNone:
    case Recommendation::kKeep:
      return ExportSource::kAsIs;
    case Recommendation::kRepair:
      return ExportSource::kRepair;
    case Recommendation::kCannot:
      break;
  }
  return ExportSource::kNothing;
}

void ExportReading(FileReport& report, const ExportOptions& options, CopyGuard& guard, Reader& reader,
                   std::span<const uint8_t> document, ReaderStatus missing) {
  const ExportSource source = ExportSourceOf(report, options.assume_wp5);
  if (source == ExportSource::kNothing) return;
  const bool from_repair = source == ExportSource::kRepair;
  // The plan is dereferenced, so a report that recommends a repair must have one set.
  const std::string read_from = from_repair ? PlanName(*report.decision.plan) : "the file as it is";
  const std::pair<const std::string*, ExportKind> kinds[] = {{&options.text_into, ExportKind::kText},
                                                             {&options.odt_into, ExportKind::kOdt}};
  for (const auto& entry : kinds) {
    // Named, not bound: a lambda below captures them.
    const std::string* folder = entry.first;
    const ExportKind kind = entry.second;
    if (folder->empty()) continue;
    Export made;
    made.kind = kind;
    made.from_repair = from_repair;
    const bool text = kind == ExportKind::kText;
    // The ending is added, not swapped: a.wp and a.doc become a.wp.txt and a.doc.txt and stay
    // apart.
    const std::string path = JoinPath(*folder, report.listing.relative) + (text ? ".txt" : ".odt");
    const ManifestKind recorded_as = text ? ManifestKind::kText : ManifestKind::kOdt;
    // Looked up before the reader is asked, so a copy taken over costs no read.
    if (std::optional<Written> ours = ResumedCopy(options.resumed, recorded_as, report, path)) {
      made.written = std::move(*ours);
      report.exports.push_back(std::move(made));
      continue;
    }
    std::string bytes;
    const ReaderVerdict v = document.empty()
                                ? ReaderVerdict{missing, 0}
                                : reader.Read(document, text ? ReaderWants::kText : ReaderWants::kOdt, &bytes);
    if (!v.read()) {
      made.written.outcome = RepairOutcome::kSkipped;
      made.written.skip = SkipReason::kUnread;
      made.written.reason =
          "the reader cannot read " + read_from + " (" + std::string(ReaderStatusName(v.status)) + ")";
    } else {
      Content content;
      // A view into bytes, not a copy: bytes must stay unchanged until both calls below are done.
      content.bytes = std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      const Recorder record = [&](const Written& placed) -> std::string {
        // An empty string means success, so an export with no manifest to go into does not count
        // as unrecorded.
        if (options.manifests == nullptr) return "";
        return options.manifests->Append(*folder, ExportRecord(report, kind, from_repair, placed));
      };
      made.written = PlaceFile(path, report.path(), options.force, &guard, content, record);
      TakeOverUnchanged(options.resumed, path, made.written, content.bytes, record);
    }
    report.exports.push_back(std::move(made));
  }
}

}  // namespace tova::scan
