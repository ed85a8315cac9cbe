#include "surgery/backward_search.h"

#include <array>

#include "wp5/code_tables.h"
#include "util/little_endian.h"

namespace tova::surgery {

namespace {

constexpr std::array<bool, 256> MakeSaveableBytes() {
  std::array<bool, 256> saveable{};
  constexpr struct {
    int first, last;
  } kRanges[] = {{0x02, 0x07}, {0x0A, 0x16}, {0x20, 0x7E}, {0x81, 0x83}, {0x86, 0x86},
                 {0x88, 0x88}, {0x8A, 0x9B}, {0x9E, 0xB2}};
  for (const auto& range : kRanges) {
    for (int b = range.first; b <= range.last; ++b) saveable[static_cast<size_t>(b)] = true;
  }
  return saveable;
}

constexpr std::array<bool, 256> kSaveableBytes = MakeSaveableBytes();

// Only 0xD0-0xDF are taken as the end of a variable code here; a trailing
// byte from 0xE0 up ends the walk like any other unsaveable byte.
bool IsVariableCodeByte(uint8_t b) { return b >= 0xD0 && b <= 0xDF; }

// Size of the well-formed code that ends at window position end (1-based),
// or 0 when what ends there is not one whose ends agree within the window.
int CodeEndingAt(const repair::InputWindow& window, int end) {
  const uint8_t b = window.At(end);
  if (wp5::IsFixedCode(b)) {
    const int length = wp5::FixedCodeLength(b);
    if (length > end) return 0;  // would begin before the window
    return window.At(end - length + 1) == b ? length : 0;
  }
  if (IsVariableCodeByte(b)) {
    if (end < 4) return 0;
    const uint8_t length_low = window.At(end - 3);
    const uint8_t length_high = window.At(end - 2);
    const uint8_t subgroup = window.At(end - 1);
    // In int, so a length word of 0xFFFC or more never wraps to a small size.
    const uint8_t length_word[2] = {length_low, length_high};
    const int total = ReadWord(length_word) + 4;
    if (total > end) return 0;
    const int head = end - total + 1;
    const bool header_agrees = window.At(head) == b && window.At(head + 1) == subgroup &&
                               window.At(head + 2) == length_low && window.At(head + 3) == length_high;
    return header_agrees ? total : 0;
  }
  return 0;
}

}  // namespace

bool IsSaveableByte(uint8_t byte) { return kSaveableBytes[byte]; }

int32_t SearchBackwardForCodes(repair::StreamBuffers& buffers, File& input, int32_t doc_start, int32_t input_size) {
  if (doc_start <= 0 || doc_start > input_size) return doc_start;

  // The window ends with the byte just before doc_start and starts at the
  // file's first byte or one window's length before doc_start.
  const int32_t from = doc_start <= repair::kInputWindowSize ? 0 : doc_start - repair::kInputWindowSize;
  const auto wanted = static_cast<size_t>(doc_start - from);
  input.Seek(from);
  const size_t got = buffers.ReadIntoWindow(input, wanted);
  // A file shorter than its recorded size would leave the window ending
  // elsewhere than at doc_start - 1; nothing read then can be trusted.
  if (got != wanted) return doc_start;

  const repair::InputWindow& window = buffers.window();
  int walk_pos = static_cast<int>(got);
  int32_t lowered = doc_start;
  while (walk_pos > 0) {
    const uint8_t b = window.At(walk_pos);
    int step;
    if (wp5::IsFixedCode(b) || IsVariableCodeByte(b)) {
      step = CodeEndingAt(window, walk_pos);
    } else {
      step = IsSaveableByte(b) ? 1 : 0;
    }
    if (step == 0) break;
    walk_pos -= step;
    lowered -= step;
  }
  return lowered;
}

}  // namespace tova::surgery
