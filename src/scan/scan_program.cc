#include "scan/scan_program.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include "repair/stream_buffers.h"
#include "scan/batch_repair.h"
#include "scan/copy_guard.h"
#include "scan/file_walk.h"
#include "scan/json_lines.h"
#include "scan/ordered_pool.h"
#include "scan/progress_bar.h"
#include "scan/reader_child.h"
#include "scan/scan_command_line.h"
#include "scan/text_report.h"
#include "scan/tova_command.h"
#include "scan/triage.h"
#include "util/deadly_signals.h"
#include "util/file_names.h"
#include "util/text.h"
#include "util/utf8.h"

namespace tova::scan {

namespace {

// What one scanning thread keeps from file to file.
struct Worker {
  repair::StreamBuffers buffers;
  std::unique_ptr<ReaderChild> reader;  // nullptr: no reader
};

// The output in the commands a scan suggests: beside the file, its
// extension FIX.
std::string SuggestedOutput(const std::string& path) { return ForceExtension(path, "FIX"); }

struct Totals {
  size_t files = 0;
  size_t sound = 0;
  size_t ordinary = 0;
  size_t drastic = 0;
  size_t keep = 0;
  size_t cannot = 0;
  size_t unreadable = 0;
  size_t repaired = 0;
  size_t skipped = 0;
  size_t failed = 0;
  int64_t bytes_dropped = 0;

  void Add(const FileReport& r) {
    files += 1;
    if (r.unreadable()) {
      unreadable += 1;
    } else {
      switch (r.recommendation) {
        case Recommendation::kNone:
          sound += 1;
          break;
        case Recommendation::kOrdinary:
          ordinary += 1;
          break;
        case Recommendation::kDrastic:
          drastic += 1;
          break;
        case Recommendation::kKeep:
          keep += 1;
          break;
        case Recommendation::kCannot:
          cannot += 1;
          break;
      }
    }
    repaired += r.outcome == RepairOutcome::kRepaired;
    skipped += r.outcome == RepairOutcome::kSkipped;
    failed += r.outcome == RepairOutcome::kFailed;
    bytes_dropped += r.bytes_dropped;
  }

  int ExitStatus() const {
    if (unreadable > 0 || failed > 0) return kExitTrouble;
    return sound == files ? kExitAllSound : kExitSomeNotSound;
  }

  std::string Line(bool repair_into) const {
    auto n = [](size_t count) { return GroupedNumberText(static_cast<int64_t>(count)); };
    std::string line = n(files) + (files == 1 ? " file: " : " files: ") + n(sound) + " with no damage found, " +
                       n(ordinary + drastic) + " to repair (" + n(ordinary) + " the Ordinary Way, " + n(drastic) +
                       " Drastic Surgery), " + n(keep) + " better kept as they are, " + n(cannot) +
                       " beyond help, " + n(unreadable) + " unreadable; " +
                       GroupedNumberText(bytes_dropped) +
                       (bytes_dropped == 1 ? " byte " : " bytes ") + (repair_into ? "dropped" : "to drop");
    if (repair_into) {
      line += "; " + n(repaired) + " repaired, " + n(skipped) + " skipped, " + n(failed) + " failed";
    }
    return line;
  }
};

FileReport ScanFile(const ListedFile& file, const ScanOptions& options, CopyGuard& guard, Worker& worker) {
  repair::StreamBuffers& buffers = worker.buffers;
  FileReport report;
  if (!file.problem.empty()) {
    report.path = file.path;
    report.header = HeaderVerdict::kUnreadable;
    report.message = file.problem;
    Recommend(report);
  } else {
    TriageOptions triage;
    triage.version = options.version;
    triage.keep_repairs = options.detail || options.json;
    triage.reader = worker.reader.get();
    triage.assume_wp5 = options.assume_wp5;
    triage.read_sound = options.read_sound;
    report = TriageFile(file.path, triage, buffers);
  }
  report.relative = file.relative;
  report.command = TovaCommand(report, SuggestedOutput(file.path));
  if (!options.repair_into.empty()) {
    if (!file.same_name_as.empty() &&
        (report.recommendation == Recommendation::kOrdinary || report.recommendation == Recommendation::kDrastic)) {
      report.outcome = RepairOutcome::kSkipped;
      report.outcome_reason = "its repaired copy would take the name of " + file.same_name_as + "'s";
    } else {
      BatchRepairOptions repair;
      repair.into = options.repair_into;
      repair.force = options.force;
      repair.assume_wp5 = options.assume_wp5;
      repair.version = options.version;
      repair.guard = &guard;
      RepairInto(report, repair, buffers);
    }
  }
  return report;
}

// A thread of the pool must not throw: what would escape ends this file's
// scan as unreadable instead.
FileReport ScanOne(const ListedFile& file, const ScanOptions& options, CopyGuard& guard, Worker& worker) {
  std::string why;
  try {
    return ScanFile(file, options, guard, worker);
  } catch (const std::bad_alloc&) {
    why = "out of memory";
  } catch (const std::exception& e) {
    why = e.what();
  }
  FileReport report;
  report.path = file.path;
  report.relative = file.relative;
  report.header = HeaderVerdict::kUnreadable;
  report.message = why;
  Recommend(report);
  return report;
}

// A file scanned, its lines of the report written already: the threads
// do that too, and its list of repairs is let go at once.
struct Scanned {
  FileReport report;
  std::string text;
};

Scanned ScanAndWrite(const ListedFile& file, const ScanOptions& options, CopyGuard& guard, Worker& worker) {
  Scanned scanned{ScanOne(file, options, guard, worker), {}};
  const FileReport& report = scanned.report;
  if (options.json) {
    scanned.text = JsonLine(report, !options.repair_into.empty());
    scanned.text += '\n';
  } else {
    scanned.text = SummaryLine(report);
    scanned.text += '\n';
    if (options.detail) {
      for (const std::string& line : DetailLines(report)) {
        scanned.text += line;
        scanned.text += '\n';
      }
    }
  }
  scanned.report.repairs = {};
  return scanned;
}

}  // namespace

int RunScan(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, Terminals terminals,
            SignalStop* signals, const std::string& reader_program) {
  const ParsedScanCommandLine parsed = ParseScanCommandLine(arguments);
  if (parsed.help) {
    out << ScanUsage();
    return kExitAllSound;
  }
  if (parsed.show_version) {
    out << ScanVersion();
    return kExitAllSound;
  }
  if (!parsed.error.empty()) {
    err << PlainLineText("tova-scan: " + parsed.error) << "\nTry 'tova-scan --help'.\n";
    return kExitTrouble;
  }
  const ScanOptions& options = parsed.options;
  const bool repair_into = !options.repair_into.empty();

  // The files are listed before the first copy is written: the copies of
  // this run are never inputs, wherever they go.
  WalkOptions walk;
  walk.recursive = options.recursive;
  const std::vector<ListedFile> files = ListFiles(options.paths, walk);
  CopyGuard guard;
  if (repair_into) guard.AddInputs(files);

  int jobs = options.jobs;
  if (jobs <= 0) jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::unique_ptr<Worker>> workers;
  for (int w = 0; w < jobs; ++w) {
    workers.push_back(std::make_unique<Worker>());
    // With a scan on every core, helper threads would only take turns.
    workers.back()->buffers.overlap_allowed = jobs == 1;
    if (options.reader && !reader_program.empty()) {
      workers.back()->reader =
          std::make_unique<ReaderChild>(reader_program, std::chrono::seconds(options.reader_timeout));
    }
  }
  std::vector<std::optional<Scanned>> results(files.size());
  Totals totals;
  ProgressBar bar(options.progress && terminals.err, files.size());

  // The report, the bar and the totals, shared with a signal's routine.
  std::mutex report_mutex;
  size_t delivered = 0;
  bool report_lost = false;
  if (signals != nullptr) {
    signals->SetRoutine([&](int signal_number) {
      guard.Stop();
      std::lock_guard lock(report_mutex);
      bar.Clear();
      out.flush();
      err << "tova-scan: stopped by SIG" << SignalName(signal_number) << " after " << delivered << " of "
          << files.size() << (files.size() == 1 ? " file\n" : " files\n")
          << totals.Line(repair_into) << '\n';
      err.flush();
    });
  }
  // A reader that went away: where a closed pipe ends a program, this one
  // ends as it would by the signal, its copies in progress cleaned up.
  auto check_report = [&](std::unique_lock<std::mutex>& lock) {
    if (out || report_lost) return;
    report_lost = true;
    if (signals != nullptr && signals->pipe_ends_run() && errno == EPIPE) {
      lock.unlock();
      signals->EndBy(SIGPIPE);
    }
  };

  // Far enough ahead for the threads never to wait for a slow file at the
  // head; nearer when each report may hold a long list of repairs.
  const bool listing = options.detail || options.json;
  const size_t ahead = listing ? 4 * static_cast<size_t>(jobs) + 16 : 1024 + 64 * static_cast<size_t>(jobs);
  RunInOrder(
      files.size(), jobs, ahead,
      [&](size_t index, int worker) {
        results[index] = ScanAndWrite(files[index], options, guard, *workers[static_cast<size_t>(worker)]);
      },
      [&](size_t index) {
        std::unique_lock lock(report_mutex);
        totals.Add(results[index]->report);
        delivered = index + 1;
        // The report's lines and the bar share the screen only when both
        // go to the terminal.
        if (terminals.out) bar.Clear();
        out << results[index]->text;
        results[index].reset();
        bar.Update(index + 1);
        check_report(lock);
      },
      [&](size_t done) {
        // A reader at the other end of a pipe sees the lines come while
        // the scan waits, without a write for each.
        std::unique_lock lock(report_mutex);
        out.flush();
        bar.Update(done);
        check_report(lock);
      });
  if (signals != nullptr) signals->SetRoutine(nullptr);
  bar.Clear();
  (options.json ? err : out) << totals.Line(repair_into) << '\n';
  out.flush();
  if (!out || report_lost) {
    err << "tova-scan: the report could not be written in full\n";
    return kExitTrouble;
  }
  return totals.ExitStatus();
}

}  // namespace tova::scan
