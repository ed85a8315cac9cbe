#include "scan/combine/copy_groups.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <numeric>

#include "scan/combine/kinship.h"
#include "scan/combine/scanned_copy.h"

namespace tova::scan {

namespace {

constexpr size_t kShingle = 16;
constexpr int kBinsABand = 2;
constexpr int kBands = kSketchBins / kBinsABand;
// Of the files in one band's bucket, the first so many are candidates of
// those that come after: copies of one document join the first of them,
// and an archive of thousands of copies of one document is weighed a file
// at a time, not a pair at a time.
constexpr size_t kHeldABucket = 4;
// The candidates weighed for one file at most, the likeliest first.
constexpr size_t kMostWeighed = 4;

constexpr uint64_t kMix1 = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kMix2 = 0xC2B2AE3D27D4EB4Full;

uint64_t Load64(const uint8_t* at) {
  uint64_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// Four lanes of eight bytes, so that the multiplications overlap.
uint64_t ContentHash(std::span<const uint8_t> bytes) {
  std::array<uint64_t, 4> lane = {kMix2 ^ bytes.size(), kMix1, kMix2, kMix1 ^ bytes.size()};
  const uint8_t* p = bytes.data();
  size_t at = 0;
  for (; at + 32 <= bytes.size(); at += 32) {
    for (size_t k = 0; k < 4; ++k) lane[k] = (lane[k] ^ Load64(p + at + 8 * k)) * kMix1;
  }
  uint64_t h = kMix2;
  for (const uint64_t v : lane) h = (h ^ v ^ (v >> 31)) * kMix2;
  for (; at < bytes.size(); at += 8) {
    uint64_t tail = 0;
    std::memcpy(&tail, p + at, std::min<size_t>(8, bytes.size() - at));
    h = (h ^ tail) * kMix1;
  }
  return h ^ (h >> 29);
}

// A shingle of one byte value over and over (a wiped or blank stretch) is
// in many unrelated files alike: it is no evidence of a copy.
bool OneValue(uint64_t a, uint64_t b) { return a == b && a == (a & 0xFF) * 0x0101010101010101ull; }

// The least hashes of the shingles of a text, a bin at a time: the top
// bits of a shingle's hash pick its bin, the next 32 are its value.
class LeastHashes {
 public:
  LeastHashes() { least_.fill(kEmptyBin); }
  void Add(const uint8_t* shingle) {
    const uint64_t a = Load64(shingle);
    const uint64_t b = Load64(shingle + 8);
    const uint64_t h = ((a * kMix1) ^ b) * kMix2;
    const auto value = static_cast<uint32_t>(h >> 27);
    // A value at or above the greatest of the least is in no bin's way.
    if (value >= greatest_) return;
    const auto bin = static_cast<size_t>(h >> 59);
    if (value >= least_[bin] || OneValue(a, b)) return;
    least_[bin] = value;
    greatest_ = *std::max_element(least_.begin(), least_.end());
  }
  const std::array<uint32_t, kSketchBins>& least() const { return least_; }

 private:
  std::array<uint32_t, kSketchBins> least_;
  uint32_t greatest_ = kEmptyBin;
};

// The bytes of a word that are 0x20: each such byte's top bit set.
uint64_t Spaces(uint64_t word) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t v = word ^ 0x2020202020202020ull;
  return ~(((v & kLow7) + kLow7) | v | kLow7);
}

// A long text is sketched by the shingles that follow its spaces, which
// damage moves with the text around them: a sixth of its offsets or so,
// and plenty. A short one, or one with few spaces (a table of codes), by
// the shingles at every offset: a sketch of few shingles is at the mercy
// of a sector lost.
constexpr size_t kEveryOffsetUpTo = 16 << 10;
constexpr size_t kLeastSpaces = 1024;

std::array<uint32_t, kSketchBins> Sketch(std::span<const uint8_t> text) {
  LeastHashes sketch;
  if (text.size() <= kShingle) return sketch.least();
  const uint8_t* p = text.data();
  const size_t last = text.size() - kShingle;  // the last offset a shingle starts at
  if (text.size() > kEveryOffsetUpTo) {
    size_t spaces = 0;
    size_t at = 0;
    for (; at + 8 <= last; at += 8) {
      for (uint64_t found = Spaces(Load64(p + at)); found != 0; found &= found - 1) {
        sketch.Add(p + at + static_cast<size_t>(std::countr_zero(found)) / 8 + 1);
        ++spaces;
      }
    }
    for (; at < last; ++at) {
      if (p[at] == 0x20) {
        sketch.Add(p + at + 1);
        ++spaces;
      }
    }
    if (spaces >= kLeastSpaces) return sketch.least();
    sketch = LeastHashes();
  }
  for (size_t at = 0; at <= last; ++at) sketch.Add(p + at);
  return sketch.least();
}

// The key of a band of the sketch; nullopt where a bin of it is empty.
std::optional<uint64_t> BandKey(const CopySignature& s, int band) {
  uint64_t key = static_cast<uint64_t>(band) * kMix2;
  for (int k = 0; k < kBinsABand; ++k) {
    const uint32_t value = s.sketch[static_cast<size_t>(band * kBinsABand + k)];
    if (value == kEmptyBin) return std::nullopt;
    key = (key ^ value) * kMix1;
  }
  return key;
}

int BinsAlike(const CopySignature& a, const CopySignature& b) {
  int alike = 0;
  for (size_t k = 0; k < a.sketch.size(); ++k) alike += a.sketch[k] == b.sketch[k] && a.sketch[k] != kEmptyBin;
  return alike;
}

// The first few files of each band's key, in one table of open
// addressing for the run: no allocation a key, however many files.
class BandBuckets {
 public:
  static constexpr uint32_t kNoFile = UINT32_MAX;
  struct Bucket {
    uint64_t key = 0;
    std::array<uint32_t, kHeldABucket> files;
  };
  explicit BandBuckets(size_t keys) {
    size_t capacity = 64;
    while (capacity * 3 < keys * 4) capacity *= 2;
    Bucket empty;
    empty.files.fill(kNoFile);
    buckets_.assign(capacity, empty);
  }
  // The bucket of key, made where there is none.
  Bucket& Of(uint64_t key) {
    const size_t mask = buckets_.size() - 1;
    for (size_t at = static_cast<size_t>(key * kMix1 >> 20) & mask;; at = (at + 1) & mask) {
      Bucket& b = buckets_[at];
      if (b.files[0] == kNoFile) b.key = key;
      if (b.key == key) return b;
    }
  }

 private:
  std::vector<Bucket> buckets_;
};

size_t Root(std::vector<size_t>& parent, size_t k) {
  while (parent[k] != k) {
    parent[k] = parent[parent[k]];
    k = parent[k];
  }
  return k;
}

}  // namespace

std::optional<CopySignature> SignCopy(std::span<const uint8_t> bytes, const Findings& f) {
  if (f.unreadable() || f.header == HeaderVerdict::kLocked) return std::nullopt;
  if (f.header_kind == HeaderKind::kNone && f.starts.empty()) return std::nullopt;
  const auto size = static_cast<int64_t>(bytes.size());
  const int64_t start = TextStartOf(f, size);
  if (size - start < kLeastCopyText) return std::nullopt;
  CopySignature s;
  s.size = size;
  s.content = ContentHash(bytes);
  s.sketch = Sketch(bytes.subspan(static_cast<size_t>(start)));
  return s;
}

bool StillSigned(std::span<const uint8_t> bytes, const CopySignature& s) {
  return static_cast<int64_t>(bytes.size()) == s.size && ContentHash(bytes) == s.content;
}

bool AreCopies(const ScannedCopy& a, const ScannedCopy& b) {
  const Kinship k = WeighKinship(a, b);
  return k.copies() && k.shared >= kLeastCopyText;
}

CopyCandidates FindCopyCandidates(std::span<const CopySignature> signatures) {
  CopyCandidates found;
  const size_t n = signatures.size();
  found.duplicate_of.resize(n);
  found.candidates.resize(n);
  // The files by their bytes' hash and size, and of those alike the first.
  std::vector<size_t> by_bytes(n);
  std::iota(by_bytes.begin(), by_bytes.end(), size_t{0});
  const auto bytes_key = [&](size_t k) { return std::pair(signatures[k].content, signatures[k].size); };
  std::sort(by_bytes.begin(), by_bytes.end(),
            [&](size_t a, size_t b) { return std::pair(bytes_key(a), a) < std::pair(bytes_key(b), b); });
  size_t distinct = 0;
  for (size_t at = 0; at < n; ++at) {
    const bool first = at == 0 || bytes_key(by_bytes[at]) != bytes_key(by_bytes[at - 1]);
    found.duplicate_of[by_bytes[at]] = first ? by_bytes[at] : found.duplicate_of[by_bytes[at - 1]];
    distinct += first;
  }
  // A band at a time: one table of a key a file.
  for (int band = 0; band < kBands; ++band) {
    BandBuckets buckets(distinct);
    for (size_t k = 0; k < n; ++k) {
      if (found.duplicate_of[k] != k) continue;
      const std::optional<uint64_t> key = BandKey(signatures[k], band);
      if (!key) continue;
      BandBuckets::Bucket& bucket = buckets.Of(*key);
      size_t held = 0;
      for (; held < kHeldABucket && bucket.files[held] != BandBuckets::kNoFile; ++held) {
        found.candidates[k].push_back(bucket.files[held]);
      }
      if (held < kHeldABucket) bucket.files[held] = static_cast<uint32_t>(k);
    }
  }
  for (size_t k = 0; k < n; ++k) {
    const CopySignature& s = signatures[k];
    std::vector<size_t>& mine = found.candidates[k];
    std::sort(mine.begin(), mine.end());
    mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
    std::stable_sort(mine.begin(), mine.end(), [&](size_t a, size_t b) {
      return BinsAlike(s, signatures[a]) > BinsAlike(s, signatures[b]);
    });
  }
  return found;
}

std::vector<std::vector<size_t>> GroupCopies(std::span<const CopySignature> signatures, const ReadSigned& read,
                                             int workers, const OnWorkers& on_workers,
                                             const BuffersOf& buffers_of) {
  const CopyCandidates found = FindCopyCandidates(signatures);
  const size_t n = signatures.size();
  std::vector<size_t> parent(n);
  std::iota(parent.begin(), parent.end(), size_t{0});
  auto join = [&parent](size_t a, size_t b) {
    a = Root(parent, a);
    b = Root(parent, b);
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  };
  for (size_t k = 0; k < n; ++k) join(k, found.duplicate_of[k]);

  const int threads = on_workers != nullptr ? std::max(workers, 1) : 1;
  // What a thread keeps between weighings: the file a candidate is, scanned,
  // since many files have the same candidate (the first of a document's
  // copies).
  struct Bench {
    std::unique_ptr<repair::StreamBuffers> own;
    repair::StreamBuffers* buffers = nullptr;
    std::vector<uint8_t> bytes;
    size_t candidate = SIZE_MAX;
    ScannedCopy theirs;
  };
  std::vector<std::unique_ptr<Bench>> benches(static_cast<size_t>(threads));
  const auto scan = [&](Bench& bench, size_t k, int worker, ScannedCopy& copy) {
    if (!read(k, worker, bench.bytes) || !StillSigned(bench.bytes, signatures[k])) return false;
    copy = ScanAsCopy(std::move(bench.bytes), *bench.buffers);
    bench.bytes.clear();
    return true;
  };
  // In rounds: each file is weighed on a thread against its likeliest
  // candidates that are not of its group yet, and joins the first it is a
  // copy of; the joins are made between rounds, so that a file joined to
  // one group in a round may bring another to it in the next (its
  // candidates that the first joined are passed over). No file is weighed
  // against more than kMostWeighed candidates in all.
  std::vector<size_t> tried(n, 0);  // of each file's candidates, those weighed or passed over
  constexpr size_t kNone = SIZE_MAX;
  for (;;) {
    std::vector<size_t> weighed;
    std::vector<size_t> next(n, kNone);  // the candidate each file weighs first this round
    for (size_t k = 0; k < n; ++k) {
      const std::vector<size_t>& candidates = found.candidates[k];
      while (tried[k] < candidates.size() && tried[k] < kMostWeighed &&
             Root(parent, candidates[tried[k]]) == Root(parent, k)) {
        ++tried[k];
      }
      if (tried[k] < candidates.size() && tried[k] < kMostWeighed) {
        weighed.push_back(k);
        next[k] = candidates[tried[k]];
      }
    }
    if (weighed.empty()) break;
    // Those of one candidate one after another, so that a thread scans it
    // once for many of them.
    std::stable_sort(weighed.begin(), weighed.end(), [&](size_t a, size_t b) { return next[a] < next[b]; });
    std::vector<size_t> joined(weighed.size(), kNone);
    std::vector<size_t> weighings(weighed.size(), 0);
    // The roots as the round starts, read by every thread.
    std::vector<size_t> root(n);
    for (size_t k = 0; k < n; ++k) root[k] = Root(parent, k);
    const auto weigh = [&](size_t w, int worker) {
      std::unique_ptr<Bench>& bench = benches[static_cast<size_t>(worker)];
      if (bench == nullptr) {
        bench = std::make_unique<Bench>();
        if (buffers_of != nullptr) {
          bench->buffers = &buffers_of(worker);
        } else {
          bench->own = std::make_unique<repair::StreamBuffers>();
          bench->buffers = bench->own.get();
        }
      }
      const size_t k = weighed[w];
      const std::vector<size_t>& candidates = found.candidates[k];
      size_t& weighing = weighings[w];
      ScannedCopy mine;
      if (!scan(*bench, k, worker, mine)) {
        weighing = kMostWeighed;  // not to be weighed again
        return;
      }
      for (size_t c = tried[k]; c < candidates.size() && c < kMostWeighed; ++c) {
        const size_t other = candidates[c];
        if (root[other] == root[k]) continue;
        weighing = c + 1 - tried[k];
        if (bench->candidate != other) {
          bench->candidate = SIZE_MAX;
          if (!scan(*bench, other, worker, bench->theirs)) continue;
          bench->candidate = other;
        }
        if (AreCopies(mine, bench->theirs)) {
          joined[w] = other;
          return;
        }
      }
      weighing = kMostWeighed;
    };
    if (on_workers != nullptr) {
      on_workers(weighed.size(), weigh);
    } else {
      for (size_t w = 0; w < weighed.size(); ++w) weigh(w, 0);
    }
    for (size_t w = 0; w < weighed.size(); ++w) {
      tried[weighed[w]] += std::max<size_t>(weighings[w], 1);
      if (joined[w] != kNone) join(weighed[w], joined[w]);
    }
  }

  // A group a root of two files or more, in the order of their first files
  // (each root is its group's first).
  std::vector<uint32_t> members(n, 0);
  for (size_t k = 0; k < n; ++k) members[Root(parent, k)] += 1;
  std::vector<size_t> group_of(n, SIZE_MAX);
  std::vector<std::vector<size_t>> groups;
  for (size_t k = 0; k < n; ++k) {
    const size_t root = Root(parent, k);
    if (members[root] < 2) continue;
    if (group_of[root] == SIZE_MAX) {
      group_of[root] = groups.size();
      groups.emplace_back().reserve(members[root]);
    }
    groups[group_of[root]].push_back(k);
  }
  return groups;
}

}  // namespace tova::scan
