/*
 * Advances one piece at a time, a stretch of text or a whole code, adding each piece that passes
 * to the length; the first that does not pass ends the run at its own start.
 */
#include "repair/sound_run.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "repair/window_bytes.h"
#include "wp5/code_tables.h"

namespace tova::repair {

SoundRun MeasureSoundRun(const uint8_t* p, size_t available) {
  SoundRun run;
  while (run.length < available) {
    const uint8_t* at = p + run.length;
    // Clamped because the helpers below count in int.
    const int left = static_cast<int>(std::min<size_t>(available - run.length, INT_MAX));
    const uint8_t x = *at;
    if (x == 0) break;
    if (x < 0xC0) {
      run.length += static_cast<size_t>(std::max(1, TextRunLength(at, left)));
      // TextRunLength counts 0x00 as text; the scanner drops it.
      const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(at, 0, p + run.length - at));
      // A zero inside the piece cuts it short: 41 42 00 43 measures 4, then ends the run at length
      // 2.
      if (zero != nullptr) {
        run.length = static_cast<size_t>(zero - p);
        break;
      }
      continue;
    }
    int total = 0;
    if (wp5::IsFixedCode(x)) {
      if (!FixedCodeIsSound(at, left)) break;
      total = wp5::FixedCodeLength(x);
    } else if (wp5::IsInvalidCodeByte(x) || !VariableFrameIsIntact(at, left, total)) {
      break;
    }
    run.length += static_cast<size_t>(total);
    run.codes += 1;
  }
  return run;
}

}  // namespace tova::repair
