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
  const bool drastic = e.plan && e.plan->way == RepairWay::kDrastic;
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

std::string ManifestName(int shard_index, int shard_count) {
  if (shard_count == 1) return kManifestName;
  return "tova-manifest." + std::to_string(shard_index) + "-of-" + std::to_string(shard_count) + ".jsonl";
}

bool IsManifestName(std::string_view name) {
  if (name == kManifestName) return true;
  // tova-manifest.K-of-N.jsonl, K and N in digits.
  constexpr std::string_view head = "tova-manifest.", tail = ".jsonl";
  if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail)) return false;
  const std::string_view middle = name.substr(head.size(), name.size() - head.size() - tail.size());
  const size_t of = middle.find("-of-");
  auto digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return of != std::string_view::npos && digits(middle.substr(0, of)) && digits(middle.substr(of + 4));
}

Manifests::~Manifests() {
  for (const auto& [folder, fd] : open_) ::close(fd);
}

std::string Manifests::Append(const std::string& folder, const ManifestEntry& entry) {
  const std::string line = ManifestLine(entry, static_cast<int64_t>(std::time(nullptr)));
  std::lock_guard lock(mutex_);
  auto at = open_.find(folder);
  if (at == open_.end()) {
    const std::string path = JoinPath(folder, name_);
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
