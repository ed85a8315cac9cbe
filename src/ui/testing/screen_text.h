#pragma once

// What a session's screen model holds, as text, for tests: the model
// itself, not what a terminal was sent (FakeTerminal reads that back).

#include <cstdint>
#include <string>

#include "ui/session.h"

namespace tova::ui {

// The characters of one screen row (from 1), frames as UTF-8, full width.
std::string ScreenRowText(const Session& session, int row);
// The characters of count cells from an absolute cell, as UTF-8.
std::string ScreenText(const Session& session, int column, int row, int count);
// The attribute a cell is shown in: its colour one, or its monochrome one
// in a monochrome session; 0 off the screen.
uint8_t ScreenAttribute(const Session& session, int column, int row);

}  // namespace tova::ui
