#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "repair/plain_steps.h"
#include "repair/stream_buffers.h"
#include "repair/window_bytes.h"
#include "wp5/code_tables.h"

namespace tova::repair {

namespace sound_stretch_detail {

// Finds the code bytes (0xC0 and up) of the valid data from 64-byte masks,
// so that a run followed by a code costs one look at a mask rather than a
// search of its own. Indexes count from 0 here.
class CodeByteFinder {
 public:
  CodeByteFinder(const uint8_t* data, int end) : data_(data), end_(end) {}

  // The index of the first code byte at or after i, or end if there is
  // none before the end of the valid data.
  int Next(int i) {
    if (i >= base_ && i < base_ + 64) {
      if (const uint64_t ahead = mask_ >> (i - base_)) return i + std::countr_zero(ahead);
      i = base_ + 64;
    } else if (i + 16 <= end_) {
      // A first look at sixteen bytes: the short runs of damaged text end
      // there.
      if (const uint64_t ahead = CodeBytesOf16(data_ + i)) return i + std::countr_zero(ahead);
    }
    for (;;) {
      if (i + 64 > end_) return i + TextRunLength(data_ + i, end_ - i);
      base_ = i;
      mask_ = CodeBytesOf64(data_ + i);
      if (mask_ != 0) return i + std::countr_zero(mask_);
      i += 64;
    }
  }

 private:
  const uint8_t* data_;
  int end_;
  int base_ = -64;  // mask_ covers base_ .. base_ + 63
  uint64_t mask_ = 0;
};

}  // namespace sound_stretch_detail

// The scanner's fast path through sound text: from scan_pos, the text runs
// and sound fixed-length codes that follow each other are passed together.
// It takes exactly the steps the scanner would take one by one, with the
// same pieces and the same write-outs of the OutputBuffer, and stops where
// a step would do anything else: at any other byte, at the end of the valid
// data, or after the step that leaves scan_pos past refill_after while more
// input is left (the scanner refills there). Returns the bytes passed; 0
// when the byte at scan_pos begins neither a run nor a sound fixed code.
inline int PassSoundStretch(StreamBuffers& b, int refill_after) {
  // Locals, not the buffers' state: nothing else runs until the stretch
  // has been appended. Indexes count from 0: index i is position i + 1.
  OutputBuffer& out = b.output();
  const uint8_t* window = b.window().Bytes();
  const int end = b.window().length();
  const int stop_after = b.window().more_input() ? std::min(refill_after, end) : end;
  const int first = b.window().scan_pos() - 1;
  sound_stretch_detail::CodeByteFinder codes(window, end);
  int from = first;  // the stretch not yet appended: from .. i - 1
  int i = first;
  int room = out.free();
  // One piece passes: it writes the buffer out first when it does not fit,
  // as it would on its own, and then begins the stretch.
  const auto pass = [&](int piece) {
    if (piece > room) {
      if (i > from) out.Append(window + from, static_cast<size_t>(i - from));
      from = i;
      room = kOutputBufferSize;
    }
    room -= piece;
    i += piece;
  };
  if (window[i] == 0) return 0;  // a stray byte, dropped by the scanner
  for (;;) {
    // One step as the scanner takes it: a run up to the next code byte
    // (none when one stands at i).
    const int code = codes.Next(i);
    if (code > i) {
      pass(code - i);
      if (i >= stop_after) break;  // scan_pos = i + 1 > refill_after: refill first
    }
    // The code byte there: a sound fixed-length code passes.
    if (code >= end) break;
    const uint8_t x = window[code];
    if (!wp5::IsFixedCode(x) || !FixedCodeIsSound(window + code, end - code)) break;
    pass(wp5::FixedCodeLength(x));
    if (i >= stop_after || window[i] == 0) break;
    // The stretch goes on (in damaged text it seldom gets here): the plain
    // steps that follow at once. The room left runs out at i + room, and
    // the step that ends at or past stop_after is the last.
    const int reached = PassPlainSteps(window, i, end, std::min(i + room, stop_after - 1));
    room -= reached - i;
    i = reached;
  }
  if (i > from) out.Append(window + from, static_cast<size_t>(i - from));
  b.window().set_scan_pos(i + 1);
  return i - first;
}

}  // namespace tova::repair
