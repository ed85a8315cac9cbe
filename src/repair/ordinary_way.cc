#include "repair/ordinary_way.h"

#include <algorithm>
#include <memory>

namespace tova::repair {

namespace {

void ReportHeaderAmended(RepairReport* report, HeaderField field, int64_t offset, int64_t before, int64_t after) {
  if (report == nullptr) return;
  Repair r;
  r.kind = RepairKind::kHeaderAmended;
  r.input_offset = offset;
  r.output_offset = offset;
  r.field = field;
  r.before = before;
  r.after = after;
  report->Record(r);
}

}  // namespace

namespace {

// The prefix check, with the header as it is to be written left in the
// window.
Result<DocumentText> CheckPrefix(File& input, StreamBuffers& buffers, wp5::PrefixQuestions& questions,
                                 RepairReport* report) {
  uint8_t* header = buffers.window().Bytes();
  const Result<wp5::PrefixCheck> check = wp5::CheckInputPrefix(input, header, questions);
  if (!check.ok()) return check.failure();
  DocumentText text;
  text.input_size = check->input_size;
  text.doc_start = check->doc_start;
  text.text_start = std::max(check->doc_start, wp5::kHeaderSize);
  if (check->header_made_up) ReportHeaderAmended(report, HeaderField::kWp5Header, 0, 0, 0);
  if (check->key_cleared) ReportHeaderAmended(report, HeaderField::kEncryptionKey, 12, check->encryption_key, 0);
  if (text.doc_start < wp5::kHeaderSize) {
    wp5::SetDocumentPointer(header, text.text_start);
    ReportHeaderAmended(report, HeaderField::kDocumentPointer, 4, text.doc_start, text.text_start);
  }
  return text;
}

}  // namespace

Result<DocumentText> CopyCheckedPrefix(File& input, File& output, StreamBuffers& buffers,
                                       wp5::PrefixQuestions& questions, RepairReport* report) {
  buffers.Attach(&input, &output);
  const Result<DocumentText> text = CheckPrefix(input, buffers, questions, report);
  if (!text.ok()) return text;
  output.Write(buffers.window().Bytes(), wp5::kHeaderSize);
  CopyFileBlock(buffers, input, output, text->doc_start - wp5::kHeaderSize);
  return text;
}

Result<DocumentText> CheckPrefixAndSkip(File& input, File& output, StreamBuffers& buffers,
                                        wp5::PrefixQuestions& questions, RepairReport* report) {
  buffers.Attach(&input, &output);
  const Result<DocumentText> text = CheckPrefix(input, buffers, questions, report);
  if (!text.ok()) return text;
  input.Seek(std::max(text->doc_start, wp5::kHeaderSize));
  return text;
}

Status RepairText(StreamBuffers& buffers, ScanState& state, const DocumentText& text, RepairReport* report) {
  // A run that ends in the middle of the scan leaves the loads written out
  // so far in the file, as it would with one write for each: whether the
  // scan gives up (no memory for a rebuild) or an exception leaves it (a
  // refused read).
  Status scanned;
  try {
    scanned = ScanDocument(buffers, state, text.input_size, text.text_start, report);
  } catch (...) {
    buffers.WriteHeldLoads();
    throw;
  }
  if (!scanned.ok()) {
    buffers.WriteHeldLoads();
    return scanned;
  }
  buffers.FlushOutput();
  return {};
}

Status RepairDocument(File& input, File& output, wp5::PrefixQuestions& questions, RepairReport* report) {
  auto buffers = std::make_unique<StreamBuffers>();
  return RepairDocument(input, output, *buffers, questions, report);
}

Status RepairDocument(File& input, File& output, StreamBuffers& buffers, wp5::PrefixQuestions& questions,
                      RepairReport* report) {
  ScanState state;
  const Result<DocumentText> text = CopyCheckedPrefix(input, output, buffers, questions, report);
  if (!text.ok()) return text.status();
  return RepairText(buffers, state, *text, report);
}

}  // namespace tova::repair
