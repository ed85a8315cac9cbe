#include "repair/scanner.h"

#include <algorithm>

#include "repair/code_rules.h"
#include "repair/embedded_text.h"
#include "repair/fix_marker.h"
#include "repair/code_frame.h"
#include "repair/sound_stretch.h"
#include "repair/window_bytes.h"
#include "wp5/code_tables.h"

namespace tova::repair {

namespace {

// A step that starts past this position, while input is left, refills
// first; so at least 5000 bytes of valid data lie ahead of every step, and a
// fixed-length code or a code header never crosses the window's end.
constexpr int kRefillThreshold = 10000;

// The walk of the document text. As a Walk of the shared rules
// (code_rules.h) it stands at scan_pos, searches up to the end of the valid
// data, may refill to bring a long code in whole, and writes to the
// OutputBuffer; it counts what it writes, so that each repair it reports
// knows its output offset.
//
// Without a report (kReporting false) nothing is counted or recorded: the
// compiler leaves the walk as it would be without reports at all.
template <bool kReporting>
class Scanner {
 public:
  static constexpr bool kKeepsDamagedLeadByte = false;

  Scanner(StreamBuffers& b, ScanState& state, int32_t input_size, int32_t text_start, RepairReport* report)
      : b_(b), w_(b.window()), out_(b.output()), state_(state), input_size_(input_size), written_(text_start), report_(report) {}

  void Step() {
    const uint8_t x = w_.At(w_.scan_pos());
    if (x < 0xC0) {
      if (x == 0) {
        DropStrayByte(x);  // a 0x00 where a step starts is a stray byte
      } else {
        Passed(PassSoundStretch(b_, kRefillThreshold));  // this run and what soundly follows
      }
    } else if (wp5::IsFixedCode(x)) {
      // The stretch passes a sound one; what it leaves is damaged.
      if (Passed(PassSoundStretch(b_, kRefillThreshold)) == 0) MarkDamagedFixedCode(*this, x);
    } else if (wp5::IsInvalidCodeByte(x)) {
      RemoveInvalidBytes(*this);
    } else {
      switch (wp5::CodeClassOf(x)) {
        case wp5::CodeClass::kMendable:
          PassOrRepairCode(x, false);
          break;
        case wp5::CodeClass::kTextHolder:
          PassOrRepairCode(x, true);
          break;
        case wp5::CodeClass::kDb:
          PassDbCode(*this);
          break;
        case wp5::CodeClass::kFe:
          if (int total = 0; CodeFitsWindow(b_) && FrameIsIntact(w_, w_.scan_pos(), total)) {
            PassWhole(total);
          } else {
            RemoveStrayRun(x);
          }
          break;
        case wp5::CodeClass::kFf:
          if (w_.scan_pos() + 1 <= w_.length() && w_.At(w_.scan_pos() + 1) == 0xFF) {
            RemoveStrayRun(x);
          } else {
            DropStrayByte(x);
          }
          break;
        default:
          // kOther, 0xDD and 0xDF-0xFD: a sound code passes whole (tested
          // like the codes above, so a long one is brought into the window
          // first); otherwise the lead byte is a stray byte, dropped unmarked.
          if (int total = 0; CodeFitsWindow(b_) && FrameIsIntact(w_, w_.scan_pos(), total)) {
            PassWhole(total);
          } else {
            DropStrayByte(x);
          }
          break;
      }
    }
  }

  // The Walk of the shared rules.
  InputWindow& window() { return w_; }
  ScanState& state() { return state_; }
  int pos() const { return w_.scan_pos(); }
  void set_pos(int position) { w_.set_scan_pos(position); }
  int end() const { return w_.length(); }
  bool Fits() { return CodeFitsWindow(b_); }
  void Emit(const uint8_t* bytes, size_t count) {
    out_.Append(bytes, count);
    if constexpr (kReporting) written_ += static_cast<int64_t>(count);
  }
  void EmitWindow(int position, int count) { Emit(w_.Bytes() + (position - 1), static_cast<size_t>(count)); }
  void Mark(int position) {
    if (!out_.AddFixMarker()) return;
    Note(*this, RepairKind::kMarkerWritten, position, 0, static_cast<int32_t>(kFixMarker.size()));
    if constexpr (kReporting) written_ += static_cast<int64_t>(kFixMarker.size());
  }
  void SetWindowWord(int position, int value) { SetWordAt(w_, position, value); }
  static constexpr bool reporting() { return kReporting; }
  void Record(Repair& r, int position) {
    r.input_offset = WindowOffset() + position - 1;
    r.output_offset = written_;
    r.depth = 0;
    report_->Record(r);
  }

 private:
  // The file offset of window position 1: the window holds the bytes read
  // so far, less what is left to read, and ends where the reading stands.
  int64_t WindowOffset() const {
    return static_cast<int64_t>(input_size_) - w_.input_left() - w_.length();
  }

  // Counts what the fast path through sound text appended.
  int Passed(int bytes) {
    if constexpr (kReporting) written_ += bytes;
    return bytes;
  }

  void PassWhole(int total) {
    EmitWindow(w_.scan_pos(), total);
    w_.Advance(total);
  }

  void DropStrayByte(uint8_t x) {
    Note(*this, RepairKind::kStrayByteDropped, w_.scan_pos(), 1, 0, x);
    w_.Advance(1);
  }

  // A run of 0xFF, or of 0xFE behind a broken frame: one marker, the run
  // removed.
  void RemoveStrayRun(uint8_t x) {
    RemoveRun(*this, RepairKind::kStrayRunRemoved, [x](uint8_t y) { return y == x; });
  }

  void PassOrRepairCode(uint8_t x, bool may_hold_text) {
    int total = 0;
    if (CodeFitsWindow(b_) && FrameIsIntact(w_, w_.scan_pos(), total)) {
      if (may_hold_text && wp5::HoldsText(x, w_.At(w_.scan_pos() + 1))) {
        RebuildReport where;
        if constexpr (kReporting) where = {report_, WindowOffset(), written_};
        const size_t appended = AppendRebuiltCode(b_, state_, total, where);
        if constexpr (kReporting) written_ += static_cast<int64_t>(appended);
        w_.Advance(total);  // the size as found, not the rebuilt size
      } else {
        PassWhole(total);
      }
      return;
    }
    Mark(w_.scan_pos());
    MendOrDropCode(*this, x);
  }

  StreamBuffers& b_;
  InputWindow& w_;
  OutputBuffer& out_;
  ScanState& state_;
  int32_t input_size_;
  int64_t written_;  // output offset of the next byte appended
  RepairReport* report_;
};

template <bool kReporting>
Status Scan(StreamBuffers& buffers, ScanState& state, int32_t input_size, int32_t text_start, RepairReport* report) {
  Scanner<kReporting> scanner(buffers, state, input_size, text_start, report);
  try {
    const InputWindow& window = buffers.window();
    while (window.scan_pos() <= window.length()) {
      scanner.Step();
      if (window.scan_pos() > kRefillThreshold && window.more_input()) buffers.RefillWindow();
    }
  } catch (const RebuildOutOfMemory& e) {
    return Failure{FailureKind::kOutOfMemory, e.message};
  }
  return {};
}

}  // namespace

Status ScanDocument(StreamBuffers& buffers, ScanState& state, int32_t input_size, int32_t text_start,
                    RepairReport* report) {
  buffers.FillWindow(input_size, text_start);
  if (report == nullptr) return Scan<false>(buffers, state, input_size, text_start, nullptr);
  return Scan<true>(buffers, state, input_size, text_start, report);
}

}  // namespace tova::repair
