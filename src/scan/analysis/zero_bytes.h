#pragma once

// A word processor writes no zero byte into text outside a code, and
// WordPerfect stops reading a document at one; a wiped sector or random
// bytes leave them there, and the Ordinary Way passes a zero inside a run
// of text. A repair with zeros in its text is finished by taking them out.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tova::scan {

// Where the text of a document begins by its header's pointer, or -1 where
// the pointer names no place after the header inside it.
int64_t PointedTextStart(std::span<const uint8_t> bytes);

// Where the first zero byte outside a code lies in the text from `from`
// (the document's text start) up to `to`, or -1.
int64_t FirstZeroInText(std::span<const uint8_t> bytes, int64_t from, int64_t to);

// The document (its text from the header's pointer) with each run of zero
// bytes outside a code made one **FIX** marker, or nothing where its text
// holds none (or the pointer names no text).
std::optional<std::vector<uint8_t>> ZerosTakenOut(std::span<const uint8_t> bytes);

}  // namespace tova::scan
