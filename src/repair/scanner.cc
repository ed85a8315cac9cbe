#include "repair/scanner.h"

#include <algorithm>

#include "repair/embedded_text.h"
#include "repair/length_repair.h"
#include "repair/sound_stretch.h"
#include "repair/window_bytes.h"
#include "wp5/code_tables.h"

namespace tova::repair {

namespace {

// A step that starts past this position, while input is left, refills
// first; so at least 5000 bytes of valid data lie ahead of every step, and a
// fixed-length code or a code header never crosses the window's end.
constexpr int kRefillThreshold = 10000;

class Scanner {
 public:
  Scanner(StreamBuffers& b, ScanState& state) : b_(b), state_(state) {}

  void Step() {
    const uint8_t x = b_.At(b_.scan_pos);
    if (x < 0xC0) {
      if (x == 0) {
        b_.scan_pos += 1;  // a 0x00 where a step starts is a stray byte
      } else {
        PassSoundStretch(b_, kRefillThreshold);  // this run and what soundly follows
      }
    } else if (wp5::IsFixedCode(x)) {
      if (PassSoundStretch(b_, kRefillThreshold) == 0) {
        b_.AddFixMarker();
        b_.scan_pos += 1;  // the bytes behind the lead byte are classed on their own
      }
    } else if (wp5::IsInvalidCodeByte(x)) {
      b_.AddFixMarker();
      SkipRunOf([](uint8_t y) { return wp5::IsInvalidCodeByte(y); });
    } else {
      switch (x) {
        case 0xD0:
        case 0xD1:
        case 0xD2:
        case 0xD3:
        case 0xD4:
        case 0xD8:
        case 0xDC:
        case 0xDE:
          PassOrRepairCode(x, false);
          break;
        case 0xD5:
        case 0xD6:
        case 0xD7:
        case 0xD9:
        case 0xDA:
          PassOrRepairCode(x, true);
          break;
        case 0xDB:
          PassDbCode();
          break;
        case 0xFE:
          if (int total = 0; CodeFitsWindow(b_) && FrameIsIntact(b_, b_.scan_pos, total)) {
            PassWhole(total);
          } else {
            b_.AddFixMarker();
            SkipRunOf([](uint8_t y) { return y == 0xFE; });
          }
          break;
        case 0xFF:
          if (b_.scan_pos + 1 <= b_.window_length && b_.At(b_.scan_pos + 1) == 0xFF) {
            b_.AddFixMarker();
            SkipRunOf([](uint8_t y) { return y == 0xFF; });
          } else {
            b_.scan_pos += 1;
          }
          break;
        default:
          // 0xDD, 0xDF-0xFD: a sound code passes whole (tested like the
          // codes above, so a long one is brought into the window first);
          // otherwise the lead byte is a stray byte, dropped unmarked.
          if (int total = 0; CodeFitsWindow(b_) && FrameIsIntact(b_, b_.scan_pos, total)) {
            PassWhole(total);
          } else {
            b_.scan_pos += 1;
          }
          break;
      }
    }
  }

 private:
  const uint8_t* Here() const { return b_.Window() + (b_.scan_pos - 1); }

  void PassWhole(int total) {
    b_.AppendOutput(Here(), static_cast<size_t>(total));
    b_.scan_pos += total;
  }

  template <typename InRun>
  void SkipRunOf(InRun in_run) {
    while (b_.scan_pos <= b_.window_length && in_run(b_.At(b_.scan_pos))) b_.scan_pos += 1;
  }

  // scan_pos := scan_pos + 1, then on to the next byte equal to the one
  // left behind, looking at most limit bytes ahead and never at the last
  // valid byte.
  void Search(uint8_t x, int limit) {
    b_.scan_pos += 1;
    const int count = std::clamp(b_.window_length - b_.scan_pos, 0, limit);
    b_.scan_pos += FindByteAhead(b_, count, x, b_.scan_pos);
  }

  void PassOrRepairCode(uint8_t x, bool may_hold_text) {
    int total = 0;
    if (CodeFitsWindow(b_) && FrameIsIntact(b_, b_.scan_pos, total)) {
      if (may_hold_text && wp5::HoldsText(x, b_.At(b_.scan_pos + 1))) {
        AppendRebuiltCode(b_, state_, total);
        b_.scan_pos += total;  // the size as found, not the rebuilt size
      } else {
        PassWhole(total);
      }
      return;
    }
    b_.AddFixMarker();
    RepairCodeLength(b_, x);
  }

  void PassDbCode() {
    if (b_.scan_pos == b_.window_length) {
      // The last byte of the text, its subgroup byte missing: a code cut off
      // by the end, dropped with a marker like any other.
      b_.AddFixMarker();
      b_.scan_pos += 1;
      return;
    }
    const int sub = b_.At(b_.scan_pos + 1);
    int total = 0;
    if (sub > wp5::kDbSubgroupLimit) {
      Search(wp5::kDbCode, wp5::kDbSearchAfterBadSubgroup);
    } else if (sub < wp5::kDbSubgroupLimit) {
      state_.db_replacement_due = true;
      if (CodeFitsWindow(b_) && FrameIsIntact(b_, b_.scan_pos, total)) {
        PassWhole(total);
      } else {
        b_.AddFixMarker();
        Search(wp5::kDbCode, wp5::kDbSearchAfterBadFrame);
      }
    } else {
      bool intact = false;
      if (b_.scan_pos + 3 <= b_.window_length) {
        SetWordAt(b_, b_.scan_pos + 2, wp5::kDbSubgroup3Length);
        intact = FrameIsIntact(b_, b_.scan_pos, total);
      }
      if (intact) {
        PassWhole(total);
        state_.db_replacement_due = false;
      } else {
        b_.AddFixMarker();
        if (state_.db_replacement_due) {
          b_.AppendOutput(wp5::kReplacementDbCode.data(), wp5::kReplacementDbCode.size());
          state_.db_replacement_due = false;
        }
        Search(wp5::kDbCode, wp5::kDbSearchAfterBadSubgroup3);
      }
    }
  }

  StreamBuffers& b_;
  ScanState& state_;
};

}  // namespace

Status ScanDocument(StreamBuffers& buffers, ScanState& state, int32_t input_size, int32_t text_start,
                    RepairReport* /*report*/) {
  buffers.FillWindow(input_size, text_start);
  Scanner scanner(buffers, state);
  try {
    while (buffers.scan_pos <= buffers.window_length) {
      scanner.Step();
      if (buffers.scan_pos > kRefillThreshold && buffers.more_input) buffers.RefillWindow();
    }
  } catch (const RebuildOutOfMemory& e) {
    return Failure{FailureKind::kOutOfMemory, e.message};
  }
  return {};
}

}  // namespace tova::repair
