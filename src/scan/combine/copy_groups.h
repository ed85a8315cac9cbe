#pragma once

// Which files of an archive are copies of one document, without weighing
// every pair of them. Each WP5 file is signed as it is scanned: its size, a
// hash of its bytes and a sketch of its text (of its 16-byte shingles, the
// least hash in each of 32 bins; 144 bytes a file). Files whose sketches
// agree in a band of two bins may be copies; each such candidate is weighed
// by WeighKinship on the two files' bytes, read again, the likeliest first,
// in rounds: a file joins the first it is a copy of that is not of its
// group yet. Files with the very same bytes are copies without weighing.
// The prefix is left out of the sketch: many documents share the default
// one, and a damaged prefix is no difference between copies.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "scan/analysis/file_report.h"
#include "scan/combine/scanned_copy.h"

namespace tova::scan {

inline constexpr int kSketchBins = 32;
inline constexpr uint32_t kEmptyBin = UINT32_MAX;  // no shingle of the text fell in the bin
// A text shorter than this is not signed: short texts share too little to
// tell a copy from another short document (an empty letter, a cover sheet).
// Two copies must also hold this much text alike.
inline constexpr int64_t kLeastCopyText = 256;

struct CopySignature {
  int64_t size = 0;
  uint64_t content = 0;  // a hash of every byte
  std::array<uint32_t, kSketchBins> sketch{};
};

// The signature of a file's bytes as the scan found them; nullopt where the
// file is not signed: no WP5 document (nothing says it is one), locked,
// unreadable, or with less text than kLeastCopyText.
std::optional<CopySignature> SignCopy(std::span<const uint8_t> bytes, const Findings& findings);

// Whether bytes are those a signature was made of (their size and hash).
bool StillSigned(std::span<const uint8_t> bytes, const CopySignature& signature);

// Whether two files are copies of one document holding enough text alike:
// WeighKinship's kCopies, with at least kLeastCopyText bytes shared.
bool AreCopies(const ScannedCopy& a, const ScannedCopy& b);

// The candidates a file is weighed against, of the files signed before it
// that are not its duplicates: those whose sketches agree with its own in a
// band of bins (of each band's bucket only the first few), most bins alike
// first. duplicate_of[k]: the first file with k's very bytes (k itself
// where none came before).
struct CopyCandidates {
  std::vector<size_t> duplicate_of;
  std::vector<std::vector<size_t>> candidates;
};
CopyCandidates FindCopyCandidates(std::span<const CopySignature> signatures);

// Reads file k's bytes again for the weighing, on worker's behalf: false
// where it cannot be read. Bytes that are no longer those signed are
// weighed against nothing.
using ReadSigned = std::function<bool(size_t k, int worker, std::vector<uint8_t>& bytes)>;
// Runs work(k, worker) for every k below count, on threads numbered from 0
// below the number of workers GroupCopies is given.
using OnWorkers = std::function<void(size_t count, const std::function<void(size_t k, int worker)>& work)>;

// The buffers a worker scans with (nullptr: the weighing makes its own).
using BuffersOf = std::function<repair::StreamBuffers&(int worker)>;

// The groups of copies among the files signed: each of two or more files,
// in ascending order, the groups by their first file. workers: how many
// threads on_workers runs (1 and nullptr: the calling thread alone).
std::vector<std::vector<size_t>> GroupCopies(std::span<const CopySignature> signatures, const ReadSigned& read,
                                             int workers = 1, const OnWorkers& on_workers = nullptr,
                                             const BuffersOf& buffers_of = nullptr);

}  // namespace tova::scan
