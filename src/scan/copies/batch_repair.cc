#include "scan/copies/batch_repair.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

#include "repair/ordinary_way.h"
#include "scan/analysis/archive_answers.h"
#include "util/shell_words.h"
#include "scan/analysis/tova_command.h"
#include "surgery/drastic_surgery.h"
#include "util/fatal.h"
#include "util/file.h"
#include "util/file_names.h"
#include "util/folder.h"
#include "util/output_file.h"
#include "util/sha256.h"

namespace tova::scan {

namespace {

std::string Parent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// mkdir -p: refused unless dir is a folder afterwards.
Status MakeFolders(const std::string& dir) {
  std::error_code made;
  std::error_code looked;
  if (std::filesystem::create_directories(dir, made) || std::filesystem::is_directory(dir, looked)) return {};
  // The nearest of its folders that exists, when it is something else, is
  // what stands in the way.
  for (std::filesystem::path up = dir; !up.empty(); up = up.parent_path()) {
    const std::filesystem::file_status status = std::filesystem::status(up, looked);
    if (std::filesystem::exists(status)) {
      if (!std::filesystem::is_directory(status)) return Refused(QuotedName(up.string()) + " is not a folder");
      break;
    }
    if (up == up.parent_path()) break;
  }
  return Refused("cannot make the folder " + QuotedName(dir) + ": " + made.message());
}

void Skip(FileReport& report, std::string reason) {
  report.outcome = RepairOutcome::kSkipped;
  report.outcome_reason = std::move(reason);
}


// The repair itself, into the open output. Returns the failure's message,
// or "".
std::string WriteRepair(const FileReport& report, const BatchRepairOptions& options, repair::StreamBuffers& buffers,
                        File& input, File& output) {
  if (report.recommendation == Recommendation::kDrastic) {
    surgery::SurgeryRequest request;
    request.doc_start = static_cast<int32_t>(report.drastic_start.value_or(0));
    const auto done = surgery::RunDrasticSurgery(request, buffers, input, output);
    return done.ok() ? "" : done.failure().message;
  }
  PrefixAnswers given = report.prefix_answers;
  given.wp5 = options.assume_wp5 || report.header_kind != HeaderKind::kNone;
  ArchiveAnswers answers(given);
  const Status repaired = repair::RepairDocument(input, output, answers);
  return repaired.ok() ? "" : repaired.failure().message;
}

}  // namespace

std::string RepairTarget(const FileReport& report, const BatchRepairOptions& options) {
  return JoinPath(options.into, report.relative);
}

Placed PlaceFile(const std::string& target, const std::string& input_path, bool force, CopyGuard* shared,
                 const std::function<std::string(File& output)>& write) {
  Placed placed;
  auto skip = [&placed](std::string reason) {
    placed.outcome = RepairOutcome::kSkipped;
    placed.reason = std::move(reason);
    return placed;
  };
  auto fail = [&placed](std::string reason) {
    placed.outcome = RepairOutcome::kFailed;
    placed.reason = std::move(reason);
    return placed;
  };
  if (SameFile(target, input_path)) return skip("the repair would replace the input");
  // The file the copy would replace, found as the output will find it
  // (whatever the letter case, through links).
  std::string resolved;
  int error = 0;
  struct stat st;
  if (!force && OutputTarget(target, resolved, error) && ::lstat(resolved.c_str(), &st) == 0) {
    return skip(QuotedName(target) + " exists (--force replaces it)");
  }
  if (const Status folders = MakeFolders(Parent(target)); !folders.ok()) return fail(folders.failure().message);
  if (shared != nullptr) {
    if (std::string refused = shared->Claim(target); !refused.empty()) return skip(std::move(refused));
  }
  CopyGuard unguarded;
  CopyGuard& guard = shared != nullptr ? *shared : unguarded;
  OutputFile output;
  if (const Status created = guard.Create(output, target); !created.ok()) return fail(created.failure().message);
  std::string failure;
  try {
    failure = write(output);
    if (failure.empty()) guard.Finish(output);
  } catch (const IoFailure& e) {
    failure = e.Report();
  } catch (...) {
    guard.Discard(output);
    throw;
  }
  if (!failure.empty()) {
    // A failed copy leaves nothing: no new file, and a file that was there
    // (with --force) keeps its bytes.
    guard.Discard(output);
    return fail(failure);
  }
  placed.outcome = RepairOutcome::kRepaired;
  placed.sha256 = Sha256OfFile(target);
  if (::stat(target.c_str(), &st) == 0) placed.size = static_cast<int64_t>(st.st_size);
  return placed;
}

void RepairInto(FileReport& report, const BatchRepairOptions& options, repair::StreamBuffers& buffers) {
  if (report.recommendation == Recommendation::kNone || report.unreadable()) return;
  if (report.recommendation == Recommendation::kKeep) {
    Skip(report, "the file as it is reads better than any repair");
    return;
  }
  if (report.recommendation == Recommendation::kCannot) {
    Skip(report, report.header == HeaderVerdict::kLocked ? "TOVA cannot process locked files"
                 : report.message.empty()                ? "TOVA cannot help"
                                                         : report.message);
    return;
  }
  if (report.header_kind == HeaderKind::kNone && !options.assume_wp5) {
    Skip(report, "not a WP5 header (--assume-wp5 repairs it as one)");
    return;
  }
  const std::string target = RepairTarget(report, options);
  PosixFile input;
  const Placed placed = PlaceFile(target, report.path, options.force, options.guard, [&](File& output) {
    if (const Status opened = input.OpenForReading(report.path); !opened.ok()) {
      return RefusedName("cannot open", report.path, opened.failure().message);
    }
    return WriteRepair(report, options, buffers, input, output);
  });
  report.outcome = placed.outcome;
  report.outcome_reason = placed.reason;
  if (placed.outcome != RepairOutcome::kRepaired) return;
  report.repaired_to = target;
  report.repaired_sha256 = placed.sha256;
  report.repaired_size = placed.size;
  report.command = TovaCommand(report, target);
}

}  // namespace tova::scan
