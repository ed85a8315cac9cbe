#include "scan/run/scan_program.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include "repair/stream_buffers.h"
#include "scan/copies/batch_repair.h"
#include "scan/copies/copy_guard.h"
#include "scan/report/csv_report.h"
#include "scan/copies/exports.h"
#include "scan/run/file_walk.h"
#include "scan/analysis/identification.h"
#include "scan/report/json_lines.h"
#include "scan/report/manifest.h"
#include "scan/run/ordered_pool.h"
#include "scan/run/progress_bar.h"
#include "scan/reader/reader_child.h"
#include "scan/run/scan_command_line.h"
#include "scan/report/text_report.h"
#include "scan/analysis/tova_command.h"
#include "scan/analysis/triage.h"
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
  std::vector<uint8_t> memory;          // the small file being scanned, read whole
};

// The output in the commands a scan suggests: beside the file, its
// extension FIX.
std::string SuggestedOutput(const std::string& path) { return ForceExtension(path, "FIX"); }

// What the summary counts of one file, taken from its report by the thread
// that scanned it, so that the report goes with that thread.
struct Tally {
  bool unreadable = false;
  Recommendation recommendation = Recommendation::kCannot;
  RepairOutcome outcome = RepairOutcome::kNotAsked;
  int texts = 0;
  int odts = 0;
  int exports_failed = 0;
  int64_t bytes_dropped = 0;

  explicit Tally(const FileReport& r)
      : unreadable(r.unreadable()), recommendation(r.recommendation), outcome(r.outcome),
        bytes_dropped(r.bytes_dropped) {
    for (const FileReport::Export& e : r.exports) {
      if (e.outcome == RepairOutcome::kRepaired) (e.kind == "text" ? texts : odts) += 1;
      exports_failed += e.outcome == RepairOutcome::kFailed;
    }
  }
};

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
  size_t texts = 0;
  size_t odts = 0;
  size_t exports_failed = 0;
  int64_t bytes_dropped = 0;

  void Add(const Tally& r) {
    files += 1;
    if (r.unreadable) {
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
    texts += static_cast<size_t>(r.texts);
    odts += static_cast<size_t>(r.odts);
    exports_failed += static_cast<size_t>(r.exports_failed);
    bytes_dropped += r.bytes_dropped;
  }

  int ExitStatus() const {
    if (unreadable > 0 || failed > 0 || exports_failed > 0) return kExitTrouble;
    return sound == files ? kExitAllSound : kExitSomeNotSound;
  }

  std::string Line(const ScanOptions& o) const {
    auto n = [](size_t count) { return GroupedNumberText(static_cast<int64_t>(count)); };
    const bool repair_into = !o.repair_into.empty();
    std::string line = n(files) + (files == 1 ? " file: " : " files: ") + n(sound) + " with no damage found, " +
                       n(ordinary + drastic) + " to repair (" + n(ordinary) + " the Ordinary Way, " + n(drastic) +
                       " Drastic Surgery), " + n(keep) + " better kept as they are, " + n(cannot) +
                       " beyond help, " + n(unreadable) + " unreadable; " + GroupedNumberText(bytes_dropped) +
                       (bytes_dropped == 1 ? " byte " : " bytes ") + (repair_into ? "dropped" : "to drop");
    if (repair_into) {
      line += "; " + n(repaired) + " repaired, " + n(skipped) + " skipped, " + n(failed) + " failed";
    }
    if (!o.text_into.empty()) line += "; " + n(texts) + (texts == 1 ? " text" : " texts") + " written";
    if (!o.odt_into.empty()) line += "; " + n(odts) + " ODT written";
    if (exports_failed > 0) line += " (" + n(exports_failed) + " failed)";
    return line;
  }
};

FileReport ScanFile(const ListedFile& file, const ScanOptions& options, CopyGuard& guard, Worker& worker) {
  repair::StreamBuffers& buffers = worker.buffers;
  const bool exporting = !options.text_into.empty() || !options.odt_into.empty();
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
    // Every document that is handed over is read anyway.
    triage.read_sound = options.read_sound || exporting;
    triage.checksums = options.json || options.csv || !options.repair_into.empty() || exporting;
    triage.memory = &worker.memory;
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
  if (exporting && worker.reader != nullptr && file.same_name_as.empty()) {
    ExportOptions exports;
    exports.text_into = options.text_into;
    exports.odt_into = options.odt_into;
    exports.force = options.force;
    exports.assume_wp5 = options.assume_wp5;
    ExportReading(report, exports, guard, *worker.reader, buffers);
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

// The report holds a file with nothing to be done only when asked for.
bool Reported(const FileReport& report, const ScanOptions& options) {
  if (!options.only_damaged) return true;
  const std::string_view status = ArchiveStatus(report);
  return status != "well-formed" && status != "not-wp5";
}

// What the manifests get of one file: a line for each file written, and
// the folder whose manifest takes it.
using Written = std::vector<std::pair<std::string, ManifestEntry>>;

Written WrittenFiles(const FileReport& r, const ScanOptions& options) {
  Written written;
  auto source = [&r] {
    ManifestEntry e;
    e.source = r.path;
    e.source_sha256 = r.sha256;
    e.source_size = r.file_size;
    return e;
  };
  if (r.outcome == RepairOutcome::kRepaired) {
    ManifestEntry e = source();
    e.kind = "repair";
    e.written = r.repaired_to;
    e.written_sha256 = r.repaired_sha256;
    e.written_size = r.repaired_size;
    e.command = r.command;
    e.way = std::string(RecommendationName(r.recommendation));
    if (r.recommendation == Recommendation::kDrastic) e.start = r.drastic_start.value_or(0);
    if (r.recommendation == Recommendation::kOrdinary) e.answers = r.answers;
    written.emplace_back(options.repair_into, std::move(e));
  }
  for (const FileReport::Export& x : r.exports) {
    if (x.outcome != RepairOutcome::kRepaired) continue;
    ManifestEntry e = source();
    e.kind = x.kind;
    e.written = x.path;
    e.written_sha256 = x.sha256;
    e.written_size = x.size;
    e.way = x.read_from == "the file as it is" ? "as-is" : std::string(RecommendationName(r.recommendation));
    if (e.way == "drastic") e.start = r.drastic_start.value_or(0);
    if (e.way == "ordinary") e.answers = r.answers;
    written.emplace_back(x.kind == "text" ? options.text_into : options.odt_into, std::move(e));
  }
  return written;
}

// A file scanned: its lines of the report, what the summary counts of it
// and what the manifests get, all made by the thread that scanned it; the
// report itself goes with that thread.
struct Scanned {
  std::string text;
  Tally tally;
  Written written;
};

Scanned ScanAndWrite(const ListedFile& file, const ScanOptions& options, CopyGuard& guard, Worker& worker) {
  const FileReport report = ScanOne(file, options, guard, worker);
  Scanned scanned{{}, Tally(report), WrittenFiles(report, options)};
  if (!Reported(report, options)) {
    // Not listed.
  } else if (options.json) {
    scanned.text = JsonLine(report, !options.repair_into.empty());
    scanned.text += '\n';
  } else if (options.csv) {
    scanned.text = CsvRow(report);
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
  return scanned;
}

// The names of a list: one a line, or each ending with NUL.
Result<std::vector<std::string>> ReadList(const std::string& from, bool null_separated,
                                          std::istream* standard_input) {
  std::string text;
  if (from == "-") {
    if (standard_input == nullptr) return Refused("no standard input to read the list from");
    text.assign(std::istreambuf_iterator<char>(*standard_input), std::istreambuf_iterator<char>());
  } else {
    std::ifstream in(from, std::ios::binary);
    if (!in) return Refused("cannot read the list '" + from + "': " + std::strerror(errno));
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const char end = null_separated ? '\0' : '\n';
  std::vector<std::string> names;
  for (size_t at = 0; at < text.size();) {
    size_t next = text.find(end, at);
    if (next == std::string::npos) next = text.size();
    std::string name = text.substr(at, next - at);
    if (!null_separated && !name.empty() && name.back() == '\r') name.pop_back();
    if (!name.empty()) names.push_back(std::move(name));
    at = next + 1;
  }
  return names;
}

}  // namespace

int RunScan(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, Terminals terminals,
            SignalStop* signals, const std::string& reader_program, std::istream* standard_input) {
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
  const bool exporting = !options.text_into.empty() || !options.odt_into.empty();
  if (exporting && (!options.reader || reader_program.empty())) {
    err << "tova-scan: --text-into and --odt-into hand over what the reader reads: they need the reader\n";
    return kExitTrouble;
  }

  std::vector<std::string> listed;
  if (!options.files_from.empty()) {
    Result<std::vector<std::string>> list = ReadList(options.files_from, options.null_separated, standard_input);
    if (!list.ok()) {
      err << PlainLineText("tova-scan: " + list.failure().message) << '\n';
      return kExitTrouble;
    }
    listed = list.TakeValue();
  }
  // The files are listed before the first copy is written: the copies of
  // this run are never inputs, wherever they go.
  int jobs = options.jobs;
  if (jobs <= 0) jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  WalkOptions walk;
  walk.recursive = options.recursive;
  walk.threads = jobs;
  walk.copies_by_name = !options.repair_into.empty() || exporting;
  std::vector<std::string> notes;
  const std::vector<ListedFile> files = ListFiles(options.paths, listed, walk, notes);
  for (const std::string& note : notes) err << PlainLineText("tova-scan: " + note) << '\n';
  CopyGuard guard;
  if (!options.repair_into.empty() || exporting) {
    for (const ListedFile& file : files) {
      if (file.problem.empty()) guard.AddInput(file.path);
    }
  }
  Manifests manifests;

  std::vector<std::unique_ptr<Worker>> workers;
  for (int w = 0; w < jobs; ++w) {
    workers.push_back(std::make_unique<Worker>());
    // With a scan on every core, helper threads would only take turns.
    workers.back()->buffers.set_overlap_allowed(jobs == 1);
    if (options.reader && !reader_program.empty()) {
      workers.back()->reader =
          std::make_unique<ReaderChild>(reader_program, std::chrono::seconds(options.reader_timeout));
    }
  }
  std::vector<std::optional<Scanned>> results(files.size());
  Totals totals;
  ProgressBar bar(options.progress && terminals.err, files.size());
  bool manifest_trouble = false;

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
          << files.size() << (files.size() == 1 ? " file\n" : " files\n") << totals.Line(options) << '\n';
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

  if (options.csv) out << CsvHeader();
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
        Scanned& scanned = *results[index];
        totals.Add(scanned.tally);
        for (const auto& [folder, entry] : scanned.written) {
          if (const std::string trouble = manifests.Append(folder, entry); !trouble.empty()) {
            if (!manifest_trouble) err << PlainLineText("tova-scan: " + trouble) << '\n';
            manifest_trouble = true;
          }
        }
        delivered = index + 1;
        // The report's lines and the bar share the screen only when both
        // go to the terminal.
        if (terminals.out) bar.Clear();
        out << scanned.text;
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
  out.flush();
  // The summary goes where messages go: standard output holds the report
  // alone, whatever its form.
  err << totals.Line(options) << '\n';
  if (!out || report_lost) {
    err << "tova-scan: the report could not be written in full\n";
    return kExitTrouble;
  }
  if (manifest_trouble || !notes.empty()) return kExitTrouble;
  return totals.ExitStatus();
}

}  // namespace tova::scan
