/*
 * Reads characters and attributes back out of a session's screen model.
 */
#include "ui/testing/screen_text.h"

#include "ui/utf8.h"

namespace tova::ui {

std::string ScreenText(const Session& session, int column, int row, int count) {
  const ScreenModel& screen = session.screen();
  std::string text;
  // Cells off the screen add nothing, so the text may hold fewer than count characters: from
  // column 79 of an 80-column screen, a count of 5 gives 2.
  for (int c = column; c < column + count; ++c)
    if (screen.Contains(c, row)) AppendUtf8(text, screen.at(c, row).ch);
  return text;
}

std::string ScreenRowText(const Session& session, int row) { return ScreenText(session, 1, row, session.Width()); }

uint8_t ScreenAttribute(const Session& session, int column, int row) {
  const ScreenModel& screen = session.screen();
  if (!screen.Contains(column, row)) return 0;
  const ColourPair& colours = screen.at(column, row).colours;
  return session.Monochrome() ? colours.mono : colours.colour;
}

}  // namespace tova::ui
