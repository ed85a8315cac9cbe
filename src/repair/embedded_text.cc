#include "repair/embedded_text.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "repair/length_repair.h"
#include "repair/window_bytes.h"
#include "wp5/code_tables.h"

namespace tova::repair {

namespace {

// 0xDA keeps the length of the first part of its text (the counted text)
// at offsets 119-120; that text starts right after the header.
constexpr int kCountedLengthOffset = 119;
constexpr int kDaTextStart = 122;

// One rebuild of a top-level code and of the codes nested in it. All levels
// write into one growing buffer: a nested code is rebuilt in place at the
// end of its container's bytes, so nothing is copied twice. Each level
// knows where its own bytes begin (start), which is all the marker rule
// and the length fix-up look at.
class TextCodeRebuild {
 public:
  TextCodeRebuild(StreamBuffers& b, ScanState& state, std::vector<uint8_t>& out)
      : b_(b), state_(state), out_(out) {}

  bool Run(int at) {
    int total = 0;
    FrameIsIntact(b_, at, total);
    out_.clear();
    Claim(total);
    Rebuild(at);
    return !too_large_;
  }

 private:
  const uint8_t* Ptr(int position) const { return b_.Window() + (position - 1); }

  [[noreturn]] void OutOfMemory() const {
    throw RebuildOutOfMemory{depth_ == 0 ? "Insufficient Memory" : "Insufficient memory"};
  }

  // Four times the code's size for the level about to start.
  void Claim(int code_size) {
    const size_t size = 4 * static_cast<size_t>(code_size);
    held_ += size;
    if (held_ > state_.rebuild_memory_limit) OutOfMemory();
    try {
      out_.reserve(std::min(out_.size() + size, kLargestRebuiltCode + 1));
    } catch (const std::bad_alloc&) {
      OutOfMemory();
    }
  }

  // The buffer needs no cap: a level that outgrows a 16-bit length word is
  // replaced by its code as found when its walk ends, and a walk makes at
  // most about eight bytes of each byte of the code (a marker and the byte).
  void Append(const uint8_t* bytes, size_t count) {
    try {
      out_.insert(out_.end(), bytes, bytes + count);
    } catch (const std::bad_alloc&) {
      OutOfMemory();
    }
  }
  void AppendWindow(int position, int count) { Append(Ptr(position), static_cast<size_t>(count)); }

  // The marker, unless this level's own bytes already end with it.
  void AddMarker(size_t start) {
    const size_t n = kFixMarker.size();
    if (out_.size() - start >= n && std::memcmp(out_.data() + out_.size() - n, kFixMarker.data(), n) == 0) {
      return;
    }
    Append(reinterpret_cast<const uint8_t*>(kFixMarker.data()), n);
  }

  void PutWord(size_t index, size_t value) {
    out_[index] = static_cast<uint8_t>(value & 0xFF);
    out_[index + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
  }

  // The counted text's rebuilt length: the bytes this level holds past the
  // header.
  void WriteCountedLength(size_t start) {
    PutWord(start + kCountedLengthOffset, out_.size() - start - (kDaTextStart - 1));
  }

  // i := i + 1, then on to the next 0xDB among the following bytes of the
  // text, at most limit of them.
  int SearchDb(int at, int i, int src_len, int limit) {
    i += 1;
    const int count = std::clamp(src_len - i, 0, limit);
    return i + FindByteAhead(b_, count, wp5::kDbCode, at + i - 1);
  }

  // Length words the walk overwrites stay changed in the window; the old
  // bytes are noted so that a level given up can still be written as it
  // was read.
  void SetWindowWord(int position, int value) {
    journal_.push_back({position, b_.At(position)});
    journal_.push_back({position + 1, b_.At(position + 1)});
    SetWordAt(b_, position, value);
  }
  // The code of total bytes at window position at as it was before the
  // writes noted since journal entry from.
  void AppendAsFound(int at, int total, size_t from) {
    as_found_.assign(Ptr(at), Ptr(at) + total);
    for (size_t k = journal_.size(); k > from; --k) {
      const auto& [position, old] = journal_[k - 1];
      if (position >= at && position < at + total) as_found_[static_cast<size_t>(position - at)] = old;
    }
    Append(as_found_.data(), as_found_.size());
  }

  void Rebuild(int at);
  int RepairNestedLength(int at, int i, int src_len, size_t start);
  int RebuildNested(int p, int total);

  StreamBuffers& b_;
  ScanState& state_;
  std::vector<uint8_t>& out_;
  size_t held_ = 0;
  int depth_ = 0;
  bool too_large_ = false;
  std::vector<std::pair<int, uint8_t>> journal_;
  std::vector<uint8_t> as_found_;
};

int TextCodeRebuild::RebuildNested(int p, int total) {
  const size_t claimed_before = held_;
  ++depth_;
  Claim(total);
  Rebuild(p);
  --depth_;
  held_ = claimed_before;
  return total;
}

// The twin of the top level's length repair, for a damaged code at text
// position i; the search stays within the text.
int TextCodeRebuild::RepairNestedLength(int at, int i, int src_len, size_t start) {
  const int p = at + i - 1;
  const uint8_t code = b_.At(p);
  const int sub = b_.At(p + 1);
  const int left = src_len - i;
  int bound = kBadSubgroupSearch;
  if (sub <= wp5::SubgroupLimit(code)) {
    const int expected = wp5::LookupExpectedLength(code, static_cast<uint8_t>(sub));
    if (expected >= 0) {
      if (p + 3 <= b_.window_length) {
        SetWindowWord(p + 2, expected);
        int total = 0;
        if (FrameIsIntact(b_, p, total)) {
          AppendWindow(p, total);
          return i + total;
        }
      }
      bound = expected + 4;
    } else if (expected == wp5::kLengthVaries) {
      bound = kVaryingLengthSearch;
    }
  }
  AddMarker(start);
  i += 1;
  if (left > 0) i += FindByteAhead(b_, std::min(left, bound), code, at + i - 1);
  return i;
}

void TextCodeRebuild::Rebuild(int at) {
  const size_t start = out_.size();
  const size_t journal_start = journal_.size();
  const uint8_t code = b_.At(at);
  const uint8_t subgroup = b_.At(at + 1);
  const int src_len = WordAt(b_, at + 2);
  const int text_start = TextStartOf(b_, at);
  if (text_start == 0) {
    AppendWindow(at, src_len + 4);
    return;
  }
  AppendWindow(at, text_start - 1);

  bool counted_pending = false;
  int counted_end = 0;
  if (code == 0xDA) {
    const int counted = WordAt(b_, at + kCountedLengthOffset);
    if (counted > 0) {
      counted_pending = true;
      counted_end = kDaTextStart - 1 + counted;
    }
  }

  const int wl = b_.window_length;
  int i = text_start;
  while (i <= src_len) {
    if (counted_pending && i > counted_end) {
      counted_pending = false;
      WriteCountedLength(start);
    }
    const int p = at + i - 1;
    const uint8_t x = b_.At(p);
    int total = 0;

    if (x < 0xC0) {
      // A run that starts inside the counted text stops at its end, so the
      // count can be taken right there.
      int max = src_len - i + 1;
      if (counted_pending) max = std::min(max, counted_end - i + 1);
      const int n = TextRunLength(Ptr(p), max);
      AppendWindow(p, n);
      i += n;
    } else if (wp5::IsFixedCode(x)) {
      const int len = wp5::FixedCodeLength(x);
      if (p + len - 1 <= wl && b_.At(p + len - 1) == x) {
        AppendWindow(p, len);
        i += len;
      } else {
        AddMarker(start);  // the lead byte stays in the text
        AppendWindow(p, 1);
        i += 1;
      }
    } else if (wp5::IsInvalidCodeByte(x)) {
      AddMarker(start);
      int q = p;
      while (q <= wl && wp5::IsInvalidCodeByte(b_.At(q))) ++q;
      i += q - p;
    } else if (x == wp5::kDbCode) {
      const int sub = b_.At(p + 1);
      if (sub > wp5::kDbSubgroupLimit) {
        i = SearchDb(at, i, src_len, wp5::kDbSearchAfterBadSubgroup);
      } else if (sub < wp5::kDbSubgroupLimit) {
        state_.db_replacement_due = true;
        if (FrameIsIntact(b_, p, total)) {
          AppendWindow(p, total);
          i += total;
        } else {
          AddMarker(start);
          i = SearchDb(at, i, src_len, wp5::kDbSearchAfterBadFrame);
        }
      } else {
        bool intact = false;
        if (p + 3 <= wl) {
          SetWindowWord(p + 2, wp5::kDbSubgroup3Length);
          intact = FrameIsIntact(b_, p, total);
        }
        if (intact) {
          AppendWindow(p, total);
          state_.db_replacement_due = false;
          i += total;
        } else {
          AddMarker(start);
          if (state_.db_replacement_due) {
            Append(wp5::kReplacementDbCode.data(), wp5::kReplacementDbCode.size());
            state_.db_replacement_due = false;
          }
          i = SearchDb(at, i, src_len, wp5::kDbSearchAfterBadSubgroup3);
        }
      }
    } else {
      switch (x) {
        case 0xD5:
        case 0xD6:
        case 0xD7:
        case 0xD9:
        case 0xDA:
          if (FrameIsIntact(b_, p, total)) {
            if (wp5::HoldsText(x, b_.At(p + 1))) {
              RebuildNested(p, total);
            } else {
              AppendWindow(p, total);
            }
            i += total;  // the size as found, whatever the rebuilt size
          } else {
            AppendWindow(p, 1);
            i += 1;
          }
          break;
        case 0xD0:
        case 0xD1:
        case 0xD2:
        case 0xD3:
        case 0xD4:
        case 0xD8:
        case 0xDC:
        case 0xDE:
          if (FrameIsIntact(b_, p, total)) {
            AppendWindow(p, total);
            i += total;
          } else {
            AddMarker(start);
            i = RepairNestedLength(at, i, src_len, start);
          }
          break;
        default:  // 0xDD, 0xDF-0xFF
          if (FrameIsIntact(b_, p, total)) {
            AppendWindow(p, total);
            i += total;
          } else {
            AppendWindow(p, 1);
            i += 1;
          }
          break;
      }
    }
  }
  // A counted text that reaches the end of the text (or claims more than
  // the text holds) counts what was rebuilt of it.
  if (counted_pending) WriteCountedLength(start);

  const size_t length = out_.size() - start;
  if (length + 4 > kLargestRebuiltCode) {
    // Too large for its length word: this code is given up, after its whole
    // walk, and stands as it was read; its container is rebuilt around it.
    out_.resize(start);
    if (depth_ == 0) {
      too_large_ = true;  // the caller holds the code as found
    } else {
      AppendAsFound(at, src_len + 4, journal_start);
    }
    return;
  }
  PutWord(start + 2, length);
  const uint8_t trailer[4] = {static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8), subgroup,
                              code};
  Append(trailer, sizeof trailer);
}

}  // namespace

int TextStartOf(const StreamBuffers& b, int at) {
  const uint8_t code = b.At(at);
  const uint8_t sub = b.At(at + 1);
  const int src_len = WordAt(b, at + 2);
  int text_start = 0;
  switch (code) {
    case 0xD5:
      text_start = 23;
      break;
    case 0xD6:
      if (sub == 1) {
        text_start = 12;
      } else {
        // The header's size depends on the byte at offset 7; the smallest
        // such header (18 bytes before the text) must fit before reading it.
        if (src_len < 17) return 0;
        text_start = 2 * ((b.At(at + 7) + 1) % 256) + 18;
      }
      break;
    case 0xD7:
      text_start = sub == 3 ? 5 : 6;
      break;
    case 0xD9:
      text_start = 8;
      break;
    case 0xDA:
      text_start = kDaTextStart;
      break;
    default:
      return 0;
  }
  return text_start - 1 > src_len ? 0 : text_start;
}

bool RebuildTextCode(StreamBuffers& b, ScanState& state, int at, std::vector<uint8_t>& out) {
  return TextCodeRebuild(b, state, out).Run(at);
}

void AppendRebuiltCode(StreamBuffers& b, ScanState& state, int total) {
  const uint8_t* code = b.Window() + (b.scan_pos - 1);
  // The rebuild may change length words in the window, the code's own
  // trailer among them; keep the code as found for the case it is too
  // large to rebuild.
  try {
    state.code_as_found.assign(code, code + total);
  } catch (const std::bad_alloc&) {
    throw RebuildOutOfMemory{"Insufficient Memory"};
  }
  if (RebuildTextCode(b, state, b.scan_pos, state.rebuild_buffer)) {
    b.AppendOutput(state.rebuild_buffer.data(), state.rebuild_buffer.size());
  } else {
    b.AppendOutput(state.code_as_found.data(), state.code_as_found.size());
  }
}

}  // namespace tova::repair
