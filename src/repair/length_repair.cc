/*
 * Tests whether a code's claimed length fits the window, refilling it once if needed, and whether
 * the code's two ends mirror each other.
 */
#include "repair/length_repair.h"

#include <algorithm>
#include <cstring>

#include "repair/window_bytes.h"
#include "wp5/code_tables.h"

namespace tova::repair {

namespace {
bool CodeAtScanPosFits(const StreamBuffers& b) {
  const int at = b.scan_pos;
  if (at + 3 > b.window_length) return false;  // the length word itself is cut off
  const int need = WordAt(b, at + 2) + 4;
  return need <= b.window_length - at + 1;
}
}  // namespace

bool CodeFitsWindow(StreamBuffers& b) {
  if (CodeAtScanPosFits(b)) return true;
  if (!b.more_input) return false;
  b.RefillWindow();
  return CodeAtScanPosFits(b);
}

bool FrameIsIntact(const StreamBuffers& b, int at, int& total) {
  total = 0;
  if (at + 3 > b.window_length) return false;
  const int n = WordAt(b, at + 2);
  // Set before the remaining checks, so a false return can still carry the claimed size: n = 10
  // gives 14, with the closing length word at at + 10.
  total = n + 4;
  if (at + n + 3 > b.window_length) return false;
  return WordAt(b, at + n) == n && b.At(at + n + 2) == b.At(at + 1) && b.At(at + n + 3) == b.At(at);
}

}  // namespace tova::repair
