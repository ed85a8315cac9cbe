#include "surgery/drastic_surgery.h"

#include <cstdint>

#include "util/fatal.h"
#include "util/file.h"
#include "wp5/prefix.h"

namespace tova::surgery {

namespace {

Failure CannotOpen(const std::string& donor_name, const std::string& reason) {
  return Failure{FailureKind::kDonorUnopenable, "Cannot find or open " + donor_name,
                 RefusedName("cannot open", donor_name, reason)};
}
Failure NoValidPrefix(const std::string& donor_name) {
  return Failure{FailureKind::kDonorInvalid, "Cannot get a valid prefix from " + donor_name};
}

// Writes the donor's prefix: its header (the pointer raised to 16 where it
// points into the header) and its bytes from 16 up to its own pointer.
Status WriteBorrowedPrefix(const std::string& donor_name, repair::StreamBuffers& buffers, File& output) {
  PosixFile donor;
  if (const Status opened = donor.OpenForReading(donor_name); !opened.ok()) {
    return CannotOpen(donor_name, opened.failure().message);
  }

  uint8_t* header = buffers.window().Bytes();
  const size_t got = buffers.ReadIntoWindow(donor, wp5::kHeaderSize);
  if (got < wp5::kHeaderSize || !wp5::IsValidPrefix(header)) return NoValidPrefix(donor_name);
  const int32_t pointer = wp5::DocumentPointer(header);
  // Checked before the first write: a cut prefix would leave a header that
  // points past the start of the copied text.
  if (donor.Size() < pointer) return NoValidPrefix(donor_name);
  if (pointer < wp5::kHeaderSize) wp5::SetDocumentPointer(header, wp5::kHeaderSize);

  output.Write(header, wp5::kHeaderSize);
  const int64_t rest = static_cast<int64_t>(pointer) - wp5::kHeaderSize;
  if (rest > 0 && repair::CopyFileBlock(buffers, donor, output, rest) != rest) {
    // The donor shrank between the size test and the copy.
    return NoValidPrefix(donor_name);
  }
  donor.Close();
  return {};
}

}  // namespace

Result<SurgeryDone> RunDrasticSurgery(const SurgeryRequest& request, repair::StreamBuffers& buffers, File& input,
                                      File& output) {
  if (request.use_donor) {
    Status borrowed = WriteBorrowedPrefix(request.donor_name, buffers, output);
    if (!borrowed.ok()) return borrowed.failure();
  } else {
    wp5::WriteDefaultPrefix(output);
  }

  SurgeryDone done;
  // Offsets are 32-bit signed; a larger input is copied as far as that.
  done.input_size = FileSize32(input);
  done.doc_start = request.doc_start;
  if (request.search_backward) done.doc_start = SearchBackwardForCodes(buffers, input, done.doc_start, done.input_size);

  if (done.doc_start < 0 || done.doc_start >= done.input_size) return done;
  input.Seek(done.doc_start);
  repair::CopyFileBlock(buffers, input, output, done.input_size - done.doc_start);
  return done;
}

}  // namespace tova::surgery
