#include "scan/batch_repair.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "repair/ordinary_way.h"
#include "scan/archive_answers.h"
#include "scan/shell_words.h"
#include "scan/tova_command.h"
#include "surgery/drastic_surgery.h"
#include "util/fatal.h"
#include "util/file.h"
#include "util/file_names.h"
#include "util/output_file.h"

namespace tova::scan {

namespace {

// The path a/b gives a, /b gives /, and a bare b gives the current folder.
std::string Parent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// mkdir -p: true when dir is a folder afterwards.
bool MakeFolders(const std::string& dir, std::string& why) {
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    why = "'" + dir + "' is not a folder";
    return false;
  }
  if (dir != Parent(dir) && !MakeFolders(Parent(dir), why)) return false;
  if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    why = "cannot make the folder '" + dir + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

void Skip(FileReport& report, std::string reason) {
  report.outcome = RepairOutcome::kSkipped;
  report.outcome_reason = std::move(reason);
}

void Fail(FileReport& report, std::string reason) {
  report.outcome = RepairOutcome::kFailed;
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
  // With header_kind kNone the answer is yes only under assume_wp5; the other answers stay as the
  // report gives them.
  given.wp5 = options.assume_wp5 || report.header_kind != HeaderKind::kNone;
  ArchiveAnswers answers(given);
  const Status repaired = repair::RepairDocument(input, output, answers);
  return repaired.ok() ? "" : repaired.failure().message;
}

}  // namespace

std::string RepairTarget(const FileReport& report, const BatchRepairOptions& options) {
  return options.into + "/" + report.relative;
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
  if (SameFile(target, report.path)) {
    Skip(report, "the repair would replace the input");
    return;
  }
  // The file the copy would replace, found as the output will find it
  // (whatever the letter case, through links).
  std::string resolved;
  int error = 0;
  struct stat st;
  if (!options.force && OutputTarget(target, resolved, error) && ::lstat(resolved.c_str(), &st) == 0) {
    Skip(report, "'" + ShownName(target) + "' exists (--force replaces it)");
    return;
  }
  std::string why;
  if (!MakeFolders(Parent(target), why)) {
    Fail(report, why);
    return;
  }
  if (options.guard != nullptr) {
    if (std::string refused = options.guard->Claim(target); !refused.empty()) {
      Skip(report, std::move(refused));
      return;
    }
  }

  PosixFile input;
  if (!input.OpenForReading(report.path)) {
    Fail(report, RefusedName("cannot open", report.path, input.FailureReason()));
    return;
  }
  CopyGuard unguarded;
  CopyGuard& guard = options.guard != nullptr ? *options.guard : unguarded;
  OutputFile output;
  if (!guard.Create(output, target, why)) {
    Fail(report, why);
    return;
  }
  std::string failure;
  try {
    failure = WriteRepair(report, options, buffers, input, output);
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
    Fail(report, failure);
    return;
  }
  report.outcome = RepairOutcome::kRepaired;
  report.repaired_to = target;
  report.command = TovaCommand(report, target);
}

}  // namespace tova::scan
