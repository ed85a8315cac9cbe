#include "scan/run/scan_program.h"
#include "scan/run/summary.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <unordered_set>

#include "repair/stream_buffers.h"
#include "scan/copies/batch_repair.h"
#include "scan/copies/copy_guard.h"
#include "scan/copies/exports.h"
#include "scan/run/file_walk.h"
#include "scan/analysis/candidates.h"
#include "scan/analysis/choice.h"
#include "scan/analysis/evidence_decision.h"
#include "scan/analysis/identification.h"
#include "scan/analysis/made_repairs.h"
#include "scan/report/html_page.h"
#include "scan/report/manifest.h"
#include "scan/report/manifest_entries.h"
#include "scan/run/chunked_slots.h"
#include "scan/run/copy_grouping.h"
#include "scan/run/ordered_pool.h"
#include "scan/run/progress_bar.h"
#include "scan/run/report_command.h"
#include "scan/run/report_file.h"
#include "scan/run/resume.h"
#include "scan/run/shard.h"
#include "scan/copies/bag.h"
#include "scan/reader/reader_child.h"
#include "scan/run/scan_command_line.h"
#include "scan/report/repeat_command.h"
#include "scan/report/report_writer.h"
#include "scan/analysis/triage.h"
#include "util/deadly_signals.h"
#include "util/fatal.h"
#include "util/shell_words.h"
#include "util/file_names.h"
#include "util/text.h"
#include "util/sha256.h"
#include "util/utf8.h"

namespace tova::scan {

namespace {

// What each stage is asked to do, settled once for the run.
struct Stages {
  Stages(const ScanOptions& o, Manifests* manifests, const RecordedCopies* resumed, const EarlierRun* earlier_run)
      : earlier(earlier_run) {
    exporting = !o.text_into.empty() || !o.odt_into.empty();
    triage.version = o.version;
    page = !o.html.empty();
    triage.keep_repairs = o.detail || o.json || page;
    triage.checksums = o.json || o.csv || page || !o.repair_into.empty() || exporting || o.resume;
    // Every document that is handed over is read anyway.
    read_sound = o.read_sound || exporting;
    copies.into = o.CopiesFolder();
    copies.force = o.force;
    copies.assume_wp5 = o.assume_wp5;
    copies.manifests = manifests;
    copies.manifest_in = o.repair_into;  // a bag's manifest is a tag file beside its payload
    copies.resumed = resumed;
    exports.text_into = o.text_into;
    exports.odt_into = o.odt_into;
    exports.force = o.force;
    exports.assume_wp5 = o.assume_wp5;
    exports.manifests = manifests;
    exports.resumed = resumed;
    const ReportFacets facets{!o.repair_into.empty(), exporting};
    report = MakeReportWriter(o.json     ? ReportForm::kJson
                              : o.csv    ? ReportForm::kCsv
                              : o.detail ? ReportForm::kTextDetail
                                         : ReportForm::kText,
                              facets);
    // The page is made of every file's JSON record.
    if (page) page_records = MakeReportWriter(ReportForm::kJson, facets);
  }
  bool exporting = false;
  bool page = false;  // the HTML page is made of every file's record
  bool read_sound = false;
  TriageOptions triage;
  CopyOptions copies;
  ExportOptions exports;
  const EarlierRun* earlier;  // with --resume: the files the run resumed did
  std::unique_ptr<ReportWriter> report;        // the report's form
  std::unique_ptr<ReportWriter> page_records;  // with --html
};

// The document the exports read, as ExportSourceOf says: the file's bytes
// or its repair's (empty where they cannot be had).
std::span<const uint8_t> ExportedDocument(const FileReport& report, const Stages& stages, Worker& worker,
                                          MadeRepairs& made) {
  switch (ExportSourceOf(report, stages.exports.assume_wp5)) {
    case ExportSource::kNothing:
      break;
    case ExportSource::kAsIs:
      return worker.held.bytes;
    case ExportSource::kRepair:
      if (const std::vector<uint8_t>* bytes = made.Bytes(*report.decision.plan, worker.buffers)) return *bytes;
      break;
  }
  return {};
}

// Holds a file that the triage did not read whole, for the reader, up to
// the most it takes: false when the file is larger. A file that cannot be
// read again, or is no longer the one the scan judged, is a failure.
bool HoldForReader(const FileReport& report, HeldBytes& held, InputOpener& opener) {
  if (held.whole) return true;
  FileFacts facts;
  const Result<int> fd = opener.Open(report.listing.place());
  if (!fd.ok()) throw std::runtime_error(fd.failure().message);
  const Result<WholeRead> read = ReadWholeFile(*fd, kLargestReadDocument, held.bytes, facts);
  if (!read.ok()) throw std::runtime_error(read.failure().message);
  held.whole = *read == WholeRead::kRead;
  if (!held.whole) {
    held.bytes.clear();
    return false;
  }
  if (facts.size != report.facts.size || facts.modified != report.facts.modified ||
      (!report.facts.sha256.empty() && Sha256Of(held.bytes.data(), held.bytes.size()) != report.facts.sha256)) {
    held.bytes.clear();
    held.whole = false;
    throw std::runtime_error("the file changed while it was scanned");
  }
  return true;
}

// The reader's process could not be started: said once for the run.
std::string ReaderTrouble(const FileReport& report, const Worker& worker, std::atomic<bool>& said) {
  if (report.readings.as_is.status != ReaderStatus::kUnavailable || worker.reader == nullptr) return "";
  if (said.exchange(true)) return "";
  return "tova-scan: the WP5 reader cannot be started: " + std::string(std::strerror(worker.reader->start_error())) +
         "; the evidence chooses the repairs\n";
}

// Where the report names a file listed, and where it is opened.
Listing ListingOf(const ListedFile& file) { return {file.path, file.relative, file.root}; }

// done_before: the earlier run's file, where the run resumes one that did
// this file as it is now: nothing more is done.
FileReport ScanFile(const ListedFile& file, const ScanOptions& options, const Stages& stages, CopyGuard& guard,
                    Worker& worker, const EarlierFile*& done_before) {
  FileReport report;
  report.listing = ListingOf(file);
  worker.held.bytes.clear();
  worker.held.whole = false;
  if (!file.problem.empty()) {
    report.findings = UnreadableFindings(file.problem);
  } else {
    TriageFile(report, stages.triage, worker.buffers, worker.held, worker.opener);
    if (stages.earlier != nullptr && (done_before = stages.earlier->Done(report.path(), report.facts))) {
      return report;
    }
  }
  const Decision evidence = EvidenceDecision(report.findings, options.assume_wp5);
  report.decision = evidence;
  MadeRepairs made(worker.held.whole ? std::span<const uint8_t>(worker.held.bytes) : std::span<const uint8_t>());
  if (worker.reader != nullptr && WantsReader(report.findings, evidence, options.assume_wp5, stages.read_sound)) {
    if (HoldForReader(report, worker.held, worker.opener)) {
      made = MadeRepairs(worker.held.bytes);
      Weighed weighed = ReadCandidates(report.findings, evidence, worker.held.bytes, *worker.reader,
                                       worker.buffers, options.assume_wp5);
      report.readings = std::move(weighed.readings);
      report.decision = Choose(report.findings, evidence, report.readings);
      if (const int best = report.decision.best; best >= 0 && weighed.as_is_text.size() > 0) {
        SetReadingDiff(report.readings, weighed.as_is_text, weighed.texts[static_cast<size_t>(best)]);
      }
      for (size_t k = 0; k < weighed.made.size(); ++k) {
        made.Add(report.readings.candidates[k].plan, std::move(weighed.made[k]));
      }
    } else {
      report.readings.as_is.status = ReaderStatus::kTooLarge;
      report.decision = Choose(report.findings, evidence, report.readings);
    }
  }
  if (!options.repair_into.empty()) {
    if (!file.same_name_as.empty() && report.decision.repairs()) {
      report.copy.outcome = RepairOutcome::kSkipped;
      report.copy.skip = SkipReason::kTaken;
      report.copy.reason = "its repaired copy would take the name of " + file.same_name_as + "'s";
    } else {
      RepairInto(report, stages.copies, guard, made, worker.buffers);
    }
  }
  if (stages.exporting && worker.reader != nullptr && file.same_name_as.empty()) {
    const bool held = ExportSourceOf(report, options.assume_wp5) != ExportSource::kAsIs ||
                      HoldForReader(report, worker.held, worker.opener);
    ExportReading(report, stages.exports, guard, *worker.reader, ExportedDocument(report, stages, worker, made),
                  held ? ReaderStatus::kUnreadable : ReaderStatus::kTooLarge);
  }
  return report;
}

// A thread of the pool must not throw: what would escape ends this file's
// scan as unreadable instead.
FileReport ScanOne(const ListedFile& file, const ScanOptions& options, const Stages& stages, CopyGuard& guard,
                   Worker& worker, const EarlierFile*& done_before) {
  std::string why;
  try {
    return ScanFile(file, options, stages, guard, worker, done_before);
  } catch (const std::bad_alloc&) {
    why = "out of memory";
  } catch (const std::exception& e) {
    why = e.what();
  }
  FileReport report;
  report.listing.path = file.path;
  report.listing.relative = file.relative;
  report.findings = UnreadableFindings(why);
  report.decision = EvidenceDecision(report.findings, options.assume_wp5);
  return report;
}

// The report holds a file with nothing to be done only when asked for.
bool Reported(const FileReport& report, const ScanOptions& options) {
  if (!options.only_damaged) return true;
  const ArchiveStatus status = StatusOf(report);
  return status != ArchiveStatus::kWellFormed && status != ArchiveStatus::kNotWp5;
}

// A source whose copy or export a manifest records: its checksum is taken
// again at the end of the run.
struct Recorded {
  std::string folder;  // whose manifest
  InputPlace source;
  std::string sha256;
  int64_t size = -1;
};

std::vector<Recorded> RecordedIn(const FileReport& r, const ScanOptions& options) {
  std::vector<Recorded> recorded;
  if (r.copy.outcome == RepairOutcome::kRepaired) {
    recorded.push_back({options.repair_into, r.listing.place(), r.facts.sha256, r.facts.size});
  }
  for (const Export& x : r.exports) {
    if (x.written.outcome != RepairOutcome::kRepaired) continue;
    const std::string& folder = x.kind == ExportKind::kText ? options.text_into : options.odt_into;
    recorded.push_back({folder, r.listing.place(), r.facts.sha256, r.facts.size});
  }
  return recorded;
}

// Appends a line to the manifest of a folder: "" or why it could not.
using Append = std::function<std::string(const std::string& folder, const ManifestEntry& entry)>;

// The sources of the run's copies hashed again, on every thread, each a
// fixity check appended to the manifests that record them: the troubles, a
// line each (a manifest that takes no line, a source that changed or that
// there was no memory to hash).
std::vector<std::string> CheckFixity(const std::vector<Recorded>& recorded, int jobs, const Append& append) {
  std::vector<std::string> digests(recorded.size());
  std::vector<char> no_memory(recorded.size(), 0);
  std::vector<InputOpener> openers(static_cast<size_t>(std::max(jobs, 1)));
  RunInOrder(
      recorded.size(), jobs, 1024,
      [&](size_t k, int worker) {
        // A thread of the pool must not throw: a source there is no memory
        // to hash is said to be one.
        try {
          const Result<int> fd = openers[static_cast<size_t>(worker)].Open(recorded[k].source);
          if (!fd.ok()) return;
          const int descriptor = *fd;
          try {
            digests[k] = Sha256OfDescriptor(descriptor);
          } catch (const std::bad_alloc&) {
            ::close(descriptor);
            throw;
          }
          ::close(descriptor);
        } catch (const std::bad_alloc&) {
          no_memory[k] = 1;
        }
      },
      [](size_t) {}, [](size_t) {});
  std::vector<std::string> troubles;
  for (size_t k = 0; k < recorded.size(); ++k) {
    const Recorded& r = recorded[k];
    if (no_memory[k] != 0) {
      troubles.push_back(QuotedName(r.source.name) + " could not be hashed again: out of memory");
    } else if (digests[k] != r.sha256) {
      troubles.push_back(QuotedName(r.source.name) + " changed while the run made its copies");
    }
    const std::string refused = append(r.folder, FixityRecord(r.source.name, r.sha256, r.size, digests[k]));
    if (!refused.empty()) troubles.push_back(refused);
  }
  return troubles;
}

// A file scanned: its lines of the report, what the summary counts of it
// and what the manifests get, all made by the thread that scanned it; the
// report itself goes with that thread.
struct Scanned {
  std::string text;
  Tally tally;
  std::vector<Recorded> recorded;
  std::string warning;  // for standard error ("" for none)
  std::string record;   // the JSON record, for the HTML page
  bool resumed = false;  // done by the run this one resumes
  std::optional<CopySignature> signature;  // with --copies: a WP5 file signed
};

// A file the run resumed did, as it is now: its line stays as the earlier
// report has it, the summary counts its record, and the sources of its
// copies are checked at the end unless they were.
Scanned Resumed(const FileReport& report, const EarlierFile& done, const ScanOptions& options, const Stages& stages) {
  Scanned scanned;
  scanned.tally = done.tally;
  scanned.record = done.line;
  scanned.resumed = true;
  if (!stages.copies.resumed->Checked(report.path())) {
    for (const ManifestKind kind : done.copies) {
      const std::string& folder = kind == ManifestKind::kRepair ? options.repair_into
                                  : kind == ManifestKind::kText ? options.text_into
                                                                : options.odt_into;
      scanned.recorded.push_back({folder, report.listing.place(), report.facts.sha256, report.facts.size});
    }
  }
  return scanned;
}

// A copy written that scans damaged is the fault of the repair that made
// it: said, not passed over.
std::string CopyWarning(const FileReport& report) {
  if (!report.copy_scan || report.copy_scan->sound) return "";
  return PlainLineText("tova-scan: the copy " + QuotedName(report.copy.path) + " scans damaged: a fault of " +
                       PlanName(*report.decision.plan)) +
         "\n";
}

Scanned ScanAndWrite(const ListedFile& file, const ScanOptions& options, const Stages& stages, CopyGuard& guard,
                     Worker& worker, std::atomic<bool>& reader_said) {
  const EarlierFile* done_before = nullptr;
  const FileReport report = ScanOne(file, options, stages, guard, worker, done_before);
  std::optional<CopySignature> signature;
  if (options.copies) signature = SignScanned(report, worker.held);
  if (done_before != nullptr) {
    Scanned resumed = Resumed(report, *done_before, options, stages);
    resumed.signature = signature;
    return resumed;
  }
  Scanned scanned{{}, TallyOf(report), RecordedIn(report, options),
                  ReaderTrouble(report, worker, reader_said) + CopyWarning(report), {}, false, std::nullopt};
  if (stages.page_records) scanned.record = stages.page_records->Lines(report);
  if (Reported(report, options)) scanned.text = stages.report->Lines(report);
  scanned.signature = signature;
  return scanned;
}

// The groups of copies in the report's form: a record a group in JSON
// Lines, a section in text; none in CSV, whose rows are the files'.
std::string CopyGroupLines(const std::vector<CopyGroupReport>& groups, const ScanOptions& options) {
  if (options.csv) return "";
  if (!options.json) return CopyGroupText(groups);
  std::string lines;
  for (const CopyGroupReport& g : groups) lines += CopyGroupJson(g, !options.repair_into.empty()) + "\n";
  return lines;
}

// The HTML page of the run's records, written to options.html: "" or why
// it was not.
std::string WriteScanPage(const ScanOptions& options, const std::vector<std::string>& arguments,
                          const std::string& records, int64_t started) {
  HtmlProvenance provenance;
  provenance.command_line = {"tova-scan"};
  provenance.command_line.insert(provenance.command_line.end(), arguments.begin(), arguments.end());
  provenance.folders = options.paths;
  if (!options.files_from.empty()) provenance.folders.push_back("--files-from " + options.files_from);
  provenance.start = started;
  provenance.end = static_cast<int64_t>(std::time(nullptr));
  provenance.made = provenance.end;
  char here[PATH_MAX];
  if (::getcwd(here, sizeof here) != nullptr) provenance.working_folder = here;
  const size_t slash = options.html.find_last_of('/');
  provenance.page_folder = slash == std::string::npos ? "." : options.html.substr(0, slash == 0 ? 1 : slash);
  const HtmlPageResult made = HtmlPage(records, provenance);
  if (!made.error.empty()) return "the HTML page was not made: " + made.error;
  const std::string written = WritePage(options.html, made.page);
  return written.empty() ? "" : "the HTML page was not written: " + written;
}

// The walk on a thread of its own, so that the scan takes each file as it
// is found; where the thread cannot start, the walk is done first.
class FoundAsTheyCome {
 public:
  ~FoundAsTheyCome() { Join(); }
  void Start(std::function<void()> walk) {
    try {
      thread_ = std::thread(std::move(walk));
    } catch (const std::system_error&) {
      // Not started: the files are listed before the scan.
    }
  }
  bool started() const { return thread_.joinable() || joined_; }
  void Join() {
    if (!thread_.joinable()) return;
    thread_.join();
    joined_ = true;
  }
  std::atomic<bool> failed{false};  // the walk ran out of memory

 private:
  std::thread thread_;
  bool joined_ = false;
};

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
  const auto started = static_cast<int64_t>(std::time(nullptr));
  const std::string manifest_name = ManifestName(options.shard.index, options.shard.count);
  Manifests manifests(TheRunsFacts(started, options.Reads() && !reader_program.empty()), manifest_name);
  // What the run resumed recorded, its half lines taken off before this
  // run adds its own.
  RecordedCopies recorded_copies;
  EarlierRun earlier_run;
  if (options.resume) {
    std::string trouble =
        recorded_copies.Load({options.repair_into, options.text_into, options.odt_into}, manifest_name);
    if (trouble.empty()) trouble = earlier_run.Load(options.output, recorded_copies, !options.html.empty());
    if (!trouble.empty()) {
      err << PlainLineText("tova-scan: --resume: " + trouble) << '\n';
      return kExitTrouble;
    }
  }
  const Stages stages(options, &manifests, options.resume ? &recorded_copies : nullptr,
                      options.resume ? &earlier_run : nullptr);
  std::string page_records;  // every file's record, for the HTML page
  const bool exporting = stages.exporting;
  if (exporting && (!options.reader || reader_program.empty())) {
    err << "tova-scan: --text-into and --odt-into hand over what the reader reads: they need the reader"
        << (options.reader ? " (tova-scan-reader, which is not installed)" : "") << "\n";
    return kExitTrouble;
  }
  if (options.Reads() && reader_program.empty()) {
    err << "tova-scan: the WP5 reader (tova-scan-reader) is not installed: the evidence chooses the repairs\n";
  }

  // A folder to write into that is something else is refused before the
  // scan: every copy would fail.
  for (const std::string* folder : {&options.repair_into, &options.text_into, &options.odt_into}) {
    struct stat st;
    if (!folder->empty() && ::stat(folder->c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
      err << PlainLineText("tova-scan: " + QuotedName(*folder) + " is not a folder") << '\n';
      return kExitTrouble;
    }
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
  // A few readers of folders keep ahead of the walk; more only contend.
  walk.threads = std::min(jobs, 4);
  walk.copies_by_name = !options.repair_into.empty() || exporting;
  std::vector<std::string> notes;
  WalkRoots roots;
  CopyGuard guard;
  // A run that writes nothing and shows no bar (which needs the count)
  // scans each file as the walk finds it; one that writes lists them all
  // first, so that no copy of it is ever an input.
  const bool writes = !options.repair_into.empty() || exporting || !options.output.empty();
  const bool shows_bar = options.progress && terminals.err;
  ChunkedSlots<ListedFile> files;
  std::unique_ptr<ItemSupply> supply;
  FoundAsTheyCome walker;
  if (!writes && !shows_bar && options.shard.whole()) {
    supply = std::make_unique<ItemSupply>();
    walker.Start([&, &items = *supply] {
      size_t found = 0;
      try {
        WalkFiles(options.paths, listed, walk, notes, roots, [&](ListedFile&& file) {
          files[found++] = std::move(file);
          items.Add();
        });
      } catch (const std::exception&) {
        walker.failed.store(true);  // said at the end: some files were not listed
      }
      items.Close();
    });
  }
  if (!walker.started()) {
    std::vector<ListedFile> listed_files = ListFiles(options.paths, listed, walk, notes, roots);
    for (const std::string& note : notes) err << PlainLineText("tova-scan: " + note) << '\n';
    notes.clear();
    if (writes) {
      // Every file of the whole run, whichever shard scans it.
      for (const ListedFile& file : listed_files) {
        if (file.problem.empty()) guard.AddInput(file.path);
      }
    }
    std::vector<ListedFile> shard = FilesOfShard(std::move(listed_files), options.shard);
    for (size_t k = 0; k < shard.size(); ++k) files[k] = std::move(shard[k]);
    supply = std::make_unique<ItemSupply>(shard.size());
  }
  ReportFile report_file(out, guard);
  if (!options.output.empty()) {
    if (const std::string trouble = report_file.Open(options.output, options.resume); !trouble.empty()) {
      err << PlainLineText("tova-scan: " + trouble) << '\n';
      return kExitTrouble;
    }
    terminals.out = false;
  }

  // A reader's process ends with the thread that started it (so that none
  // outlives the run): the threads of each stage start their readers anew.
  const auto new_readers = [&](std::vector<std::unique_ptr<Worker>>& workers) {
    for (std::unique_ptr<Worker>& w : workers) {
      if (options.Reads() && !reader_program.empty()) {
        w->reader = std::make_unique<ReaderChild>(reader_program, std::chrono::seconds(options.reader_timeout));
      }
    }
  };
  std::vector<std::unique_ptr<Worker>> workers;
  for (int w = 0; w < jobs; ++w) {
    workers.push_back(std::make_unique<Worker>());
    // With a scan on every core, helper threads would only take turns.
    workers.back()->buffers.set_overlap_allowed(jobs == 1);
  }
  new_readers(workers);
  Totals totals;
  ProgressBar bar(shows_bar, supply->Known());
  std::vector<Recorded> recorded;  // the sources the manifests record
  SignedFiles signed_files;  // with --copies: the WP5 files signed
  std::atomic<bool> reader_said{false};
  std::atomic<bool> out_of_memory{false};

  // The report, the bar and the totals, shared with a signal's routine.
  std::mutex report_mutex;
  size_t delivered = 0;
  bool report_lost = false;
  bool stopped = false;
  size_t fixity_lines = 0;  // of the lines the manifests took: no files written
  if (signals != nullptr) {
    signals->SetRoutine([&](int signal_number) {
      guard.Stop();
      std::lock_guard lock(report_mutex);
      // Once this is said, nothing more is written: the process ends.
      stopped = true;
      bar.Clear();
      out.flush();
      const size_t count = supply->Known();
      err << "tova-scan: stopped by SIG" << SignalName(signal_number) << " after " << delivered << " of " << count
          << (count == 1 ? " file" : " files") << (supply->Whole() ? "" : " found so far");
      if (!options.repair_into.empty() || stages.exporting) {
        const size_t written = manifests.Appended() - fixity_lines;
        err << " (" << written << (written == 1 ? " file written and recorded" : " files written and recorded")
            << ")";
      }
      err << '\n' << SummaryText(totals, options, arguments, false);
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

  out << stages.report->Head();
  // Far enough ahead for the threads never to wait for a slow file at the
  // head; nearer when each report may hold a long list of repairs.
  const bool listing = options.detail || options.json;
  const size_t ahead = listing ? 4 * static_cast<size_t>(jobs) + 16 : 1024 + 64 * static_cast<size_t>(jobs);
  // No more than ahead files are done and not yet delivered: a ring of that
  // many results, each slot free again once its file is delivered.
  std::vector<std::optional<Scanned>> results(ahead);
  auto result = [&results](size_t index) -> std::optional<Scanned>& { return results[index % results.size()]; };
  const int working = RunInOrder(
      *supply, jobs, ahead,
      [&](size_t index, int worker) {
        // A thread of the pool must not throw: where even the report of a
        // file cannot be made, the run says so at its end.
        try {
          result(index) =
              ScanAndWrite(files[index], options, stages, guard, *workers[static_cast<size_t>(worker)], reader_said);
        } catch (const std::bad_alloc&) {
          out_of_memory.store(true);
        }
      },
      [&](size_t index) {
        std::unique_lock lock(report_mutex);
        if (stopped) return;
        if (!result(index)) return;  // no memory for it
        Scanned& scanned = *result(index);
        totals.Add(scanned.tally);
        if (scanned.resumed) {
          totals.resumed += 1;
          earlier_run.Keep(files[index].path);
        }
        recorded.insert(recorded.end(), scanned.recorded.begin(), scanned.recorded.end());
        if (scanned.signature) signed_files.Add(index, *scanned.signature);
        delivered = index + 1;
        // The report's lines and the bar share the screen only when both
        // go to the terminal.
        if (terminals.out) bar.Clear();
        out << scanned.text;
        page_records += scanned.record;
        if (!scanned.warning.empty()) {
          if (!terminals.out) bar.Clear();
          err << scanned.warning;
        }
        result(index).reset();
        bar.Update(index + 1);
        check_report(lock);
      },
      [&](size_t done) {
        // A reader at the other end of a pipe sees the lines come while
        // the scan waits, without a write for each.
        std::unique_lock lock(report_mutex);
        if (stopped) return;
        out.flush();
        bar.Update(done);
        check_report(lock);
      });
  // The walk is over once the supply is whole.
  walker.Join();
  // The groups of copies, found once every file is scanned, each combined
  // with --repair-into before the report ends.
  GroupsFound groups;
  bool groups_lost = false;  // no memory to find them
  if (options.copies) {
    new_readers(workers);
    const GroupingRun run{options, [&files](size_t k) { return ListingOf(files[k]); }, workers, guard, &manifests,
                          options.resume ? &recorded_copies : nullptr};
    try {
      groups = GroupAndCombine(signed_files, run);
    } catch (const std::bad_alloc&) {
      groups_lost = true;
    }
    signed_files = {};
    totals.AddGroups(groups.groups);
    // Each source checked again once: not where a copy of it is, nor where
    // the run resumed checked it.
    std::unordered_set<std::string> checked;
    for (const Recorded& r : recorded) checked.insert(r.source.name);
    for (const GroupSource& source : groups.sources) {
      if (options.resume && recorded_copies.Checked(source.place.name)) continue;
      if (checked.insert(source.place.name).second) {
        recorded.push_back({options.repair_into, source.place, source.sha256, source.size});
      }
    }
  }
  // Until the fixity checks are in, a signal still stops the run in order:
  // what is written goes before the stop's message or not at all.
  std::string report_trouble;
  {
    std::lock_guard lock(report_mutex);
    if (!stopped) {
      bar.Clear();
      for (const std::string& note : notes) err << PlainLineText("tova-scan: " + note) << '\n';
      if (walker.failed.load()) err << "tova-scan: out of memory: some files were not listed\n";
      if (const size_t wanted = std::min(supply->Known(), static_cast<size_t>(jobs));
          static_cast<size_t>(working) < wanted) {
        err << "tova-scan: the system started " << working << " of the " << wanted
            << " threads asked for: the scan ran on " << std::max(working, 1) << '\n';
      }
      if (options.copies) {
        out << CopyGroupLines(groups.groups, options);
        for (const CopyGroupReport& g : groups.groups) {
          if (stages.page) page_records += CopyGroupJson(g, !options.repair_into.empty()) + "\n";
        }
      }
      out.flush();
      report_trouble = report_file.Finish();
      if (options.resume && !options.output.empty() && report_trouble.empty() && out && !report_lost) {
        report_trouble = earlier_run.DropStaleLines(options.output, guard);
      }
    }
  }
  // The sources hashed again, their fixity checks recorded, before the bag
  // takes the manifests into its tag manifest.
  const std::vector<std::string> fixity_troubles =
      CheckFixity(recorded, jobs, [&](const std::string& folder, const ManifestEntry& entry) -> std::string {
        std::lock_guard lock(report_mutex);
        if (stopped) return "";
        std::string refused = manifests.Append(folder, entry);
        if (refused.empty()) ++fixity_lines;
        return refused;
      });
  if (signals != nullptr) signals->SetRoutine(nullptr);
  const std::string bag_trouble = options.bag ? MakeBag(options.repair_into, RunBagInfo(arguments)) : "";
  // The summary goes where messages go: standard output holds the report
  // alone, whatever its form.
  err << SummaryText(totals, options, arguments);
  for (const std::string& trouble : fixity_troubles) err << PlainLineText("tova-scan: " + trouble) << '\n';
  for (const std::string& trouble : {report_trouble, bag_trouble}) {
    if (!trouble.empty()) err << PlainLineText("tova-scan: " + trouble) << '\n';
  }
  if (!out || report_lost) {
    err << "tova-scan: the report could not be written in full\n";
    return kExitTrouble;
  }
  if (out_of_memory.load()) {
    err << "tova-scan: out of memory: some files have no report\n";
    return kExitTrouble;
  }
  if (groups_lost) {
    err << "tova-scan: out of memory: the groups of copies were not found\n";
    return kExitTrouble;
  }
  if (walker.failed.load()) return kExitTrouble;
  if (stages.page) {
    if (const std::string trouble = WriteScanPage(options, arguments, page_records, started);
        !trouble.empty()) {
      err << PlainLineText("tova-scan: " + trouble) << '\n';
      return kExitTrouble;
    }
  }
  if (!fixity_troubles.empty() || !notes.empty() || !report_trouble.empty() || !bag_trouble.empty()) {
    return kExitTrouble;
  }
  return totals.ExitStatus();
}

}  // namespace tova::scan
