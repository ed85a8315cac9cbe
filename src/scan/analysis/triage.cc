#include "scan/analysis/triage.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "repair/ordinary_way.h"
#include "scan/analysis/archive_answers.h"
#include "scan/analysis/discard_file.h"
#include "surgery/evidence.h"
#include "util/fatal.h"
#include "util/file.h"
#include "util/little_endian.h"
#include "util/sha256.h"
#include "wp5/code_tables.h"
#include "wp5/index_chain.h"
#include "wp5/prefix.h"

namespace tova::scan {

namespace {

// Counts every repair; keeps them when asked to.
class RepairCollector : public repair::RepairReport {
 public:
  RepairCollector(Findings& findings, const TriageOptions& options) : findings_(findings), options_(options) {}
  void Record(const repair::Repair& repair) override {
    findings_.repair_count += 1;
    findings_.bytes_dropped += repair.dropped;
    findings_.bytes_added += repair.added;
    if (options_.keep_repairs && findings_.repairs.size() < options_.max_kept_repairs) {
      findings_.repairs.push_back(repair);
    }
    if (repair.depth == 0 && (repair.kind == repair::RepairKind::kVariableCodeDropped ||
                              repair.kind == repair::RepairKind::kFixedCodeDropped)) {
      last_code_dropped_ = repair.input_offset;
    }
    if (repair.kind == repair::RepairKind::kVariableCodeDropped) {
      findings_.drops_codes_anywhere = true;
      if (repair.depth == 0) findings_.codes_dropped += 1;
    }
    if (repair.kind != repair::RepairKind::kHeaderAmended &&
        (findings_.first_damage < 0 || repair.input_offset < findings_.first_damage)) {
      findings_.first_damage = repair.input_offset;
    }
  }
  // Where the last code dropped from the document text stands (-1: none).
  int64_t last_code_dropped() const { return last_code_dropped_; }

 private:
  Findings& findings_;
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
  const int length = ReadWord(head + 2);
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

// A run of zeros this long at the end of the text is a wiped sector, not a
// last code's contents.
constexpr int64_t kEndZeros = 16;

// The end of the text: the zero bytes it ends in, and whether its last
// byte is a letter (a word cut off: a document ends with a line end or a
// code).
void LookAtTheEnd(File& input, int64_t text_start, int64_t size, Findings& found) {
  const int64_t tail = std::min<int64_t>(size - text_start, 64 << 10);
  if (tail <= 0) return;
  std::vector<uint8_t> bytes(static_cast<size_t>(tail));
  input.Seek(size - tail);
  bytes.resize(input.Read(bytes.data(), bytes.size()));
  int64_t zeros = 0;
  while (zeros < static_cast<int64_t>(bytes.size()) && bytes[bytes.size() - 1 - static_cast<size_t>(zeros)] == 0) {
    ++zeros;
  }
  if (zeros >= kEndZeros) {
    found.end_zeros = zeros;
    found.end_zeros_at = size - zeros;
  }
  const uint8_t last = bytes.empty() ? 0 : bytes.back();
  found.ends_in_word = (last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z');
}

void Scan(File& input, Findings& found, const TriageOptions& options, repair::StreamBuffers& buffers) {
  const surgery::Evidence evidence = surgery::GatherEvidence(input);
  found.header_kind = evidence.header;
  found.header_basis = evidence.header_basis;
  found.pointer_doubt = evidence.pointer_doubt;
  found.key_is_damage = evidence.key_is_damage;
  found.starts = evidence.starts;
  found.prefix_answers.version = options.version >= 0 ? options.version : evidence.version;
  found.prefix_answers.locked = evidence.locked;

  input.Seek(0);
  DiscardFile nothing;
  RepairCollector collector(found, options);
  // Yes to "a WP5 doc file?", whatever the evidence: the count of repairs
  // is what the Ordinary Way would do with the file if it were one.
  ArchiveAnswers answers(found.prefix_answers);
  // Nothing is kept of the output: the prefix need not be copied.
  const Result<repair::DocumentText> text = repair::CheckPrefixAndSkip(input, nothing, buffers, answers, &collector);
  found.answer_keys = AnswerKeys(found.prefix_answers, answers.asked_wp5(), answers.asked_locked());

  if (!text.ok()) {
    const Failure& failure = text.failure();
    found.message = failure.message;
    found.header = answers.asked_wp5() ? HeaderVerdict::kNotWp5 : VerdictOf(failure.kind);
    if (failure.kind == FailureKind::kInputTooShort) return;  // no header at all
    found.pointer = wp5::DocumentPointer(buffers.window().Bytes());
    // A locked document's prefix is ciphered, and a pointer that names no
    // start of text names no prefix either: no chain to judge.
    return;
  }

  found.header = answers.asked_wp5()                        ? HeaderVerdict::kNotWp5
                 : text->doc_start < wp5::kHeaderSize ? HeaderVerdict::kPointerBelow16
                                                      : HeaderVerdict::kWp5;
  found.pointer = text->doc_start;
  found.prefix_size = text->text_start;
  found.text_size = static_cast<int64_t>(text->input_size) - text->text_start;
  repair::ScanState state;
  // The output goes nowhere: the bytes passed need not be copied.
  struct KeepsOutputAgain {
    repair::StreamBuffers& buffers;
    ~KeepsOutputAgain() { buffers.output().set_keeps_output(true); }
  } again{buffers};
  buffers.output().set_keeps_output(false);
  const Status repaired = repair::RepairText(buffers, state, *text, &collector);
  if (!repaired.ok()) found.message = repaired.failure().message;
  found.cut_short = collector.last_code_dropped() >= 0 &&
                    CutShortInsideACode(input, collector.last_code_dropped(), text->input_size);
  LookAtTheEnd(input, text->text_start, text->input_size, found);
  // A chain that lays the prefix out soundly to the very pointer is sound
  // up to it too (the same blocks, their packets within it): it need not be
  // walked again.
  const wp5::IndexChainVerdict& layout = evidence.layout;
  if (layout.sound && layout.blocks > 0 && layout.end == text->doc_start) {
    found.index_chain = wp5::IndexChainVerdict{true, layout.blocks, -1, "", layout.end, layout.named_end};
  } else {
    found.index_chain = wp5::CheckIndexChain(input, text->doc_start);
  }
}

}  // namespace

Findings UnreadableFindings(std::string why) {
  Findings found;
  found.header = HeaderVerdict::kUnreadable;
  found.message = std::move(why);
  return found;
}

Findings TriageBytes(std::span<const uint8_t> bytes, const TriageOptions& options, repair::StreamBuffers& buffers) {
  Findings found;
  ByteViewFile input(bytes);
  try {
    Scan(input, found, options, buffers);
  } catch (const IoFailure& failure) {
    return UnreadableFindings(failure.Report());
  }
  return found;
}

void TriageFile(FileReport& report, const TriageOptions& options, repair::StreamBuffers& buffers, HeldBytes& held,
                InputOpener& opener) {
  const std::string& path = report.listing.path;
  held.whole = false;
  try {
    // A small file is read once, whole, and everything after works on its
    // bytes in memory.
    FileFacts facts;
    const Result<int> fd = opener.Open(report.listing.place());
    if (!fd.ok()) {
      report.findings = UnreadableFindings(fd.failure().message);
      return;
    }
    const Result<WholeRead> read = ReadWholeFile(*fd, kReadWhole, held.bytes, facts);
    if (!read.ok()) {
      report.findings = UnreadableFindings(read.failure().message);
      return;
    }
    if (*read == WholeRead::kRead) {
      report.facts.size = facts.size;
      report.facts.modified = facts.modified;
      if (options.checksums && facts.size <= kReadableBytes) {
        report.facts.sha256 = Sha256Of(held.bytes.data(), held.bytes.size());
      }
      ByteViewFile input(held.bytes, path);
      Scan(input, report.findings, options, buffers);
      held.whole = true;
      return;
    }
    PosixFile input;
    const Result<int> again = opener.Open(report.listing.place());
    const Status opened = again.ok() ? input.Adopt(*again, path) : Status(again.failure());
    if (!opened.ok()) {
      report.findings = UnreadableFindings(opened.failure().message);
      return;
    }
    report.facts.size = input.Size();
    struct stat st {};
    if (::fstat(input.fd(), &st) == 0) report.facts.modified = static_cast<int64_t>(st.st_mtime);
    if (options.checksums) report.facts.sha256 = Sha256OfDescriptor(input.fd());
    Scan(input, report.findings, options, buffers);
  } catch (const IoFailure& failure) {
    report.facts = Facts{};
    report.findings = UnreadableFindings(failure.Report());
  }
}

}  // namespace tova::scan
