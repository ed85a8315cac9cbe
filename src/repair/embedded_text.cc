#include "repair/embedded_text.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "repair/code_rules.h"
#include "repair/fix_marker.h"
#include "repair/code_frame.h"
#include "repair/window_bytes.h"
#include "util/little_endian.h"
#include "wp5/code_tables.h"

namespace tova::repair {

namespace {

// 0xDA keeps the length of the first part of its text (the counted text)
// at offsets 119-120; that text starts right after the header.
constexpr int kCountedLengthOffset = 119;
constexpr int kDaTextStart = 122;

class TextCodeRebuild;

// The walk of one level's text, as the shared rules see it. i counts from
// 1 at the code byte; the rules work in window positions.
class LevelWalk {
 public:
  static constexpr bool kKeepsDamagedLeadByte = true;

  LevelWalk(TextCodeRebuild& rebuild, int at, int src_len, size_t start, int& i)
      : rebuild_(rebuild), at_(at), src_len_(src_len), start_(start), i_(i) {}

  inline InputWindow& window();
  inline ScanState& state();
  int pos() const { return at_ + i_ - 1; }
  void set_pos(int position) { i_ = position - at_ + 1; }
  // The last byte of the text; the trailer follows it.
  int end() const { return at_ + src_len_ - 1; }
  // A nested code lies inside its container, which lies in the window.
  bool Fits() const { return true; }
  inline void EmitWindow(int position, int count);
  inline void Emit(const uint8_t* bytes, size_t count);
  inline void Mark(int position);
  inline void SetWindowWord(int position, int value);
  inline bool reporting() const;
  inline void Record(Repair& r, int position);

 private:
  TextCodeRebuild& rebuild_;
  int at_;
  int src_len_;
  size_t start_;
  int& i_;
};

// One rebuild of a top-level code and of the codes nested in it. All levels
// write into one growing buffer: a nested code is rebuilt in place at the
// end of its container's bytes, so nothing is copied twice. Each level
// knows where its own bytes begin (start), which is all the marker rule
// and the length fix-up look at.
//
// Repairs are held until the level they belong to is kept: a level given up
// for its size stands as it was found, and what was done inside it never
// reaches the output. Their output offsets count from the rebuilt code's
// first byte until then.
class TextCodeRebuild {
 public:
  TextCodeRebuild(InputWindow& b, ScanState& state, std::vector<uint8_t>& out, const RebuildReport& report)
      : b_(b), state_(state), out_(out), report_(report), held_reports_(state.rebuild_reports) {}

  bool Run(int at) {
    int total = 0;
    FrameIsIntact(b_, at, total);
    out_.clear();
    held_reports_.clear();
    Claim(total);
    Rebuild(at);
    if (!too_large_ && report_.report != nullptr) {
      for (Repair& r : held_reports_) {
        r.output_offset += report_.output_offset;
        report_.report->Record(r);
      }
    }
    held_reports_.clear();
    return !too_large_;
  }

 private:
  friend class LevelWalk;

  const uint8_t* Ptr(int position) const { return b_.Bytes() + (position - 1); }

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

  // The marker rule on this level's own bytes.
  void AddMarker(size_t start, int position) {
    if (!MarkerDue(out_.data() + start, out_.size() - start)) return;
    if (report_.report != nullptr) {
      Repair r;
      r.kind = RepairKind::kMarkerWritten;
      r.added = static_cast<int32_t>(kFixMarker.size());
      Hold(r, position);
    }
    Append(FixMarkerBytes(), kFixMarker.size());
  }

  // A repair made inside the level being walked, at window position
  // position.
  void Hold(Repair& r, int position) {
    r.input_offset = report_.window_offset + position - 1;
    r.output_offset = static_cast<int64_t>(out_.size());
    r.depth = depth_ + 1;
    try {
      held_reports_.push_back(r);
    } catch (const std::bad_alloc&) {
      OutOfMemory();
    }
  }

  void PutWord(size_t index, size_t value) {
    WriteWord(&out_[index], static_cast<uint16_t>(value));
  }

  // The counted text's rebuilt length: the bytes this level holds past the
  // header.
  void WriteCountedLength(size_t start) {
    PutWord(start + kCountedLengthOffset, out_.size() - start - (kDaTextStart - 1));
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
  const std::vector<uint8_t>& AsFound(int at, int total, size_t from) {
    as_found_.assign(Ptr(at), Ptr(at) + total);
    for (size_t k = journal_.size(); k > from; --k) {
      const auto& [position, old] = journal_[k - 1];
      if (position >= at && position < at + total) as_found_[static_cast<size_t>(position - at)] = old;
    }
    return as_found_;
  }

  // The repair report of a level kept, when its bytes differ from the code
  // as found: placed before the repairs made inside it, and carrying what
  // they do not account for (an item at the end of the text that reached
  // into the old trailer), so that the sizes add up.
  void HoldRebuilt(int at, int total, size_t start, size_t first_report, size_t journal_start) {
    const std::vector<uint8_t>& found = AsFound(at, total, journal_start);
    const size_t length = out_.size() - start;
    if (length == found.size() && std::memcmp(out_.data() + start, found.data(), length) == 0) return;
    int64_t explained = 0;
    for (size_t k = first_report; k < held_reports_.size(); ++k) {
      explained += held_reports_[k].added - held_reports_[k].dropped;
    }
    const int64_t rest = static_cast<int64_t>(length) - total - explained;
    Repair r;
    r.kind = RepairKind::kTextCodeRebuilt;
    r.input_offset = report_.window_offset + at - 1;
    r.output_offset = static_cast<int64_t>(start);
    r.added = static_cast<int32_t>(std::max<int64_t>(rest, 0));
    r.dropped = static_cast<int32_t>(std::max<int64_t>(-rest, 0));
    r.code = b_.At(at);
    r.subgroup = b_.At(at + 1);
    r.depth = depth_;
    r.before = total;
    r.after = static_cast<int64_t>(length);
    try {
      held_reports_.insert(held_reports_.begin() + static_cast<std::ptrdiff_t>(first_report), r);
    } catch (const std::bad_alloc&) {
      OutOfMemory();
    }
  }

  void Rebuild(int at);
  void RebuildNested(int p, int total);

  InputWindow& b_;
  ScanState& state_;
  std::vector<uint8_t>& out_;
  const RebuildReport& report_;
  std::vector<Repair>& held_reports_;
  size_t held_ = 0;
  int depth_ = 0;
  bool too_large_ = false;
  std::vector<std::pair<int, uint8_t>> journal_;
  std::vector<uint8_t> as_found_;
};

InputWindow& LevelWalk::window() { return rebuild_.b_; }
ScanState& LevelWalk::state() { return rebuild_.state_; }
void LevelWalk::EmitWindow(int position, int count) { rebuild_.AppendWindow(position, count); }
void LevelWalk::Emit(const uint8_t* bytes, size_t count) { rebuild_.Append(bytes, count); }
void LevelWalk::Mark(int position) { rebuild_.AddMarker(start_, position); }
void LevelWalk::SetWindowWord(int position, int value) { rebuild_.SetWindowWord(position, value); }
bool LevelWalk::reporting() const { return rebuild_.report_.report != nullptr; }
void LevelWalk::Record(Repair& r, int position) { rebuild_.Hold(r, position); }

void TextCodeRebuild::RebuildNested(int p, int total) {
  const size_t claimed_before = held_;
  ++depth_;
  Claim(total);
  Rebuild(p);
  --depth_;
  held_ = claimed_before;
}

void TextCodeRebuild::Rebuild(int at) {
  const size_t start = out_.size();
  const size_t journal_start = journal_.size();
  const size_t first_report = held_reports_.size();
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

  int i = text_start;
  LevelWalk walk(*this, at, src_len, start, i);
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
      PassFixedCode(walk, x);
    } else if (wp5::IsInvalidCodeByte(x)) {
      RemoveInvalidBytes(walk);
    } else if (x == wp5::kDbCode) {
      PassDbCode(walk);
    } else {
      switch (wp5::CodeClassOf(x)) {
        case wp5::CodeClass::kTextHolder:
          if (FrameIsIntact(b_, p, total)) {
            if (wp5::HoldsText(x, b_.At(p + 1))) {
              RebuildNested(p, total);
            } else {
              AppendWindow(p, total);
            }
            i += total;  // the size as found, whatever the rebuilt size
          } else {
            AppendWindow(p, 1);  // the lead byte stays, unmarked
            i += 1;
          }
          break;
        case wp5::CodeClass::kMendable:
          if (FrameIsIntact(b_, p, total)) {
            AppendWindow(p, total);
            i += total;
          } else {
            walk.Mark(p);
            MendOrDropCode(walk, x);
          }
          break;
        default:  // kOther, kFe, kFf: 0xDD, 0xDF-0xFF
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
    held_reports_.resize(first_report);
    if (depth_ == 0) {
      too_large_ = true;  // the caller holds the code as found
    } else {
      const std::vector<uint8_t>& found = AsFound(at, src_len + 4, journal_start);
      Append(found.data(), found.size());
    }
    return;
  }
  PutWord(start + 2, length);
  uint8_t trailer[4] = {0, 0, subgroup, code};
  WriteWord(trailer, static_cast<uint16_t>(length));
  Append(trailer, sizeof trailer);
  if (report_.report != nullptr) HoldRebuilt(at, src_len + 4, start, first_report, journal_start);
}

}  // namespace

int TextStartOf(const InputWindow& b, int at) {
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

bool RebuildTextCode(InputWindow& b, ScanState& state, int at, std::vector<uint8_t>& out,
                     const RebuildReport& report) {
  return TextCodeRebuild(b, state, out, report).Run(at);
}

size_t AppendRebuiltCode(StreamBuffers& b, ScanState& state, int total, const RebuildReport& report) {
  InputWindow& window = b.window();
  const uint8_t* code = window.Bytes() + (window.scan_pos() - 1);
  // The rebuild may change length words in the window, the code's own
  // trailer among them; keep the code as found for the case it is too
  // large to rebuild.
  try {
    state.code_as_found.assign(code, code + total);
  } catch (const std::bad_alloc&) {
    throw RebuildOutOfMemory{"Insufficient Memory"};
  }
  const std::vector<uint8_t>& written =
      RebuildTextCode(window, state, window.scan_pos(), state.rebuild_buffer, report) ? state.rebuild_buffer : state.code_as_found;
  b.output().Append(written.data(), written.size());
  return written.size();
}

}  // namespace tova::repair
