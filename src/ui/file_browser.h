#pragma once

// The toolkit's file browser: a framed window that shows a file as a hex
// dump, 16 bytes a line, and scrolls, pages, keeps ten markers, searches
// and goes to a line or an offset. It reads the file by positional reads
// into one bounded buffer, so memory stays the same whatever the file's
// size and any part of it shows at once.
//
// Each row shows one line of 16 bytes; the first row the line at
// TopOffset. In columns of the interior, for byte k (0 to 15) of a line:
//   1 to 6             the line's offset, six upper-case hex digits (its
//                      low 24 bits); a marker's digit in column 1 when a
//                      marker stands at the line
//   10+3k and 11+3k    byte k in upper-case hex
//   60+k               byte k as a character: 0x20 to 0x7E as it is,
//                      anything else "." (with SetHighBitCleared, the
//                      byte's low seven bits are shown that way, and the
//                      characters of bytes 0x80 and above in colours of
//                      their own, so that they do not pass for text)
// Everything else is blank, and so are the places of bytes beyond the end
// of the file. The last match of a search is highlighted.
//
// The browser is a widget: its own command loop (HandleKey) scrolls with
// Up and Down and takes every command of the key table (browser_keys.h);
// Esc ends it. A command that needs an answer (find, go to a line or an
// offset) or shows the help ends a run of the widget with the question
// pending; RunBrowser asks it and runs the browser again, so the run loop
// never nests.
//
// A kind of browser (the hex cursor view) derives from it and overrides
// its virtual functions, gathered below: that is the one way to change
// what it does.
//
// Warnings (a search text not found, a bad line number or offset, an unset
// marker, an option that is no option) ring the error bell and the browser
// goes on. A read that fails leaves an error code in Error(); the loop then
// ends with kError as its last command.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/browser_keys.h"
#include "ui/browser_search.h"
#include "ui/buffered_source.h"
#include "ui/byte_source.h"
#include "ui/colours.h"
#include "ui/screen_model.h"
#include "ui/session.h"
#include "ui/widget.h"
#include "ui/window.h"

namespace tova::ui {

// Error codes of a browser (Open's result and Error()); 0 is none.
inline constexpr int kBrowserCannotOpen = 2;
inline constexpr int kBrowserEmptyFile = 3;
inline constexpr int kBrowserReadFailed = 5;

class FileBrowser : public Widget {
 protected:
  // Proof that a browser is made through Make, which checks that its
  // window fits: a kind of browser takes it first in its constructor.
  class Made {
    friend class FileBrowser;
    Made() = default;
  };

 public:
  static constexpr int kLineBytes = 16;
  static constexpr int kLineColumns = 75;  // the width a line needs
  static constexpr int kFirstCharColumn = 60;
  static constexpr int kMarkers = 10;
  static constexpr size_t kDefaultBufferSize = size_t{1} << 20;

  // A browser of kind Kind (FileBrowser, or a kind derived from it, made as
  // Kind(Made, Window, buffer_size, extra...)) on session, its interior
  // spanning the given absolute cells. buffer_size is the bounded buffer's
  // size (raised to one screenful when smaller). nullptr when it cannot be
  // made: in line mode, when the window misses the screen or its visible
  // interior is narrower than a line, or when memory is short.
  template <class Kind = FileBrowser, class... Extra>
  static std::unique_ptr<Kind> Make(Session& session, int left, int top, int right, int bottom,
                                    const ColourSet& colours, bool framed, size_t buffer_size, Extra&&... extra) {
    std::optional<Window> w = MakeWindow(session, left, top, right, bottom, colours, framed);
    if (!w) return nullptr;
    try {
      return std::make_unique<Kind>(Made{}, std::move(*w), buffer_size, std::forward<Extra>(extra)...);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  static std::unique_ptr<FileBrowser> Create(Session& session, int left, int top, int right, int bottom,
                                             const ColourSet& colours, bool framed,
                                             size_t buffer_size = kDefaultBufferSize) {
    return Make(session, left, top, right, bottom, colours, framed, buffer_size);
  }
  FileBrowser(Made, Window window, size_t buffer_size);
  ~FileBrowser() override;  // erases the browser, closes its file
  FileBrowser(const FileBrowser&) = delete;
  FileBrowser& operator=(const FileBrowser&) = delete;

  void SetHighBitCleared(bool on) { high_bit_cleared_ = on; }

  // Opens a file (or, for tests, any source) at its first line; 0 when it
  // is open, else kBrowserCannotOpen or kBrowserEmptyFile, also kept in
  // Error(). Of a file of 2 GiB or more, the first 2 GiB - 1 bytes are
  // shown: offsets count in 32 bits.
  int Open(const std::string& name);
  int Open(std::unique_ptr<ByteSource> source);
  // Why the last Open failed, for a message: the system's reason, or "the
  // file is empty".
  const std::string& OpenFailureReason() const { return open_failure_; }

  // Shows the window (the cells beneath are kept) and draws it; Erase gives
  // the cells back.
  void Show();
  void Erase();

  // ---- values ----
  int32_t TopOffset() const { return top_; }
  // The line on the last row; the file's size when the file ends above it.
  int32_t BottomOffset() const;
  int32_t LastOffset() const { return FileSize() - 1; }
  int32_t FileSize() const { return bytes_.Size(); }
  int Rows() const;
  int Error() const { return error_; }
  void ClearError() { error_ = 0; }
  BrowserCommand LastCommand() const { return last_command_; }
  // Esc, the way out (kQuit) or an error ended the run.
  bool Finished() const {
    return last_command_ == BrowserCommand::kEscape || last_command_ == BrowserCommand::kQuit ||
           last_command_ == BrowserCommand::kError;
  }
  // The line offset of marker n (0 to 9), if it is set.
  std::optional<int32_t> Marker(int n) const;
  // The offset of the last match, if the last search found one.
  std::optional<int32_t> Match() const { return search_.match(); }

  // ---- moves ----
  // Scrolling stops with the first line on row 1 (up) or the last line on
  // row 1 (down). A page is a screenful less one line; page down stops
  // where the end of file puts the file, unless the file already lies
  // further up. End of file brings the last line to the last row (or the
  // first line to row 1, for a short file).
  void ScrollUp();
  void ScrollDown();
  void PageUp();
  void PageDown();
  void TopOfFile();
  void EndOfFile();
  // Sets marker n at the top line, or clears it when it already stands
  // there.
  void ToggleMarker(int n);
  void GoToMarker(int n);
  // Brings the line of the byte at offset to row 1 and shows the byte
  // (ShowByte); a warning for an offset outside the file.
  void GoToByte(int64_t offset);

  // ---- commands that ask ----
  // Asks "Search for: " (30 characters, blanks kept) and "Options: " (5;
  // see byte_search.h), each preset with its last answer; once answered,
  // the line of the first match comes to row 1 and the match is shown.
  void Find();
  // The same search again, on from the last match.
  void FindNext();
  // Asks "Line number: " (6 digits): once answered, the line holding offset
  // (n - 1) * 16, or the file's last line, comes to row 1.
  void GoToLine();
  // Asks "Offset (hex): " (the digits -d takes, preset with the current
  // offset): once answered, GoToByte.
  void GoToOffset();
  void Help() { help_wanted_ = true; }

  // A question a command waits for, the browser's run ended meanwhile.
  struct Question {
    std::string prompt;
    bool trim;  // the answer loses its leading and trailing blanks
    int max_length;
    std::string preset;
  };
  const std::optional<Question>& PendingQuestion() const { return question_; }
  // The answer to the pending question; nothing when Esc ended it. The
  // command goes on (the next question, or the move).
  void Answer(std::optional<std::string> answer);
  // F1 ended the run: the help is to be shown. Taken once.
  bool TakeHelpRequest() { return std::exchange(help_wanted_, false); }

  void Draw() override;
  KeyResult HandleKey(Key key) override;
  KeyMode Keys() const override { return KeyMode::kControlKeys; }

  // ---- what a kind of browser may change ----
  // Asks one question; nothing when Esc ended it. Here in a small window of
  // the browser's own.
  virtual std::optional<std::string> Ask(const Question& question);
  // What the browser has to say beside its bell ("Not found" after a
  // search that found nothing), and "" when the next key comes. Here it is
  // not shown.
  virtual void ShowNotice(std::string_view notice);
  // A kind that follows the terminal's size (FollowsResizes, of the widget)
  // lays itself out anew here, between two runs, with whatever stands
  // around it (Relayout).
  virtual void FollowResize() {}
  // The browser's window moved to other cells (hidden; Show draws it): its
  // file, place, markers and search stay. False, and nothing changed, when
  // no window fits there.
  virtual bool Relayout(int left, int top, int right, int bottom);
  // What the help window lists.
  virtual std::vector<std::string> HelpLines() const;

 protected:
  // The byte the browser stands at: where a new forward search starts (a
  // backward one ends just before) and what "Offset (hex): " offers. Here
  // the top line's first byte.
  virtual int64_t CurrentOffset() const { return top_; }
  // Drawn over the lines: the terminal's cursor and any highlight.
  virtual void DrawOverlay(Canvas& canvas);
  // A search, or a go to a byte, brought the line of the byte at offset to
  // the top: a kind with a cursor puts it there.
  virtual void ShowByte(int64_t /*offset*/) {}
  // Shown on the frame's lower edge.
  virtual std::string StatusText() const;

  // The command that key completes through the key table; a complete one
  // becomes the last command.
  BrowserCommand ReadCommand(Key key);
  void SetLastCommand(BrowserCommand command) { last_command_ = command; }
  // Carries out the browser's own part of a command: paging, top and end,
  // markers, find, line, offset, help. False for any other command.
  bool Perform(BrowserCommand command);
  // After a command: reads what the screen shows; a failed read makes the
  // error command the last one. kDone when the run ends (Esc, the way out,
  // an error, a question or the help waits).
  KeyResult AfterCommand(BrowserCommand command);
  // Reads the lines on the screen into the buffer unless they are there; a
  // failure leaves kBrowserReadFailed in Error().
  void LoadVisible();
  // The error bell of a warning.
  void Warn();

  const Window& window() const { return window_; }
  ColourPair Pair(Role role) const { return window_.Pair(role); }

  // The help on every command but the moves by a line or a byte, with what
  // Esc and the way out (q, Ctrl-K Q, F10) do.
  static std::vector<std::string> CommandHelp(std::string_view escape, std::string_view quit);

 private:
  // The window of a browser, made but not shown; nothing as for Make.
  static std::optional<Window> MakeWindow(Session& session, int left, int top, int right, int bottom,
                                          const ColourSet& colours, bool framed);
  void MoveTop(int64_t offset);
  int32_t LastLine() const { return (FileSize() - 1) / kLineBytes * kLineBytes; }
  int32_t PageBytes() const;
  std::optional<std::string> AskInOwnWindow(const Question& question);
  void Notice(std::string text);
  void RunSearch(int64_t from);
  void DrawLine(Canvas& canvas, int row, int64_t line);
  void DrawFrameLabels();

  Window window_;
  BufferedSource bytes_;
  std::string open_failure_;
  int32_t top_ = 0;
  int error_ = 0;
  bool high_bit_cleared_ = false;
  BrowserKeyTable keys_;
  int key_marker_ = 0;
  BrowserCommand last_command_ = BrowserCommand::kNone;
  std::array<std::optional<int32_t>, kMarkers> markers_{};
  // What waits for an answer, or for the help.
  enum class Asking { kNothing, kSearchText, kSearchOptions, kLineNumber, kOffset };
  Asking asking_ = Asking::kNothing;
  std::optional<Question> question_;
  std::string typed_search_text_;  // the first answer of a find
  bool help_wanted_ = false;
  std::string notice_;
  BrowserSearch search_;
  std::vector<Cell> row_cells_;  // DrawLine's row, kept for the next
  // The frame's edges as ShowWindow drew them, under the labels.
  std::vector<Cell> frame_top_;
  std::vector<Cell> frame_bottom_;
};

// Runs browser until Esc, the way out or an error ends it: each question a
// command asks is asked (Ask) and answered, the help shown, a new terminal
// size followed (FollowResize), and the browser run again, its keys as
// they were. Throws InputEnded as RunWidget does; a question still waits
// then.
void RunBrowser(FileBrowser& browser);

}  // namespace tova::ui
