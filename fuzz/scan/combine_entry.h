#pragma once

#include <cstddef>
#include <cstdint>

namespace tova::fuzz {

// Makes two or three damaged copies of one document out of the input and
// combines them, then finishes what is written as a repair is finished;
// aborts where the map does not cover what is written with the copies'
// own bytes. The input: a byte for the number of copies and the text's
// length, the text, then damage instructions of four bytes each (copy,
// kind, offset, length).
void CombineCopiesOf(const uint8_t* data, size_t size);

}  // namespace tova::fuzz
