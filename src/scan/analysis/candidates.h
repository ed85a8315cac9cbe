#pragma once

// The repairs that might be made of a damaged file, each made in memory and
// handed to the reader, and the choice among them: the one the reader gets
// the most words from, and only when that is at least as many as it gets
// from the file as it is.

#include "repair/stream_buffers.h"
#include "scan/analysis/file_report.h"
#include "scan/reader/reader_child.h"
#include "util/file.h"

namespace tova::scan {

// Whether the file is one the reader is asked about: damage was found and
// something might be done about it, or, with read_sound, none was found
// (the reader may still stumble on damage in the prefix's packets, which
// the checks see only the frame of).
bool WantsReader(const FileReport& report, bool assume_wp5, bool read_sound);

// Reads the file as it is and every candidate (the Ordinary Way with the
// answers found; where the prefix is in doubt, Drastic Surgery from each
// start found), then chooses: report's recommendation, start and answers
// become the chosen candidate's, kKeep when every repair loses words, or
// kCannot when none gives a word. Where the reader gives no verdict at all
// the recommendation stays as the evidence made it.
void WeighCandidates(FileReport& report, File& input, repair::StreamBuffers& buffers, ReaderChild& reader,
                     bool assume_wp5);

// The bytes of a repair of the file (whose bytes are input): the Ordinary
// Way with the answers found, or Drastic Surgery from start. Empty when it
// cannot be made.
std::vector<uint8_t> RepairInMemory(const FileReport& report, Recommendation way, int64_t start,
                                    const std::vector<uint8_t>& input, repair::StreamBuffers& buffers,
                                    bool assume_wp5);

}  // namespace tova::scan
