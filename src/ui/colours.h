#pragma once

#include <array>
#include <cstdint>

namespace tova::ui {

// A DOS text attribute for a colour display and one for a monochrome one.
// Colour: bits 0-3 foreground (bit 3 bright), bits 4-6 background, bit 7
// bright background. Monochrome: 07 normal, 0F bold, 70 reverse, 01 underline.
struct ColourPair {
  uint8_t colour;
  uint8_t mono;
};
using ColourSet = std::array<ColourPair, 31>;

// The program's colours. Pairs: 1 window text, 3 frame, 6 hex view hint,
// 8 prompt, 11 input field.
extern const ColourSet kProgramColours;

// The colour value, or the mono value once ForceMonochrome was called,
// NO_COLOR is set (non-empty) in the environment at InitToolkit, or the
// terminal shows fewer than 8 colours.
uint8_t ChooseAttribute(uint8_t colour, uint8_t mono);
// Pair 1 to 31 of set, through ChooseAttribute; 07 for a pair out of range.
uint8_t PairAttribute(const ColourSet& set, int pair);
void ForceMonochrome();
bool MonochromeChosen();

}  // namespace tova::ui
