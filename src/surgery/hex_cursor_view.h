#pragma once

// The hex cursor view: the toolkit's file browser with a byte cursor on its
// character column, so that the user can point at the first byte of the
// document text. It replaces the browser's command loop: the cursor moves
// byte by byte in columns 60 to 75, wraps between the ends of rows, and
// scrolls the file when it leaves row 1 or the last row; the browser's
// paging, top and end, markers, line and help stay as they are and leave
// the cursor on its screen cell; a find, a go to an offset and the go to
// the suggested start put it on the byte they reach. Esc ends the loop
// with the cursor's row and column kept, from which CursorOffset gives the
// byte under it; q, Ctrl-K Q and F10 end it with nothing taken (kQuit).
// The byte under the cursor stands out in both columns, hex and character.
//
//   Up, Ctrl-E, Ctrl-W     up a row; at row 1 the file scrolls up a line
//   Down, Ctrl-X, Ctrl-Z   down a row; at the last row the file scrolls
//                          down a line, until row 1 shows the last line
//   Left, Ctrl-S           a byte left; from column 60 to column 75 of the
//                          row above, at row 1 scrolling; beeps at the
//                          file's first byte
//   Right, Ctrl-D          a byte right; from column 75 to column 60 of the
//                          next row, at the last row scrolling while the
//                          file holds a further line; else beeps
//   Home, Ctrl-Q S         column 60        End, Ctrl-Q D     column 75
//   s                      the suggested start (a bell without one)
// The cursor may stand on a blank place past the end of the file.
//
// Its questions (find, go to a line or an offset) are asked in the
// program's message window.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/file_browser.h"

namespace tova::surgery {

class HexCursorView : public ui::FileBrowser {
 public:
  static constexpr int kFirstCharColumn = 60;
  static constexpr int kLastCharColumn = 75;

  // As FileBrowser::Create.
  static std::unique_ptr<HexCursorView> Create(ui::Session& session, int left, int top, int right, int bottom,
                                               const ui::ColourSet& colours, bool framed,
                                               size_t buffer_size = kDefaultBufferSize) {
    return Make<HexCursorView>(session, left, top, right, bottom, colours, framed, buffer_size);
  }
  using FileBrowser::FileBrowser;

  // The command loop: clears a pending error and draws the view (returning
  // at once, with kError as the last command, if the view then holds an
  // error); puts the cursor on column 60 of row 1; then takes commands until
  // Esc, the way out or an error, the questions of find and go to line or
  // offset asked between (ui::RunBrowser). May run again on the same view:
  // the display keeps its place.
  void ProcessHexCommands();
  // The first two steps of ProcessHexCommands alone; false on an error.
  // Tests then run the view on keys of their own.
  bool StartCommands();

  int CursorColumn() const { return cursor_column_; }
  int CursorRow() const { return cursor_row_; }
  int LastRow() const { return last_row_; }
  // TopOffset + (CursorRow - 1) * 16 + (CursorColumn - 60), in 32 bits.
  int32_t CursorOffset() const;

  // Where the document text likely starts (the evidence's first start), to
  // which s takes the cursor; none, and s beeps.
  void SetSuggestedStart(std::optional<int32_t> offset) { suggested_start_ = offset; }
  // The line that names the view's keys for the row below it: the
  // suggested start and its key, go to an offset, the help and the way out.
  std::string KeyHint() const;

  // As the browser's; the cursor keeps its byte where the view's rows
  // still reach it, else it goes to the last row.
  bool Relayout(int left, int top, int right, int bottom) override;
  ui::KeyResult HandleKey(ui::Key key) override;
  std::vector<std::string> HelpLines() const override;
  // In the message window: the question at row 4, column 3, a field of 40
  // columns.
  std::optional<std::string> Ask(const Question& question) override;

 protected:
  // The byte under the cursor, kept to the file: a new search starts
  // there, and "Offset (hex): " offers it.
  int64_t CurrentOffset() const override;
  void DrawOverlay(ui::Canvas& canvas) override;
  void ShowByte(int64_t offset) override;
  std::string StatusText() const override;

 private:
  void MoveLeft();
  void MoveRight();
  // The beep at the file's first and last byte: 440 Hz for 200 ms.
  void Beep();

  int cursor_column_ = kFirstCharColumn;
  int cursor_row_ = 1;
  int last_row_ = 1;
  std::optional<int32_t> suggested_start_;
};

}  // namespace tova::surgery
