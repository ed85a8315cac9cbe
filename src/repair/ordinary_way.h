#pragma once

#include "repair/repair_report.h"
#include "repair/scan_state.h"
#include "repair/scanner.h"
#include "repair/stream_buffers.h"
#include "util/file.h"
#include "util/outcome.h"
#include "wp5/prefix.h"

namespace tova::repair {

// The Ordinary Way without the screen: the input's prefix is checked and
// copied unchanged, then the document text is scanned and repaired. A
// failure comes back with the message the user is to be shown; the output
// then holds what was written before it.
//
// Where the document pointer lies below 16 the text really starts at 16,
// right after the header: the scan counts its input from there, and the
// header written to the output points there.

// Where the document text lies in the input: from text_start to its end.
struct DocumentText {
  int32_t input_size = 0;
  int32_t doc_start = 0;   // the header's document pointer
  int32_t text_start = 0;  // doc_start, or 16 when that points into the header
};

// Checks the input's header (questions answered by questions) and copies
// the prefix to the output. Leaves the input at the start of the text.
// Amendments of the header go to report.
Result<DocumentText> CopyCheckedPrefix(File& input, File& output, StreamBuffers& buffers,
                                       wp5::PrefixQuestions& questions, RepairReport* report = nullptr);

// The same check without the copy, for a scan that keeps no output: the
// prefix is skipped, and nothing is written to output. The text that
// follows is scanned as after CopyCheckedPrefix.
Result<DocumentText> CheckPrefixAndSkip(File& input, File& output, StreamBuffers& buffers,
                                        wp5::PrefixQuestions& questions, RepairReport* report = nullptr);

// Scans the text that follows, reporting each repair, and flushes the
// OutputBuffer. When the scan gives up (a failure comes back) or ends by an
// exception (a refused read), the file is left with the loads written out
// so far and none of the bytes still buffered.
Status RepairText(StreamBuffers& buffers, ScanState& state, const DocumentText& text,
                  RepairReport* report = nullptr);

// Both of the above.
Status RepairDocument(File& input, File& output, wp5::PrefixQuestions& questions, RepairReport* report = nullptr);
// The same in the caller's buffers, kept from document to document by a
// program that repairs many.
Status RepairDocument(File& input, File& output, StreamBuffers& buffers, wp5::PrefixQuestions& questions,
                      RepairReport* report = nullptr);

}  // namespace tova::repair
