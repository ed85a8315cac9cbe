/*
 * Decides whether a variable-length code lies whole in the window, refilling at most once, and
 * whether its trailer matches its header.
 */
#include "repair/code_frame.h"

#include <algorithm>
#include <cstring>

#include "repair/window_bytes.h"
#include "wp5/code_tables.h"

namespace tova::repair {

namespace {
bool CodeAtScanPosFits(const InputWindow& b) {
  const int at = b.scan_pos();
  if (at + 3 > b.length()) return false;  // the length word itself is cut off
  const int need = WordAt(b, at + 2) + 4;
  // A code at position 5 with length word 8 needs 12 bytes, so length() must be at least 16.
  return need <= b.length() - at + 1;
}
}  // namespace

bool CodeFitsWindow(StreamBuffers& b) {
  if (CodeAtScanPosFits(b.window())) return true;
  if (!b.window().more_input()) return false;
  b.RefillWindow();
  return CodeAtScanPosFits(b.window());
}

bool FrameIsIntact(const InputWindow& b, int at, int& total) {
  return VariableFrameIsIntact(b.Bytes() + (at - 1), b.length() - at + 1, total);
}

}  // namespace tova::repair
