/*
 * Puts repaired copies under their target names and tells in a Written what became of each.
 * RepairInto turns away the reports that get no copy, looks for one a resumed run recorded, then
 * hands PlaceFile the repaired bytes, or a function that makes them again, with a recorder.
 * PlaceFile claims the name, writes the output and passes the recorder to CopyGuard's Finish, so
 * that naming and recording succeed or fail together. The recorder also fills in report.copy_scan,
 * which holds a value afterwards just where the copy counts as repaired.
 */
#include "scan/copies/batch_repair.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

#include "scan/analysis/copy_scan.h"
#include "scan/report/manifest_entries.h"
#include "util/shell_words.h"
#include "util/fatal.h"
#include "util/file.h"
#include "util/file_names.h"
#include "util/folder.h"
#include "util/output_file.h"
#include "util/sha256.h"

namespace tova::scan {

namespace {

// The folder part of a path: "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".".
std::string Parent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// mkdir -p: refused unless dir is a folder afterwards.
Status MakeFolders(const std::string& dir) {
  std::error_code made;
  std::error_code looked;
  // create_directories returns false for a folder that exists as well as for a failure, so
  // is_directory settles which it was.
  if (std::filesystem::create_directories(dir, made) || std::filesystem::is_directory(dir, looked)) return {};
  // The nearest of its folders that exists, when it is something else, is
  // what stands in the way.
  for (std::filesystem::path up = dir; !up.empty(); up = up.parent_path()) {
    // For out/x/y where out is a plain file, the walk passes y and x, which do not exist, and
    // names out in the refusal. If the nearest one that exists is a folder, the system's own
    // message is given instead.
    const std::filesystem::file_status status = std::filesystem::status(up, looked);
    if (std::filesystem::exists(status)) {
      if (!std::filesystem::is_directory(status)) return Refused(QuotedName(up.string()) + " is not a folder");
      break;
    }
    // The root is its own parent, so without this the walk would not end.
    if (up == up.parent_path()) break;
  }
  return Refused("cannot make the folder " + QuotedName(dir) + ": " + made.message());
}

void Skip(FileReport& report, SkipReason why, std::string reason) {
  report.copy.outcome = RepairOutcome::kSkipped;
  report.copy.skip = why;
  report.copy.reason = std::move(reason);
}

}  // namespace

std::string RepairTarget(const FileReport& report, const CopyOptions& options) {
  return JoinPath(options.into, report.listing.relative);
}

namespace {

Written Skipped(SkipReason why, std::string reason) {
  Written w;
  w.outcome = RepairOutcome::kSkipped;
  w.skip = why;
  w.reason = std::move(reason);
  return w;
}

Written Failed(std::string reason) {
  Written w;
  w.outcome = RepairOutcome::kFailed;
  w.reason = std::move(reason);
  return w;
}

// Whether the file at path holds exactly bytes.
bool Holds(const std::string& path, std::span<const uint8_t> bytes) {
  // The limit is one byte past the expected size, so that a longer file is not taken for an equal
  // one. A file that cannot be read counts as different.
  std::vector<uint8_t> there;
  FileFacts facts;
  const Result<WholeRead> read = ReadWholeFile(path, bytes.size() + 1, there, facts);
  return read.ok() && *read == WholeRead::kRead && std::equal(there.begin(), there.end(), bytes.begin(), bytes.end());
}

}  // namespace

bool SameAsScanned(const Facts& facts, PosixFile& input) {
  struct stat st;
  if (::fstat(input.fd(), &st) != 0) return false;
  // The cheap facts come first, so the file is read through just when size and time agree. The
  // time is compared in whole seconds.
  if (static_cast<int64_t>(st.st_size) != facts.size || static_cast<int64_t>(st.st_mtime) != facts.modified) {
    return false;
  }
  return facts.sha256.empty() || Sha256OfDescriptor(input.fd()) == facts.sha256;
}

Written PlaceFile(const std::string& target, const std::string& input_path, bool force, CopyGuard* shared,
                  const Content& content, const Recorder& record) {
  // Stands before any look at force, so that --force cannot replace the input.
  if (SameFile(target, input_path)) return Skipped(SkipReason::kTaken, "the repair would replace the input");
  // The file the copy would replace, at the very name the copy is made
  // under (its letter case as it is: a folder FIXED is not fixed), through
  // links.
  struct stat st;
  const bool there = ::stat(target.c_str(), &st) == 0;
  if (!force && there) {
    // Bytes in memory can be compared with the file there; content given as a function is not
    // known yet, so its target is reported as existing.
    if (content.write == nullptr && Holds(target, content.bytes)) {
      return Skipped(SkipReason::kUnchanged, QuotedName(target) + " is there already, unchanged");
    }
    return Skipped(SkipReason::kExists, QuotedName(target) + " exists (--force replaces it)");
  }
  if (const Status folders = MakeFolders(Parent(target)); !folders.ok()) return Failed(folders.failure().message);
  if (shared != nullptr) {
    // A name refused by the guard ends here, before any output is created. Without a shared guard
    // no name is claimed, and a local one serves just to create and finish the output.
    if (std::string refused = shared->Claim(target); !refused.empty()) {
      return Skipped(SkipReason::kTaken, std::move(refused));
    }
  }
  CopyGuard unguarded;
  CopyGuard& guard = shared != nullptr ? *shared : unguarded;
  OutputFile output;
  if (const Status created = guard.Create(output, target); !created.ok()) return Failed(created.failure().message);
  Written placed;
  placed.path = target;
  std::string failure;
  // This value also remains when writing fails before Finish; failure is therefore tested before
  // kTaken below, or a failed write would be reported as an existing file.
  CopyGuard::Finished finished = CopyGuard::Finished::kTaken;
  try {
    if (content.write != nullptr) {
      failure = content.write(output);
      // What was written, read back before it takes the name.
      if (failure.empty()) {
        // The function's bytes pass straight into the output, so the checksum is taken from the
        // file itself.
        placed.sha256 = Sha256OfDescriptor(output.fd());
        placed.size = output.Size();
      }
    } else {
      output.Write(content.bytes.data(), content.bytes.size());
      placed.sha256 = Sha256Of(content.bytes.data(), content.bytes.size());
      placed.size = static_cast<int64_t>(content.bytes.size());
    }
    if (failure.empty()) {
      // Captures placed by reference: path, checksum and size must be filled in by now, while
      // outcome is set to kRepaired only after Finish has succeeded.
      const std::function<std::string()> recorded = [&] { return record(placed); };
      finished = guard.Finish(output, force, record != nullptr ? recorded : nullptr, failure);
    }
  } catch (const IoFailure& e) {
    failure = e.Report();
  } catch (...) {
    // Anything but an IoFailure goes on to the caller, but the output is discarded first.
    guard.Discard(output);
    throw;
  }
  // Tested before the general failure, because the text the recorder gave is in failure too and
  // needs the addition that the copy is not kept.
  if (finished == CopyGuard::Finished::kUnrecorded) return Failed(failure + ": the copy is not kept");
  if (!failure.empty()) {
    // A failed copy leaves nothing: no new file, and a file that was there
    // (with --force) keeps its bytes.
    guard.Discard(output);
    return Failed(failure);
  }
  if (finished == CopyGuard::Finished::kTaken) {
    // Another run put a file there meanwhile: it stays.
    guard.Discard(output);
    return Skipped(SkipReason::kExists, QuotedName(target) + " exists (--force replaces it)");
  }
  placed.outcome = RepairOutcome::kRepaired;
  return placed;
}

std::optional<Written> ResumedCopy(const RecordedCopies* resumed, ManifestKind kind, const FileReport& report,
                                   const std::string& target) {
  return ResumedCopy(resumed, kind, report.path(), report.facts.sha256, target);
}

std::optional<Written> ResumedCopy(const RecordedCopies* resumed, ManifestKind kind, const std::string& source,
                                   const std::string& source_sha256, const std::string& target) {
  // Without a checksum from the scan nothing shows that the source is the one recorded, so the
  // copy is made anew.
  if (resumed == nullptr || source_sha256.empty()) return std::nullopt;
  const std::string sha256 = resumed->WrittenSha256(kind, source, source_sha256, target);
  if (sha256.empty()) return std::nullopt;
  PosixFile there;
  // The record alone does not suffice: the target is read again, and one that is gone or changed
  // is no copy of this run.
  if (!there.OpenForReading(target).ok() || Sha256OfDescriptor(there.fd()) != sha256) return std::nullopt;
  Written placed;
  placed.outcome = RepairOutcome::kRepaired;
  placed.path = target;
  placed.sha256 = sha256;
  placed.size = there.Size();
  return placed;
}

void TakeOverUnchanged(const RecordedCopies* resumed, const std::string& target, Written& placed,
                       std::span<const uint8_t> bytes, const Recorder& record) {
  if (resumed == nullptr || placed.skip != SkipReason::kUnchanged) return;
  // Built afresh because a skipped Written carries no path, checksum or size, which the recorder
  // needs.
  Written taken;
  taken.outcome = RepairOutcome::kRepaired;
  taken.path = target;
  taken.sha256 = Sha256Of(bytes.data(), bytes.size());
  taken.size = static_cast<int64_t>(bytes.size());
  if (record != nullptr) {
    if (std::string refused = record(taken); !refused.empty()) {
      // A copy that cannot be recorded turns from skipped to failed, and its skip reason is
      // cleared to match. The file itself stays where it was.
      placed.outcome = RepairOutcome::kFailed;
      placed.skip = SkipReason::kNone;
      placed.reason = std::move(refused);
      return;
    }
  }
  placed = std::move(taken);
}

void RepairInto(FileReport& report, const CopyOptions& options, CopyGuard& guard, MadeRepairs& made,
                repair::StreamBuffers& buffers) {
  const Decision& d = report.decision;
  const Findings& f = report.findings;
  // Leaves report.copy untouched: these files are neither repaired nor skipped.
  if (d.recommendation == Recommendation::kNone || report.unreadable()) return;
  if (d.recommendation == Recommendation::kKeep) {
    Skip(report, SkipReason::kKept, "the file as it is reads better than any repair");
    return;
  }
  if (d.recommendation == Recommendation::kCannot) {
    Skip(report, SkipReason::kCannot,
         f.header == HeaderVerdict::kLocked ? "TOVA cannot process locked files"
                 : f.message.empty()                ? "TOVA cannot help"
                                                    : f.message);
    return;
  }
  if (f.header_kind == HeaderKind::kNone && !options.assume_wp5) {
    Skip(report, SkipReason::kNotWp5, "not a WP5 header (--assume-wp5 repairs it as one)");
    return;
  }
  // The recommendations left by now are those with a plan; the checks above must stay ahead of
  // this dereference.
  const RepairPlan& plan = *d.plan;
  const std::string target = RepairTarget(report, options);
  if (std::optional<Written> ours = ResumedCopy(options.resumed, ManifestKind::kRepair, report, target)) {
    report.copy = std::move(*ours);
    // The scan of the file on disk stands unless a candidate with the same plan was scanned
    // already; the loop then puts that scan in its place.
    report.copy_scan = ScanCopy(target, buffers);
    for (const Candidate& c : report.readings.candidates) {
      if (c.plan == plan) report.copy_scan = c.scan;
    }
    return;
  }
  // nullptr means the repair is not held in memory. Otherwise content.bytes is a view of this
  // vector, which must stay unchanged until TakeOverUnchanged below is done.
  const std::vector<uint8_t>* bytes = made.Bytes(plan, buffers);
  Content content;
  if (bytes != nullptr) {
    content.bytes = *bytes;
  } else {
    // Too large to hold: made again from the file, which must be the one
    // the scan judged.
    content.write = [&](File& output) -> std::string {
      PosixFile input;
      InputOpener opener;
      const Result<int> fd = opener.Open(report.listing.place());
      const Status opened = fd.ok() ? input.Adopt(*fd, report.path()) : Status(fd.failure());
      if (!opened.ok()) return RefusedName("cannot open", report.path(), opened.failure().message);
      const Status repaired = MakeRepair(plan, input, output, buffers);
      if (!repaired.ok()) return repaired.failure().message;
      // Checked after the repair has read the input, so that a change during the reading is
      // noticed too. The text returned makes PlaceFile discard the output.
      return SameAsScanned(report.facts, input) ? "" : "the file changed while it was scanned";
    };
  }
  // Every copy is scanned again (the candidate was, where the reader weighed
  // it), and recorded as it takes its name.
  const Recorder record = [&](const Written& placed) -> std::string {
    // A candidate with this plan has its scan already, which saves a second one.
    for (const Candidate& c : report.readings.candidates) {
      if (c.plan == plan) report.copy_scan = c.scan;
    }
    if (!report.copy_scan) {
      // Scanning by name works here because the recorder runs once the copy has its name.
      report.copy_scan = bytes != nullptr ? ScanCopy(*bytes, buffers) : ScanCopy(target, buffers);
    }
    // With no manifests to write to, recording counts as done and the copy is kept.
    if (options.manifests == nullptr) return "";
    return options.manifests->Append(options.manifest_in.empty() ? options.into : options.manifest_in, RepairRecord(report, placed, *report.copy_scan));
  };
  report.copy = PlaceFile(target, report.path(), options.force, &guard, content, record);
  // Just for bytes in memory, the one case in which PlaceFile answers "unchanged".
  if (bytes != nullptr) TakeOverUnchanged(options.resumed, target, report.copy, *bytes, record);
  // The recorder sets the scan before it appends the record, so a copy whose record failed would
  // otherwise keep a scan without a file.
  if (report.copy.outcome != RepairOutcome::kRepaired) report.copy_scan.reset();
}

}  // namespace tova::scan
