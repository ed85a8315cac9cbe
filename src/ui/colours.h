#pragma once

#include <array>
#include <cstdint>

namespace tova::ui {

// A DOS text attribute for a colour display and one for a monochrome one.
// Colour: bits 0-3 foreground (bit 3 bright), bits 4-6 background, bit 7
// bright background. Monochrome: 07 normal, 0F bold, 70 reverse, 01
// underline. The screen keeps both; the terminal writer shows one of them.
struct ColourPair {
  uint8_t colour = 0x07;
  uint8_t mono = 0x07;
  bool operator==(const ColourPair&) const = default;
};
using ColourSet = std::array<ColourPair, 31>;

// The program's colours.
extern const ColourSet kProgramColours;

// What each pair of a colour set colours: its number in the set, from 1.
// Every place that draws names its role here; no pair number stands
// anywhere else.
enum class Role : int {
  kWindowText = 1,  // a window's interior, and the text written in it
  kFrame = 3,       // a window's frame and what stands on it
  kHexHint = 6,     // the hint below the hex view
  kPrompt = 8,      // a question
  kField = 11,      // the field that takes its answer
  // The characters the hex view shows of bytes 0x80 and above by their low
  // seven bits: cyan, bold in monochrome, apart from plain text.
  kHighBitText = 14,
  kHighlight = 15,  // the chosen line of a list, the byte under the view's cursor
  kMatch = 17,      // the bytes a search found
};

constexpr ColourPair PairOf(const ColourSet& set, Role role) { return set[static_cast<int>(role) - 1]; }

// The console's plain text: white on black in both.
inline constexpr ColourPair kConsoleColours{0x07, 0x07};

}  // namespace tova::ui
