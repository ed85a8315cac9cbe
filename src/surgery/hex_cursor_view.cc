/*
 * Moves a cursor byte by byte over a hex listing of a file, so that the user can choose where its
 * text starts. ProcessHexCommands enters the browser loop only once StartCommands has loaded and
 * drawn the first screen and placed the cursor. The cursor is kept as a screen row and column, and
 * its file offset is worked out from these and the top offset, so scrolling under a resting cursor
 * changes the byte it names.
 */
#include "surgery/hex_cursor_view.h"

#include <algorithm>

#include "ui/message_window.h"
#include "util/text.h"

namespace tova::surgery {

bool HexCursorView::StartCommands() {
  ClearError();
  LoadVisible();
  Draw();
  if (Error() != 0) {
    // ProcessHexCommands returns nothing, so the failure is left behind as the last command.
    SetLastCommand(ui::BrowserCommand::kError);
    return false;
  }
  cursor_column_ = kFirstCharColumn;
  cursor_row_ = 1;
  last_row_ = Rows();
  return true;
}

void HexCursorView::ProcessHexCommands() {
  if (!StartCommands()) return;
  ui::RunBrowser(*this);
}

int32_t HexCursorView::CursorOffset() const {
  // Added as unsigned, where passing 2^31 - 1 is defined. Row 2, two columns right of the first,
  // gives TopOffset() + kLineBytes + 2.
  const uint32_t offset = static_cast<uint32_t>(TopOffset()) + static_cast<uint32_t>(cursor_row_ - 1) * kLineBytes +
                          static_cast<uint32_t>(cursor_column_ - kFirstCharColumn);
  return static_cast<int32_t>(offset);
}

void HexCursorView::Beep() { session().Tone(200); }

void HexCursorView::MoveLeft() {
  if (cursor_column_ > kFirstCharColumn) {
    --cursor_column_;
  } else if (cursor_row_ > 1) {
    --cursor_row_;
    cursor_column_ = kLastCharColumn;
  } else if (TopOffset() > 0) {
    // The cursor keeps its row here: the line before scrolls in under it, and only the column
    // moves to the end.
    ScrollUp();
    cursor_column_ = kLastCharColumn;
  } else {
    Beep();
  }
}

void HexCursorView::MoveRight() {
  if (cursor_column_ < kLastCharColumn) {
    ++cursor_column_;
  } else if (cursor_row_ < last_row_) {
    ++cursor_row_;
    cursor_column_ = kFirstCharColumn;
  } else if (int64_t{BottomOffset()} + kLineBytes <= LastOffset()) {
    // The test above adds in 64 bits, so a bottom offset near 2^31 - 1 plus a line does not
    // overflow.
    ScrollDown();
    cursor_column_ = kFirstCharColumn;
  } else {
    Beep();
  }
}

bool HexCursorView::Relayout(int left, int top, int right, int bottom) {
  if (!FileBrowser::Relayout(left, top, right, bottom)) return false;
  last_row_ = Rows();
  // A shorter window pulls the cursor up, from row 20 to 12 when 12 rows remain; a taller one
  // leaves it.
  cursor_row_ = std::min(cursor_row_, last_row_);
  return true;
}

ui::KeyResult HexCursorView::HandleKey(ui::Key key) {
  // A resize is not a typed command, so it goes to the base class before ReadCommand sees it.
  if (key == ui::Key::kResize) return FileBrowser::HandleKey(key);
  const ui::BrowserCommand command = ReadCommand(key);
  switch (command) {
    case ui::BrowserCommand::kEscape:
    case ui::BrowserCommand::kQuit:
      return ui::KeyResult::kDone;
    case ui::BrowserCommand::kUp:
      if (cursor_row_ > 1) {
        --cursor_row_;
      } else {
        ScrollUp();
      }
      break;
    case ui::BrowserCommand::kDown:
      if (cursor_row_ < last_row_) {
        ++cursor_row_;
      } else {
        ScrollDown();
      }
      break;
    case ui::BrowserCommand::kLeft: MoveLeft(); break;
    case ui::BrowserCommand::kRight: MoveRight(); break;
    case ui::BrowserCommand::kLineStart: cursor_column_ = kFirstCharColumn; break;
    case ui::BrowserCommand::kLineEnd: cursor_column_ = kLastCharColumn; break;
    case ui::BrowserCommand::kGoToSuggestion:
      if (suggested_start_) {
        GoToByte(*suggested_start_);
      } else {
        Warn();
      }
      break;
    default: Perform(command); break;
  }
  return AfterCommand(command);
}

// Expects the byte to be on display already, and the top offset to be a multiple of kLineBytes,
// since the row is counted from the top and the column from the file's start. The byte at
// TopOffset() + kLineBytes + 3 lands on row 2, three columns in.
void HexCursorView::ShowByte(int64_t offset) {
  // The cursor goes to the byte, so that Esc takes it.
  cursor_row_ = static_cast<int>((offset - TopOffset()) / kLineBytes) + 1;
  cursor_column_ = kFirstCharColumn + static_cast<int>(offset % kLineBytes);
}

int64_t HexCursorView::CurrentOffset() const {
  // The cursor can rest past the last byte; in a file of 100 bytes, offset 105 comes back as 100.
  // Without the unsigned cast, an offset from 2^31 up would be negative and clamp to 0.
  return std::clamp<int64_t>(static_cast<uint32_t>(CursorOffset()), 0, FileSize());
}

void HexCursorView::DrawOverlay(ui::Canvas& canvas) {
  const int k = cursor_column_ - kFirstCharColumn;
  const int64_t offset = int64_t{TopOffset()} + int64_t{cursor_row_ - 1} * kLineBytes + k;
  // The cursor's byte stands out in both columns, where a terminal's own
  // cursor is hard to see or not shown at all.
  const ui::ColourPair lit = Pair(ui::Role::kHighlight);
  // A byte takes three columns, two digits and a gap: k = 2 paints columns 16 and 17. Past the
  // file's end there are no digits to light, so only the character cell is.
  if (offset < FileSize()) canvas.Paint(10 + 3 * k, cursor_row_, 2, lit);
  canvas.Paint(cursor_column_, cursor_row_, 1, lit);
  canvas.PlaceCursor(cursor_column_, cursor_row_);
}

std::string HexCursorView::StatusText() const {
  return "Offset " + HexText(static_cast<uint32_t>(CursorOffset()));
}

std::vector<std::string> HexCursorView::HelpLines() const {
  std::vector<std::string> lines = {
      "Up, Ctrl-E, Ctrl-W        cursor up; scrolls at the top row",
      "Down, Ctrl-X, Ctrl-Z      cursor down; scrolls at the last row",
      "Left, Ctrl-S              a byte left",
      "Right, Ctrl-D             a byte right",
      "Home, Ctrl-Q S            first byte of the line",
      "End, Ctrl-Q D             last byte of the line",
      "s                         the likely start of the text",
  };
  const std::vector<std::string> commands =
      CommandHelp("take the byte under the cursor", "leave without choosing a start");
  lines.insert(lines.end(), commands.begin(), commands.end());
  return lines;
}

std::string HexCursorView::KeyHint() const {
  if (!suggested_start_) return "g: go to offset   F1: help   q, Ctrl-K Q or F10: leave without a start";
  return "s: likely start " + HexText(static_cast<uint32_t>(*suggested_start_)) +
         "   g: go to offset   F1: help   q: leave, no start";
}

std::optional<std::string> HexCursorView::Ask(const Question& question) {
  ui::MessageWindow window(session());
  ui::PromptEditor editor = window.Editor();
  editor.Set(ui::kTrimBlanks, question.trim);
  const ui::PromptAnswer<std::string> typed =
      editor.ReadText(question.prompt, 4, 3, question.max_length, 40, ui::Picture::kAnyCharacter, question.preset);
  // Keeps Esc apart from an empty answer, which is returned as an empty string.
  if (typed.escaped) return std::nullopt;
  return typed.value;
}

}  // namespace tova::surgery
