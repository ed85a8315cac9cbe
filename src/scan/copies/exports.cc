#include "scan/copies/exports.h"

#include "scan/copies/batch_repair.h"
#include "scan/analysis/candidates.h"
#include "util/fatal.h"
#include "util/file.h"
#include "util/folder.h"
#include "util/text.h"

namespace tova::scan {

namespace {

std::vector<uint8_t> WholeFile(const std::string& path) {
  PosixFile file;
  if (!file.OpenForReading(path).ok()) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(0, FileSize32(file))));
  bytes.resize(file.Read(bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace

void ExportReading(FileReport& report, const ExportOptions& options, CopyGuard& guard, ReaderChild& reader,
                   repair::StreamBuffers& buffers) {
  if (options.text_into.empty() && options.odt_into.empty()) return;
  if (report.unreadable()) return;
  std::vector<uint8_t> document;
  std::string read_from;
  try {
    switch (report.recommendation) {
      case Recommendation::kNone:
      case Recommendation::kKeep:
        if (report.header_kind == HeaderKind::kNone && !options.assume_wp5) return;
        document = WholeFile(report.path);
        read_from = "the file as it is";
        break;
      case Recommendation::kOrdinary:
      case Recommendation::kDrastic: {
        if (report.header_kind == HeaderKind::kNone && !options.assume_wp5) return;
        const int64_t start = report.drastic_start.value_or(0);
        document = RepairInMemory(report, report.recommendation, start, WholeFile(report.path), buffers,
                                  options.assume_wp5);
        read_from = report.recommendation == Recommendation::kOrdinary
                        ? "the Ordinary Way"
                        : "Drastic Surgery from " + GroupedNumberText(start);
        break;
      }
      case Recommendation::kCannot:
        return;
    }
  } catch (const IoFailure&) {
    document.clear();
  }
  const std::pair<const std::string*, const char*> kinds[] = {{&options.text_into, "text"},
                                                              {&options.odt_into, "odt"}};
  for (const auto& [folder, kind] : kinds) {
    if (folder->empty()) continue;
    FileReport::Export made;
    made.kind = kind;
    made.read_from = read_from;
    std::string bytes;
    const bool text = std::string(kind) == "text";
    const ReaderVerdict v = document.empty() ? ReaderVerdict{ReaderStatus::kUnreadable, 0}
                                             : reader.Read(document, text ? ReaderWants::kText : ReaderWants::kOdt,
                                                           &bytes);
    if (!v.read()) {
      made.outcome = RepairOutcome::kSkipped;
      made.reason = "the reader cannot read " + read_from + " (" + std::string(ReaderStatusName(v.status)) + ")";
    } else {
      made.path = JoinPath(*folder, report.relative) + (text ? ".txt" : ".odt");
      const Placed placed = PlaceFile(made.path, report.path, options.force, &guard, [&bytes](File& out) {
        out.Write(bytes.data(), bytes.size());
        return std::string();
      });
      made.outcome = placed.outcome;
      made.reason = placed.reason;
      made.sha256 = placed.sha256;
      made.size = placed.size;
      if (placed.outcome != RepairOutcome::kRepaired) made.path.clear();
    }
    report.exports.push_back(std::move(made));
  }
}

}  // namespace tova::scan
