#include "scan/report/manifest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "scan/analysis/identification.h"
#include "scan/report/json_writer.h"
#include "util/folder.h"

namespace tova::scan {

std::string_view ManifestKindName(ManifestKind kind) {
  switch (kind) {
    case ManifestKind::kRepair:
      return "repair";
    case ManifestKind::kText:
      return "text";
    case ManifestKind::kOdt:
      break;
  }
  return "odt";
}

std::string ManifestLine(const ManifestEntry& e, int64_t now) {
  const bool drastic = e.plan && !KeepsThePrefix(e.plan->way);
  const bool ordinary = e.plan && e.plan->way == RepairWay::kOrdinary;
  JsonObject o;
  o.Number("schema", kReportSchema)
      .Raw("time", UtcTime(now))
      .Text("tova_version", TOVA_VERSION)
      .Text("kind", ManifestKindName(e.kind))
      .Path("source", e.source)
      .TextOrNull("source_sha256", e.source_sha256)
      .NumberOrNull("source_size", e.source_size)
      .Path("written", e.written)
      .TextOrNull("written_sha256", e.written_sha256)
      .NumberOrNull("written_size", e.written_size)
      .TextOrNull("command", e.command)
      .Text("way", e.plan ? RepairWayName(e.plan->way) : "as-is")
      .Raw("start", drastic ? std::to_string(e.plan->start) : "null")
      .TextOrNull("answers", ordinary ? e.plan->keys : "");
  return o.Close() + "\n";
}

Manifests::~Manifests() {
  for (const auto& [folder, fd] : open_) ::close(fd);
}

std::string Manifests::Append(const std::string& folder, const ManifestEntry& entry) {
  const std::string line = ManifestLine(entry, static_cast<int64_t>(std::time(nullptr)));
  std::lock_guard lock(mutex_);
  auto at = open_.find(folder);
  if (at == open_.end()) {
    const std::string path = JoinPath(folder, kManifestName);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return "cannot open '" + path + "': " + std::strerror(errno);
    at = open_.emplace(folder, fd).first;
  }
  // One write a line: appended whole, whatever else writes to the file.
  const ssize_t n = ::write(at->second, line.data(), line.size());
  if (n != static_cast<ssize_t>(line.size())) return std::string("cannot append to the manifest: ") + std::strerror(errno);
  return "";
}

}  // namespace tova::scan
