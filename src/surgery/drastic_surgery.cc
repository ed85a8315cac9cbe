#include "surgery/drastic_surgery.h"

#include <cstdint>

#include "util/fatal.h"
#include "util/file.h"
#include "wp5/prefix.h"

namespace tova::surgery {

namespace {

// Writes the donor's prefix: its header (the pointer raised to 16 where it
// points into the header) and its bytes from 16 up to its own pointer.
void WriteBorrowedPrefix(const std::string& donor_name, repair::StreamBuffers& buffers, File& output) {
  PosixFile donor;
  if (!donor.OpenForReading(donor_name)) {
    FatalError("Cannot find or open " + donor_name, RefusedName("cannot open", donor_name, donor.FailureReason()));
  }

  uint8_t* header = buffers.Window();
  const size_t got = buffers.ReadIntoWindow(donor, wp5::kHeaderSize);
  if (got < wp5::kHeaderSize || !wp5::IsValidPrefix(header)) {
    FatalError("Cannot get a valid prefix from " + donor_name);
  }
  const int32_t pointer = wp5::DocumentPointer(header);
  // Checked before the first write: a cut prefix would leave a header that
  // points past the start of the copied text.
  if (donor.Size() < pointer) FatalError("Cannot get a valid prefix from " + donor_name);
  if (pointer < wp5::kHeaderSize) wp5::SetDocumentPointer(header, wp5::kHeaderSize);

  output.Write(header, wp5::kHeaderSize);
  const int64_t rest = static_cast<int64_t>(pointer) - wp5::kHeaderSize;
  if (rest > 0 && repair::CopyFileBlock(buffers, donor, output, rest) != rest) {
    // The donor shrank between the size test and the copy.
    FatalError("Cannot get a valid prefix from " + donor_name);
  }
  donor.Close();
}

}  // namespace

void RunDrasticSurgery(RunSettings& settings, repair::StreamBuffers& buffers, File& input, File& output) {
  if (settings.use_prefix_file) {
    WriteBorrowedPrefix(settings.prefix_file_name, buffers, output);
  } else {
    wp5::WriteDefaultPrefix(output);
  }

  // Offsets are 32-bit signed; a larger input is copied as far as that.
  settings.input_size = FileSize32(input);

  if (settings.search_backward) SearchBackwardForCodes(settings, buffers, input);

  if (settings.doc_start < 0 || settings.doc_start >= settings.input_size) return;
  input.Seek(settings.doc_start);
  repair::CopyFileBlock(buffers, input, output, settings.input_size - settings.doc_start);
}

}  // namespace tova::surgery
