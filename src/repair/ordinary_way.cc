#include "repair/ordinary_way.h"

#include <algorithm>
#include <memory>

#include "util/fatal.h"

namespace tova::repair {

int32_t CopyCheckedPrefix(File& input, File& output, StreamBuffers& buffers, RunSettings& settings,
                          wp5::PrefixQuestions& questions) {
  buffers.Attach(&input, &output);
  uint8_t* header = buffers.Window();
  wp5::CheckInputPrefix(input, header, settings, questions);
  const int32_t text_start = std::max(settings.doc_start, wp5::kHeaderSize);
  if (settings.doc_start < wp5::kHeaderSize) wp5::SetDocumentPointer(header, text_start);
  output.Write(header, wp5::kHeaderSize);
  CopyFileBlock(buffers, input, output, settings.doc_start - wp5::kHeaderSize);
  return text_start;
}

void RepairText(StreamBuffers& buffers, ScanState& state, const RunSettings& settings, int32_t text_start) {
  // A run that ends in the middle of the scan leaves the loads written out
  // so far in the file, as it would with one write for each: before a fatal
  // error's handler ends the output, and before any other failure (no
  // memory, a refused read) leaves the scan.
  FatalErrorPrelude loads_first([&buffers] { buffers.WriteHeldLoads(); });
  try {
    ScanDocument(buffers, state, settings.input_size, text_start);
  } catch (...) {
    buffers.WriteHeldLoads();
    throw;
  }
  buffers.FlushOutput();
}

void RepairDocument(File& input, File& output, RunSettings& settings, wp5::PrefixQuestions& questions) {
  auto buffers = std::make_unique<StreamBuffers>();
  ScanState state;
  int32_t text_start = CopyCheckedPrefix(input, output, *buffers, settings, questions);
  RepairText(*buffers, state, settings, text_start);
}

}  // namespace tova::repair
