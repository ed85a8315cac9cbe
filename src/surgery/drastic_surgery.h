#pragma once

#include <string>

#include "repair/stream_buffers.h"
#include "surgery/backward_search.h"
#include "util/file.h"
#include "util/outcome.h"

namespace tova::surgery {

struct SurgeryRequest {
  int32_t doc_start = 0;       // where the input's text is taken to start
  bool search_backward = false;
  bool use_donor = false;      // borrow the prefix of the healthy file donor_name
  std::string donor_name;
};

struct SurgeryDone {
  int32_t input_size = 0;  // the input's size, at most 2^31 - 1
  int32_t doc_start = 0;   // where the copy started, after the backward search
};

// Rebuilds a WP5 document from a sound prefix and the input's bytes from
// doc_start to its end, copied unexamined through the InputWindow.
//
// The prefix is the 66-byte default one, or, with use_donor, the donor's
// first 16 bytes and the rest of its prefix up to its own document pointer.
// Either way the copied input begins exactly where the written header
// points:
//   - A donor pointer below 16 (negative included) points into the header
//     itself; the text then follows the header, so the header written says
//     16.
//   - A donor that ends before its own pointer has no whole prefix to lend:
//     "Cannot get a valid prefix from " + name, found before anything is
//     written, so the output stays empty.
//   - A doc_start at or beyond the input's end copies nothing; the output
//     is the prefix alone. A negative doc_start (hex 80000000 to FFFFFFFF)
//     is read as the unsigned offset it was typed as, which lies beyond any
//     file a 32-bit size can describe, so it too copies nothing.
//
// With search_backward, SearchBackwardForCodes may first lower doc_start.
// The output is open and empty on entry; the caller closes it. Prints
// nothing. A donor that cannot be opened or lends no valid prefix is a
// failure, with the message the user is to be shown.
Result<SurgeryDone> RunDrasticSurgery(const SurgeryRequest& request, repair::StreamBuffers& buffers, File& input,
                                      File& output);

}  // namespace tova::surgery
