#pragma once

// The repairs that might be made of a damaged file, each made in memory and
// handed to the reader. The list of candidates is CandidatePlans: a new
// candidate is a plan there (and its way in repair_plan.h).

#include <cstdint>
#include <span>
#include <vector>

#include "repair/stream_buffers.h"
#include "scan/analysis/file_report.h"
#include "scan/reader/reader.h"

namespace tova::scan {

// Whether the file is one the reader is asked about: damage was found and
// something might be done about it, or, with read_sound, none was found
// (the reader may still stumble on damage in the prefix's packets, which
// the checks see only the frame of).
bool WantsReader(const Findings& findings, const Decision& evidence, bool assume_wp5, bool read_sound);

// The prefix as it stands is not to be trusted: Drastic Surgery may do
// better. So it is too where no damage was found but the reader cannot
// read the file: what it stumbles on lies in the prefix, where the checks
// see only the chain's frame.
bool PrefixInDoubt(const Findings& findings, const Decision& evidence, const ReaderVerdict& as_is);

// The repairs worth reading: the Ordinary Way with the answers found where
// the pointer names the start of text (from anywhere else it walks the
// prefix as text), and beside it, where it drops broken codes, the same
// keeping the text they took along; where the prefix is in doubt, Drastic
// Surgery from each start found.
std::vector<RepairPlan> CandidatePlans(const Findings& findings, const Decision& evidence,
                                       const ReaderVerdict& as_is, bool assume_wp5);

// A candidate plan made: its bytes.
struct MadeCandidate {
  RepairPlan plan;
  std::vector<uint8_t> bytes;
};

// Each of the plans that can be made, made from input, leaving out those
// that make the bytes of one before them. Where a plan's bytes hold zero
// bytes in their text, the plan that then takes them out follows it.
std::vector<MadeCandidate> MakeCandidates(const std::vector<RepairPlan>& plans, std::span<const uint8_t> input,
                                          repair::StreamBuffers& buffers);

// The readings, and of each candidate read its bytes and the reader's text
// (made[k] and texts[k] are readings.candidates[k]'s).
struct Weighed {
  Readings readings;
  std::vector<std::vector<uint8_t>> made;
  std::string as_is_text;
  std::vector<std::string> texts;
};

// Reads the file as it is (input: its bytes), makes every candidate that
// can be made and scans each again, then reads those that may be the best
// (see Choose: the reader does not read a candidate a strict reader gets
// fewer words from than from one it has read) and sets each reading beside
// the file's. Where the file is too large for the reader, or the reader
// reads a file with no damage found, no candidate is made. Where the only
// candidate is the Ordinary Way and it drops no code (it keeps every byte
// of text), the file as it is is read only if its repair does not read
// sound.
Weighed ReadCandidates(const Findings& findings, const Decision& evidence, std::span<const uint8_t> input,
                       Reader& reader, repair::StreamBuffers& buffers, bool assume_wp5);

// Sets a candidate's reading (its text) beside the file's: the words of the
// file's it lacks, those where it wrote the marker, and the first few lost.
void Align(Candidate& candidate, std::string_view as_is_text, std::string_view text);

// How many words of the two readings the report shows side by side.
inline constexpr int64_t kReportedDiffWords = 300;

// The reading of the file as it is beside a repair's, for the report: up to
// kReportedDiffWords words of it.
void SetReadingDiff(Readings& readings, std::string_view as_is_text, std::string_view repair_text);

}  // namespace tova::scan
