#pragma once

#include "repair/stream_buffers.h"
#include "surgery/backward_search.h"
#include "util/file.h"
#include "util/run_settings.h"

namespace tova::surgery {

// Rebuilds a WP5 document from a sound prefix and the input's bytes from
// settings.doc_start to its end, copied unexamined through the InputWindow.
//
// The prefix is the 66-byte default one, or, with use_prefix_file, the
// donor's first 16 bytes and the rest of its prefix up to its own document
// pointer. Either way the copied input begins exactly where the written
// header points:
//   - A donor pointer below 16 (negative included) points into the header
//     itself; the text then follows the header, so the header written says
//     16.
//   - A donor that ends before its own pointer has no whole prefix to lend:
//     "Cannot get a valid prefix from " + name, raised before anything is
//     written, so no output file remains.
//   - A doc_start at or beyond the input's end copies nothing; the output
//     is the prefix alone. A negative doc_start (hex 80000000 to FFFFFFFF)
//     is read as the unsigned offset it was typed as, which lies beyond any
//     file a 32-bit size can describe, so it too copies nothing.
//
// With search_backward, SearchBackwardForCodes may first lower doc_start.
// Writes input_size (the input's size, at most 2^31 - 1). The output is
// open and empty on entry; the caller closes it. Prints nothing.
void RunDrasticSurgery(RunSettings& settings, repair::StreamBuffers& buffers, File& input, File& output);

}  // namespace tova::surgery
