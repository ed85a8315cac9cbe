/*
 * Examines one file without writing a copy: it runs the prefix and text repairs against an output
 * that is thrown away, counts what they would change, and checks the index chain. TriageFile opens
 * the file, Scan fills the report step by step, and Recommend turns the filled fields into advice.
 * Fields that Scan leaves unset tell Recommend how far it got. The stream buffers carry the file's
 * data from the prefix step to the text step, so one file must be finished before they serve
 * another.
 */
#include "scan/triage.h"

#include "repair/ordinary_way.h"
#include "scan/archive_answers.h"
#include "scan/discard_file.h"
#include "util/fatal.h"
#include "util/file.h"
#include "wp5/index_chain.h"
#include "wp5/prefix.h"

namespace tova::scan {

namespace {

// Counts every repair; keeps them when asked to.
class RepairCollector : public repair::RepairReport {
 public:
  // Keeps references only, so the report and options must outlive it. The counts go on past
  // max_kept_repairs; only the list stops growing.
  RepairCollector(FileReport& report, const TriageOptions& options) : report_(report), options_(options) {}
  void Record(const repair::Repair& repair) override {
    report_.repair_count += 1;
    report_.bytes_dropped += repair.dropped;
    report_.bytes_added += repair.added;
    if (options_.keep_repairs && report_.repairs.size() < options_.max_kept_repairs) report_.repairs.push_back(repair);
  }

 private:
  FileReport& report_;
  const TriageOptions& options_;
};

HeaderVerdict VerdictOf(FailureKind kind) {
  switch (kind) {
    case FailureKind::kNegativePointer:
      return HeaderVerdict::kPointerNegative;
    case FailureKind::kLocked:
      return HeaderVerdict::kLocked;
    case FailureKind::kNoText:
      return HeaderVerdict::kPointerPastEnd;
    case FailureKind::kInputTooShort:
    case FailureKind::kNotWp5:
      return HeaderVerdict::kNotWp5;
    case FailureKind::kOutOfMemory:
    case FailureKind::kDonorUnopenable:
    case FailureKind::kDonorInvalid:
      break;
  }
  // Reached by failures that say nothing against the header, such as lack of memory.
  return HeaderVerdict::kWp5;
}

void Scan(PosixFile& input, FileReport& report, const TriageOptions& options, repair::StreamBuffers& buffers) {
  report.file_size = input.Size();
  DiscardFile nothing;
  RepairCollector collector(report, options);
  ArchiveAnswers answers(true, options.version);
  const Result<repair::DocumentText> text = repair::CopyCheckedPrefix(input, nothing, buffers, answers, &collector);
  // Records the replies given, in the order asked: version 1 and a locked file make "y1", a line
  // end, then "n".
  if (answers.asked_wp5()) {
    // GCC 12 warns falsely (-Wrestrict) of a short literal assigned here.
    report.answers.assign(1, 'y');
    report.answers += std::to_string(options.version);
    report.answers += '\n';
    if (answers.asked_locked()) report.answers += "n";
  }

  if (!text.ok()) {
    const Failure& failure = text.failure();
    report.message = failure.message;
    // Having had to ask whether the file is WP5 outweighs the kind of failure that came later.
    report.header = answers.asked_wp5() ? HeaderVerdict::kNotWp5 : VerdictOf(failure.kind);
    if (failure.kind == FailureKind::kInputTooShort) return;  // no header at all
    // The pointer is set but prefix_size stays empty, which is how Recommend knows that the start
    // of the text was not found.
    report.pointer = wp5::DocumentPointer(buffers.Window());
    // A locked document's prefix is ciphered, and a pointer that names no
    // start of text names no prefix either: no chain to judge.
    return;
  }

  report.header = answers.asked_wp5()                        ? HeaderVerdict::kNotWp5
                  : text->doc_start < wp5::kHeaderSize ? HeaderVerdict::kPointerBelow16
                                                       : HeaderVerdict::kWp5;
  report.pointer = text->doc_start;
  report.prefix_size = text->text_start;
  report.text_size = static_cast<int64_t>(text->input_size) - text->text_start;
  repair::ScanState state;
  // Goes on with the same buffers and collector, so repairs of prefix and text add up in one
  // count.
  const Status repaired = repair::RepairText(buffers, state, *text, &collector);
  if (!repaired.ok()) report.message = repaired.failure().message;
  // Checked even when the text repair failed, since a broken chain decides the advice before the
  // message does.
  report.index_chain = wp5::CheckIndexChain(input, text->doc_start);
}

}  // namespace

// The order of the tests is the rule: a broken chain beats a failed text repair, which beats a
// count of repairs. With a broken chain and 3 repairs the advice is kDrastic, with a hint to run
// the Ordinary Way afterwards.
void Recommend(FileReport& report) {
  report.hint.clear();
  const bool start_known = report.prefix_size.has_value();
  if (report.unreadable() || report.header == HeaderVerdict::kLocked || !report.pointer.has_value()) {
    report.recommendation = Recommendation::kCannot;
  } else if (!start_known) {
    // The pointer names no start of text: only a start picked by hand helps,
    // and only in a file that looks like a WP5 document.
    report.recommendation = Recommendation::kCannot;
    if (report.header != HeaderVerdict::kNotWp5) {
      report.hint = "the text start is unknown: tova FILE OUT -d lets you pick it in a view of the file";
    }
  } else if (report.index_chain && !report.index_chain->sound) {
    report.recommendation = Recommendation::kDrastic;
    if (report.repair_count > 0) {
      report.hint = "the text needs repairs too: run the Ordinary Way on the result";
    }
  } else if (!report.message.empty()) {
    report.recommendation = Recommendation::kCannot;  // the Ordinary Way itself gives up
  } else if (report.repair_count > 0) {
    report.recommendation = Recommendation::kOrdinary;
  } else {
    report.recommendation = Recommendation::kNone;
  }
}

FileReport TriageFile(const std::string& path, const TriageOptions& options, repair::StreamBuffers& buffers) {
  FileReport report;
  report.path = path;
  PosixFile input;
  if (!input.OpenForReading(path)) {
    report.header = HeaderVerdict::kUnreadable;
    report.message = input.FailureReason();
  } else {
    try {
      Scan(input, report, options, buffers);
    } catch (const IoFailure& failure) {
      // A read that fails midway may leave counts and a pointer behind; starting afresh drops
      // them, so the path must be set again.
      report = FileReport{};
      report.path = path;
      report.header = HeaderVerdict::kUnreadable;
      report.message = failure.Report();
    }
  }
  // Runs on each way out, so unreadable files get their advice too.
  Recommend(report);
  return report;
}

}  // namespace tova::scan
