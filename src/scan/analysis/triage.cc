#include "scan/analysis/triage.h"

#include <sys/stat.h>

#include "repair/ordinary_way.h"
#include "scan/analysis/archive_answers.h"
#include "scan/analysis/candidates.h"
#include "scan/analysis/discard_file.h"
#include "surgery/evidence.h"
#include "util/fatal.h"
#include "util/file.h"
#include "util/sha256.h"
#include "wp5/code_tables.h"
#include "wp5/little_endian.h"
#include "wp5/index_chain.h"
#include "wp5/prefix.h"

namespace tova::scan {

namespace {

// Counts every repair; keeps them when asked to.
class RepairCollector : public repair::RepairReport {
 public:
  RepairCollector(FileReport& report, const TriageOptions& options) : report_(report), options_(options) {}
  void Record(const repair::Repair& repair) override {
    report_.repair_count += 1;
    report_.bytes_dropped += repair.dropped;
    report_.bytes_added += repair.added;
    if (options_.keep_repairs && report_.repairs.size() < options_.max_kept_repairs) report_.repairs.push_back(repair);
    if (repair.depth == 0 && (repair.kind == repair::RepairKind::kVariableCodeDropped ||
                              repair.kind == repair::RepairKind::kFixedCodeDropped)) {
      last_code_dropped_ = repair.input_offset;
    }
  }
  // Where the last code dropped from the document text stands (-1: none).
  int64_t last_code_dropped() const { return last_code_dropped_; }

 private:
  FileReport& report_;
  const TriageOptions& options_;
  int64_t last_code_dropped_ = -1;
};

// Whether the code at offset is a whole one cut by the end of the file: it
// runs past the end, and what there is of it is sound (a variable-length
// code's subgroup is one of its code's, and its length word the one its
// subgroup has). A damaged byte that only looks like a long code is none.
bool CutShortInsideACode(File& input, int64_t offset, int64_t size) {
  uint8_t head[4] = {};
  input.Seek(offset);
  const size_t got = input.Read(head, sizeof head);
  if (got == 0) return false;
  const int64_t left = size - offset;
  if (wp5::IsFixedCode(head[0])) return wp5::FixedCodeLength(head[0]) > left;
  if (head[0] < 0xD0 || head[0] > 0xDE) return false;
  if (got < 2) return true;
  if (head[1] > wp5::SubgroupLimit(head[0])) return false;
  const int expected = wp5::LookupExpectedLength(head[0], head[1]);
  if (expected == wp5::kInvalidSubgroup) return false;
  if (got < 4) return true;
  const int length = wp5::ReadWord(head + 2);
  return (expected == wp5::kLengthVaries || length == expected) && length + 4 > left;
}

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
    case FailureKind::kRefused:
      break;
  }
  return HeaderVerdict::kWp5;
}

// The keys that give tova the answers it asks for, as it reads them from a
// pipe.
std::string AnswerKeys(const PrefixAnswers& answers, bool asked_wp5, bool asked_locked) {
  std::string keys;
  if (asked_wp5) {
    keys += answers.wp5 ? 'y' : 'n';
    keys += std::to_string(answers.version);
    keys += '\n';
  }
  if (asked_locked) keys += answers.locked ? 'y' : 'n';
  return keys;
}

void Scan(File& input, FileReport& report, const TriageOptions& options, repair::StreamBuffers& buffers) {
  const surgery::Evidence evidence = surgery::GatherEvidence(input);
  report.header_kind = evidence.header;
  report.header_basis = evidence.header_basis;
  report.pointer_doubt = evidence.pointer_doubt;
  report.key_is_damage = evidence.key_is_damage;
  report.starts = evidence.starts;
  report.prefix_answers.version = options.version >= 0 ? options.version : evidence.version;
  report.prefix_answers.locked = evidence.locked;

  input.Seek(0);
  DiscardFile nothing;
  RepairCollector collector(report, options);
  // Yes to "a WP5 doc file?", whatever the evidence: the count of repairs
  // is what the Ordinary Way would do with the file if it were one.
  ArchiveAnswers answers(report.prefix_answers);
  // Nothing is kept of the output: the prefix need not be copied.
  const Result<repair::DocumentText> text = repair::CheckPrefixAndSkip(input, nothing, buffers, answers, &collector);
  report.answers = AnswerKeys(report.prefix_answers, answers.asked_wp5(), answers.asked_locked());

  if (!text.ok()) {
    const Failure& failure = text.failure();
    report.message = failure.message;
    report.header = answers.asked_wp5() ? HeaderVerdict::kNotWp5 : VerdictOf(failure.kind);
    if (failure.kind == FailureKind::kInputTooShort) return;  // no header at all
    report.pointer = wp5::DocumentPointer(buffers.window().Bytes());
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
  // The output goes nowhere: the bytes passed need not be copied.
  struct KeepsOutputAgain {
    repair::StreamBuffers& buffers;
    ~KeepsOutputAgain() { buffers.output().set_keeps_output(true); }
  } again{buffers};
  buffers.output().set_keeps_output(false);
  const Status repaired = repair::RepairText(buffers, state, *text, &collector);
  if (!repaired.ok()) report.message = repaired.failure().message;
  report.cut_short = collector.last_code_dropped() >= 0 &&
                     CutShortInsideACode(input, collector.last_code_dropped(), text->input_size);
  // A chain that lays the prefix out soundly to the very pointer is sound
  // up to it too (the same blocks, their packets within it): it need not be
  // walked again.
  const wp5::IndexChainVerdict& layout = evidence.layout;
  if (layout.sound && layout.blocks > 0 && layout.end == text->doc_start) {
    report.index_chain = wp5::IndexChainVerdict{true, layout.blocks, -1, "", layout.end, layout.named_end};
  } else {
    report.index_chain = wp5::CheckIndexChain(input, text->doc_start);
  }
}

void RecommendDrastic(FileReport& report, const TextStart& start) {
  report.recommendation = Recommendation::kDrastic;
  report.drastic_start = start.offset;
  report.start_basis = start.basis;
}


}  // namespace

void Recommend(FileReport& report) {
  report.hint.clear();
  report.drastic_start.reset();
  report.start_basis.reset();
  const bool pointer_trusted = report.pointer_doubt.empty() && report.prefix_size.has_value();
  if (report.unreadable() || report.header == HeaderVerdict::kLocked) {
    report.recommendation = Recommendation::kCannot;
  } else if (report.header_kind == HeaderKind::kNone) {
    // Nothing says WP5: what the Ordinary Way would make of the file, for
    // --assume-wp5 to vouch for.
    if (!report.prefix_size.has_value()) {
      report.recommendation = Recommendation::kCannot;
    } else if (!report.message.empty()) {
      report.recommendation = Recommendation::kCannot;
    } else {
      report.recommendation = report.repair_count > 0 ? Recommendation::kOrdinary : Recommendation::kNone;
    }
  } else if (pointer_trusted) {
    if (report.index_chain && !report.index_chain->sound) {
      RecommendDrastic(report, {*report.pointer, StartBasis::kPointer});
      if (report.repair_count > 0) report.hint = "the text needs repairs too: run the Ordinary Way on the result";
    } else if (!report.message.empty()) {
      report.recommendation = Recommendation::kCannot;  // the Ordinary Way itself gives up
    } else if (report.repair_count > 0) {
      report.recommendation = Recommendation::kOrdinary;
    } else {
      report.recommendation = Recommendation::kNone;
    }
  } else if (!report.starts.empty()) {
    RecommendDrastic(report, report.starts.front());
  } else {
    report.recommendation = Recommendation::kCannot;
    report.hint = "the text start is unknown: tova FILE OUT -d lets you pick it in a view of the file";
  }
}

namespace {

// The whole triage of one opened file.
void Triage(File& input, FileReport& report, const TriageOptions& options, repair::StreamBuffers& buffers) {
  Scan(input, report, options, buffers);
  Recommend(report);
  if (options.reader != nullptr && WantsReader(report, options.assume_wp5, options.read_sound)) {
    WeighCandidates(report, input, buffers, *options.reader, options.assume_wp5);
  }
}

void Unreadable(FileReport& report, std::string why) {
  const std::string path = report.path;
  report = FileReport{};
  report.path = path;
  report.header = HeaderVerdict::kUnreadable;
  report.message = std::move(why);
  Recommend(report);
}

}  // namespace

FileReport TriageFile(const std::string& path, const TriageOptions& options, repair::StreamBuffers& buffers) {
  FileReport report;
  report.path = path;
  try {
    // A small file is read once, whole, and everything after works on its
    // bytes in memory.
    if (options.memory != nullptr) {
      FileFacts facts;
      const Result<WholeRead> read = ReadWholeFile(path, kReadWhole, *options.memory, facts);
      if (!read.ok()) {
        Unreadable(report, read.failure().message);
        return report;
      }
      if (*read == WholeRead::kRead) {
        report.file_size = facts.size;
        report.modified = facts.modified;
        if (options.checksums && facts.size <= kReadableBytes) {
          Sha256 sha;
          sha.Add(options.memory->data(), options.memory->size());
          report.sha256 = sha.HexDigest();
        }
        MemoryFile input(std::move(*options.memory), path);
        Triage(input, report, options, buffers);
        *options.memory = std::move(input.bytes());
        return report;
      }
    }
    PosixFile input;
    if (const Status opened = input.OpenForReading(path); !opened.ok()) {
      Unreadable(report, opened.failure().message);
      return report;
    }
    report.file_size = input.Size();
    struct stat st {};
    if (::fstat(input.fd(), &st) == 0) report.modified = static_cast<int64_t>(st.st_mtime);
    if (options.checksums) report.sha256 = Sha256OfDescriptor(input.fd());
    Triage(input, report, options, buffers);
  } catch (const IoFailure& failure) {
    Unreadable(report, failure.Report());
  }
  return report;
}

}  // namespace tova::scan
