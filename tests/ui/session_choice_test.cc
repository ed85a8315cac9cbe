/*
 * Checks the choice between line mode and a drawn screen as one table: each row goes through
 * ChooseSession and all four fields of the result are compared. Rows that end in line mode expect
 * a size too, 80x25 whatever size the terminal reports.
 */
#include <gtest/gtest.h>

#include "ui/standard_terminal.h"

namespace tova::ui {
namespace {

// Rows fill this by position, so a field added or moved here must be matched in the table.
struct ChoiceCase {
  const char* name;
  const char* term;
  bool output_is_terminal;
  int width;  // 0: size unknown
  int height;
  bool line_mode;
  // Each side is capped on its own: 65535x30 gives 1000x30.
  int model_width;
  int model_height;
  // Set only when size rules the screen out, as 79 columns or 20 rows do; "dumb" at 100x40 gets
  // line mode with false.
  bool too_small;
};

class ChooseSessionTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseSessionTest, KindAndScreenSize) {
  const ChoiceCase& c = GetParam();
  const SessionChoice choice = ChooseSession(c.term, c.output_is_terminal, c.width, c.height);
  EXPECT_EQ(choice.line_mode, c.line_mode);
  EXPECT_EQ(choice.width, c.model_width);
  EXPECT_EQ(choice.height, c.model_height);
  EXPECT_EQ(choice.too_small, c.too_small);
}

constexpr bool kLines = true;
constexpr bool kTerminal = false;

// GoogleTest appends the row's name to the test name, so names must be unique and without spaces
// or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseSessionTest,
    testing::Values(ChoiceCase{"Pipe", "xterm", false, 0, 0, kLines, 80, 25, false},
                    ChoiceCase{"NoTerm", nullptr, true, 100, 40, kLines, 80, 25, false},
                    ChoiceCase{"EmptyTerm", "", true, 100, 40, kLines, 80, 25, false},
                    ChoiceCase{"Dumb", "dumb", true, 100, 40, kLines, 80, 25, false},
                    ChoiceCase{"Exact", "xterm", true, 80, 25, kTerminal, 80, 25, false},
                    ChoiceCase{"CommonDefault", "xterm", true, 80, 24, kTerminal, 80, 24, false},
                    ChoiceCase{"FrameEndsOnLastRow", "xterm", true, 80, 21, kTerminal, 80, 21, false},
                    ChoiceCase{"Large", "xterm", true, 132, 50, kTerminal, 132, 50, false},
                    // Believed only up to a size whose cells fit in memory.
                    ChoiceCase{"Huge", "xterm", true, 46341, 46341, kTerminal, 1000, 1000, false},
                    ChoiceCase{"VeryWide", "xterm", true, 65535, 30, kTerminal, 1000, 30, false},
                    ChoiceCase{"SizeUnknown", "xterm", true, 0, 0, kTerminal, 80, 25, false},
                    ChoiceCase{"Narrow", "xterm", true, 79, 50, kLines, 80, 25, true},
                    ChoiceCase{"Low", "xterm", true, 132, 20, kLines, 80, 25, true},
                    ChoiceCase{"Tiny", "xterm", true, 40, 10, kLines, 80, 25, true}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tova::ui
