#include "scan/report/manifest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "scan/analysis/identification.h"
#include "scan/report/json_lines.h"
#include "util/folder.h"

namespace tova::scan {

std::string ManifestLine(const ManifestEntry& e, int64_t now) {
  auto text_or_null = [](const std::string& s) { return s.empty() ? std::string("null") : JsonString(s); };
  auto number_or_null = [](int64_t n) { return n >= 0 ? std::to_string(n) : std::string("null"); };
  std::string line = "{\"schema\":" + std::to_string(kReportSchema);
  line += ",\"time\":" + UtcTime(now);
  line += ",\"tova_version\":" + JsonString(TOVA_VERSION);
  line += ",\"kind\":" + JsonString(e.kind);
  line += ",\"source\":" + JsonPath(e.source);
  line += ",\"source_sha256\":" + text_or_null(e.source_sha256);
  line += ",\"source_size\":" + number_or_null(e.source_size);
  line += ",\"written\":" + JsonPath(e.written);
  line += ",\"written_sha256\":" + text_or_null(e.written_sha256);
  line += ",\"written_size\":" + number_or_null(e.written_size);
  line += ",\"command\":" + text_or_null(e.command);
  line += ",\"way\":" + text_or_null(e.way);
  line += ",\"start\":" + number_or_null(e.start);
  line += ",\"answers\":" + text_or_null(e.answers);
  return line + "}\n";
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
