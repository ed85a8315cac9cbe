#pragma once

// How far the bytes at a place read as sound document text, by the rules
// the Ordinary Way passes text and codes by, without a window or an output:
// for finding where the text of a document whose prefix is lost begins, and
// whether a document's text is plain or ciphered. A word processor writes
// no 0x00 into text outside a code, so a zero ends the run here (the
// Ordinary Way drops one only where a step starts and passes one inside a
// run of text; a zeroed sector is not text to be found).

#include <cstddef>
#include <cstdint>

namespace tova::repair {

struct SoundRun {
  size_t length = 0;  // bytes that pass whole from the start
  int codes = 0;      // function codes among them (fixed and variable length)
};

// The run from p, of the available bytes: text bytes (0x01-0xBF),
// fixed-length codes that end with their own code byte and variable-length
// codes (0xD0 and up) whose frame is intact. It stops at the first byte
// that starts none of these (0x00, an invalid code byte 0xC8-0xCF, a code
// with a broken frame or one that runs past the available bytes).
SoundRun MeasureSoundRun(const uint8_t* p, size_t available);

}  // namespace tova::repair
