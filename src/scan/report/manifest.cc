/*
 * Records each file of a run as a JSON line at the end of the manifest in its folder. Append has
 * ManifestLine build the line, finds or opens the folder's descriptor, and lets AppendWhole write
 * under two locks: mutex_ between the threads that share this object, which also covers the map
 * and the count, and flock between processes that take the same lock. AppendWhole needs both,
 * since it notes the file's size first and may cut the file back to it. Descriptors stay open
 * until the Manifests is destroyed.
 */
#include "scan/report/manifest.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "scan/analysis/identification.h"
#include "scan/report/build_versions.h"
#include "scan/report/json_writer.h"
#include "util/folder.h"
#include "util/shell_words.h"

namespace tova::scan {

namespace {

// Writes all of line at the end of fd, or takes back what went in: true,
// or false with errno set.
bool AppendWhole(int fd, std::string_view line) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  // The length to go back to if the write fails. Were another writer to append between this and
  // the ftruncate, its line would be cut off as well.
  const off_t before = st.st_size;
  std::string text;
  if (before > 0) {
    char last = '\n';
    if (::pread(fd, &last, 1, before - 1) != 1) return false;
    if (last != '\n') text = "\n";  // the end of a line another run did not finish
  }
  // The missing line end and the new line go out as one text, so a failure takes both back and
  // leaves the file as it was found.
  text += line;
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A signal that interrupts the call before anything is written is no failure; the same bytes
    // are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so ENOSPC stands in for it. The error is kept aside
      // because ftruncate may overwrite errno, which the caller turns into its message.
      const int error = n < 0 ? errno : ENOSPC;
      (void)::ftruncate(fd, before);
      errno = error;
      return false;
    }
    // write may take fewer bytes than it was given; the loop goes on with the rest.
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string ManifestName(int shard_index, int shard_count) {
  if (shard_count == 1) return kManifestName;
  return "tova-manifest." + std::to_string(shard_index) + "-of-" + std::to_string(shard_count) + ".jsonl";
}

bool IsManifestName(std::string_view name) {
  if (name == kManifestName) return true;
  // tova-manifest.K-of-N.jsonl, K and N in digits.
  constexpr std::string_view head = "tova-manifest.", tail = ".jsonl";
  // With <= at least one character is left between head and tail, and the subtraction below cannot
  // wrap around.
  if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail)) return false;
  const std::string_view middle = name.substr(head.size(), name.size() - head.size() - tail.size());
  const size_t of = middle.find("-of-");
  auto digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // For "tova-manifest.2-of-4.jsonl" middle is "2-of-4" and of is 1, which leaves "2" and "4" to
  // test; the 4 added is the length of "-of-". A second "-of-" would fall into the last part and
  // fail as not being digits.
  return of != std::string_view::npos && digits(middle.substr(0, of)) && digits(middle.substr(of + 4));
}

// Here and in the name functions below, the last kind leaves the switch for the final return, so
// each path returns a name.
std::string_view ManifestKindName(ManifestKind kind) {
  switch (kind) {
    case ManifestKind::kRepair:
      return "repair";
    case ManifestKind::kText:
      return "text";
    case ManifestKind::kOdt:
      return "odt";
    case ManifestKind::kFixity:
      return "fixity";
    case ManifestKind::kCombined:
      break;
  }
  return "combined";
}

std::string_view EventOutcomeName(EventOutcome outcome) {
  switch (outcome) {
    case EventOutcome::kSuccess:
      return "success";
    case EventOutcome::kWarning:
      return "warning";
    case EventOutcome::kFail:
      break;
  }
  return "fail";
}

std::string_view EventTypeName(EventType type) {
  switch (type) {
    case EventType::kRecovery:
      return "recovery";
    case EventType::kMigration:
      return "migration";
    case EventType::kValidation:
      return "validation";
    case EventType::kMessageDigestCalculation:
      return "message digest calculation";
    case EventType::kFixityCheck:
      break;
  }
  return "fixity check";
}

// ManifestLine writes this and EventTypeName side by side for the same event, so a new type needs
// its case in both.
std::string_view EventTypeUri(EventType type) {
  switch (type) {
    case EventType::kRecovery:
      return "http://id.loc.gov/vocabulary/preservation/eventType/rec";
    case EventType::kMigration:
      return "http://id.loc.gov/vocabulary/preservation/eventType/mig";
    case EventType::kValidation:
      return "http://id.loc.gov/vocabulary/preservation/eventType/val";
    case EventType::kMessageDigestCalculation:
      return "http://id.loc.gov/vocabulary/preservation/eventType/mes";
    case EventType::kFixityCheck:
      break;
  }
  return "http://id.loc.gov/vocabulary/preservation/eventType/fix";
}

RunFacts TheRunsFacts(int64_t started, bool reader) {
  RunFacts run;
  run.reader = reader;
  char here[PATH_MAX];
  // A folder or host that cannot be had stays empty and is written as null; the run goes on
  // without it.
  if (::getcwd(here, sizeof here) != nullptr) run.folder = here;
  // The array starts zeroed and its last byte is held back from the call, so a host name cut to
  // fit still ends in a NUL.
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0) run.host = host;
  run.started = started;
  return run;
}

std::string ManifestLine(const ManifestEntry& e, const RunFacts& run, int64_t now) {
  // plan is optional, so both tests ask for it before they look at its way; without a plan, start
  // and answers are null.
  const bool drastic = e.plan && !KeepsThePrefix(e.plan->way);
  const bool ordinary = e.plan && e.plan->way == RepairWay::kOrdinary;
  JsonArray events;
  for (const Event& event : e.events) {
    events.Add(JsonObject()
                   .Text("type", EventTypeUri(event.type))
                   .Text("name", EventTypeName(event.type))
                   .Text("outcome", EventOutcomeName(event.outcome))
                   .Text("object", event.object)
                   .TextOrNull("detail", event.detail)
                   .Close());
  }
  JsonArray agents;
  agents.Add(JsonObject().Text("name", "tova-scan").Text("version", TovaVersion()).Close());
  // libwpd is named as an agent only where run.reader says it read the files; tova-scan is named
  // on each line.
  if (run.reader) agents.Add(JsonObject().Text("name", "libwpd").Text("version", LibwpdVersion()).Close());
  JsonObject o;
  o.Number("schema", kReportSchema)
      .Raw("time", UtcTime(now))
      .Text("tova_version", TovaVersion())
      .Text("kind", ManifestKindName(e.kind))
      .Path("source", e.source)
      .TextOrNull("source_sha256", e.source_sha256)
      .NumberOrNull("source_size", e.source_size);
  // The sources key is there for a combined document only, not null on other lines.
  if (e.kind == ManifestKind::kCombined) {
    JsonArray sources;
    for (const ManifestSource& s : e.sources) {
      sources.Add(JsonObject().Path("path", s.path).TextOrNull("sha256", s.sha256).NumberOrNull("size", s.size).Close());
    }
    o.Raw("sources", sources.Close());
  }
  // way is settled by the kind before the plan: a fixity check has none, a combined document has
  // "combine", and only the remaining kinds name the plan's way, or "as-is" without a plan.
  o.PathOrNull("written", e.written)
      .TextOrNull("written_sha256", e.written_sha256)
      .NumberOrNull("written_size", e.written_size)
      .TextOrNull("command", e.command)
      .Raw("way", e.kind == ManifestKind::kFixity      ? "null"
                  : e.kind == ManifestKind::kCombined ? JsonString("combine")
                                                      : JsonString(e.plan ? RepairWayName(e.plan->way) : "as-is"))
      .Raw("start", drastic ? std::to_string(e.plan->start) : "null")
      .TextOrNull("answers", ordinary ? e.plan->keys : "")
      .Raw("events", events.Close())
      .Raw("agents", agents.Close())
      .Raw("run", JsonObject()
                      .PathOrNull("folder", run.folder)
                      .TextOrNull("host", run.host)
                      .Raw("started", UtcTime(run.started))
                      .Close());
  // The line end belongs to the line, so AppendWhole writes it, or takes it back, together with
  // the object.
  return o.Close() + "\n";
}

Manifests::~Manifests() {
  for (const auto& [folder, fd] : open_) ::close(fd);
}

std::string Manifests::Append(const std::string& folder, const ManifestEntry& entry) {
  // The line is built and its time taken before the lock, so threads wait for one another only
  // while writing; two lines can therefore stand in the file in another order than their times.
  const std::string line = ManifestLine(entry, run_, static_cast<int64_t>(std::time(nullptr)));
  const std::string path = JoinPath(folder, name_);
  std::lock_guard lock(mutex_);
  // The key is the folder's text as given, so two spellings of one folder get a descriptor each.
  auto at = open_.find(folder);
  if (at == open_.end()) {
    // Reading is needed too, since AppendWhole looks at the last byte. O_APPEND puts each write at
    // the current end, and O_NOFOLLOW makes the open fail where the manifest's name is a symbolic
    // link. A failed open is not remembered, so the next entry for the folder tries again.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return "cannot open the manifest " + QuotedName(path) + ": " + std::strerror(errno);
    at = open_.emplace(folder, fd).first;
  }
  // Another run may append to it too: one line at a time.
  const int fd = at->second;
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  const bool appended = AppendWhole(fd, line);
  // Saved before the unlock, which may change errno.
  const int error = errno;
  ::flock(fd, LOCK_UN);
  if (!appended) return "cannot append to the manifest " + QuotedName(path) + ": " + std::strerror(error);
  // Counted only once the whole line is in, so a line taken back does not show in Appended.
  appended_ += 1;
  return "";
}

size_t Manifests::Appended() {
  // Other threads may be in Append, which changes the count under this mutex.
  std::lock_guard lock(mutex_);
  return appended_;
}

}  // namespace tova::scan
