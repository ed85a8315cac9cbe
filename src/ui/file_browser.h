#pragma once

// The toolkit's file browser: a framed window that shows a file as a hex
// dump, 16 bytes a line, and scrolls, pages, keeps ten markers, searches
// and goes to a line. It reads the file by positional reads into one
// bounded buffer, so memory stays the same whatever the file's size and
// any part of it shows at once.
//
// Each row shows one line of 16 bytes; the first row the line at
// TopOffset. In columns of the interior, for byte k (0 to 15) of a line:
//   1 to 6             the line's offset, six upper-case hex digits (its
//                      low 24 bits); a marker's digit in column 1 when a
//                      marker stands at the line
//   10+3k and 11+3k    byte k in upper-case hex
//   60+k               byte k as a character: 0x20 to 0x7E as it is,
//                      anything else "." (with SetHighBitCleared, the
//                      byte's low seven bits are shown that way)
// Everything else is blank, and so are the places of bytes beyond the end
// of the file. The last match of a search is highlighted.
//
// The browser is a widget: its own command loop (HandleKey) scrolls with
// Up and Down and takes every command of the key table (browser_keys.h);
// Esc ends it. A view with a cursor derives from it and replaces the loop.
// A command that needs an answer (find, go to a line) or shows the help
// ends a run of the widget with the question pending; RunBrowser asks it
// and runs the browser again, so the run loop never nests.
//
// Warnings (a search text not found, a bad line number, an unset marker,
// an option that is no option) ring the error bell and the browser goes
// on. A read that fails leaves an error code in Error(); the loop then
// ends with kError as its last command.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/browser_keys.h"
#include "ui/byte_search.h"
#include "ui/byte_source.h"
#include "ui/colours.h"
#include "ui/screen_model.h"
#include "ui/session.h"
#include "ui/widget.h"
#include "ui/window.h"

namespace tova::ui {

// Asks one question for the browser (the search text and options, a line
// number) with answer as the preset; trim: the answer loses its leading and
// trailing blanks. True unless Esc ended the prompt.
using BrowserPromptHook =
    std::function<bool(std::string_view prompt, bool trim, int max_length, std::string& answer)>;

// Error codes of a browser; 0 is none.
inline constexpr int kBrowserCannotOpen = 2;
inline constexpr int kBrowserEmptyFile = 3;
inline constexpr int kBrowserReadFailed = 5;

class FileBrowser : public Widget {
 public:
  static constexpr int kLineBytes = 16;
  static constexpr int kLineColumns = 75;  // the width a line needs
  static constexpr int kFirstCharColumn = 60;
  static constexpr int kMarkers = 10;
  static constexpr size_t kDefaultBufferSize = size_t{1} << 20;

  // A browser on session whose interior spans the given absolute cells.
  // buffer_size is the bounded buffer's size (raised to one screenful when
  // smaller). nullptr when it cannot be made: in line mode, when the window
  // misses the screen or its visible interior is narrower than a line, or
  // when memory is short.
  static std::unique_ptr<FileBrowser> Create(Session& session, int left, int top, int right, int bottom,
                                             const ColourSet& colours, bool framed,
                                             size_t buffer_size = kDefaultBufferSize);
  ~FileBrowser() override;  // erases the browser, closes its file
  FileBrowser(const FileBrowser&) = delete;
  FileBrowser& operator=(const FileBrowser&) = delete;

  void SetHighBitCleared(bool on) { high_bit_cleared_ = on; }
  // Questions go through hook; without one the browser asks in a window
  // of its own.
  void SetPromptHook(BrowserPromptHook hook) { prompt_hook_ = std::move(hook); }

  // A question a command waits for, the browser's run ended meanwhile.
  struct Question {
    std::string prompt;
    bool trim;       // the answer loses its leading and trailing blanks
    int max_length;
    std::string preset;
  };
  const std::optional<Question>& PendingQuestion() const { return question_; }
  // The answer to the pending question; nothing when Esc ended it. The
  // command goes on (the next question, or the move).
  void Answer(std::optional<std::string> answer);
  // The question asked through the hook, or in the browser's own window.
  std::optional<std::string> Ask(const Question& question);
  // F1 ended the run: the help is to be shown. Taken once.
  bool TakeHelpRequest() { return std::exchange(help_wanted_, false); }
  // Esc or an error ended the run.
  // Esc, the way out (kQuit) or an error ended the run.
  bool Finished() const {
    return last_command_ == BrowserCommand::kEscape || last_command_ == BrowserCommand::kQuit ||
           last_command_ == BrowserCommand::kError;
  }
  // Called between two runs when the terminal has changed its size: the
  // owner lays the browser out anew (Relayout) with whatever stands around
  // it. Without one, the browser keeps its place.
  void SetResizeHook(std::function<void()> hook) { resize_hook_ = std::move(hook); }
  bool FollowsResizes() const override { return static_cast<bool>(resize_hook_); }
  // The browser's window moved to other cells (hidden; Show draws it): its
  // file, place, markers and search stay. False, and nothing changed, when
  // no window fits there.
  virtual bool Relayout(int left, int top, int right, int bottom);
  void RunResizeHook() {
    if (resize_hook_) resize_hook_();
  }

  // Told what the browser has to say beside its bell ("Not found" after a
  // search that found nothing), and "" when the next key comes.
  using NoticeHook = std::function<void(std::string_view notice)>;
  void SetNoticeHook(NoticeHook hook) { notice_hook_ = std::move(hook); }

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

  int32_t TopOffset() const { return top_; }
  // The line on the last row; the file's size when the file ends above it.
  int32_t BottomOffset() const;
  int32_t LastOffset() const { return size_ - 1; }
  int32_t FileSize() const { return size_; }
  int Rows() const;
  int Error() const { return error_; }
  void ClearError() { error_ = 0; }
  BrowserCommand LastCommand() const { return last_command_; }
  // The line offset of marker n (0 to 9), if it is set.
  std::optional<int32_t> Marker(int n) const;
  // The offset of the last match, if the last search found one.
  std::optional<int32_t> Match() const { return match_; }

  // The browser's moves. Scrolling stops with the first line on row 1
  // (up) or the last line on row 1 (down). A page is a screenful less one
  // line; page down stops where the end of file puts the file, unless the
  // file already lies further up. End of file brings the last line to the
  // last row (or the first line to row 1, for a short file).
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
  // Asks "Search for: " (30 characters, blanks kept) and "Options: " (5;
  // see byte_search.h), each preset with its last answer; once answered,
  // the line of the first match comes to row 1.
  void Find();
  // The same search again, on from the last match.
  void FindNext();
  // Asks "Line number: " (6 digits): once answered, the line holding offset
  // (n - 1) * 16, or the file's last line, comes to row 1.
  void GoToLine();
  void Help() { help_wanted_ = true; }
  // What the help window lists.
  virtual std::vector<std::string> HelpLines() const;

  void Draw() override;
  KeyResult HandleKey(Key key) override;
  KeyMode Keys() const override { return KeyMode::kControlKeys; }

 protected:
  FileBrowser(Window window, size_t buffer_size);
  // The window of a browser, made but not shown; nothing as for Create.
  static std::optional<Window> MakeBrowserWindow(Session& session, int left, int top, int right, int bottom,
                                                 const ColourSet& colours, bool framed);

  // The command that key completes through the key table; a complete one
  // becomes the last command.
  BrowserCommand ReadCommand(Key key);
  void SetLastCommand(BrowserCommand command) { last_command_ = command; }
  // Carries out the browser's own part of a command: paging, top and end,
  // markers, find, line, help. False for any other command.
  bool Perform(BrowserCommand command);
  // After a command: reads what the screen shows; a failed read makes the
  // error command the last one. kDone when the run ends (Esc, an error, a
  // question or the help waits).
  KeyResult AfterCommand(BrowserCommand command);
  // Reads the lines on the screen into the buffer unless they are there; a
  // failure leaves kBrowserReadFailed in Error().
  void LoadVisible();
  // The error bell of a warning.
  void Warn();

  const Window& window() const { return window_; }
  ColourPair Pair(Role role) const { return window_.Pair(role); }

  // The help on every command but the moves by a line or a byte, with what
  // Esc and the way out (Ctrl-K Q, F10) do.
  static std::vector<std::string> CommandHelp(std::string_view escape, std::string_view quit);
  // Where a new forward search starts (a backward one ends just before):
  // the top line's first byte.
  virtual int64_t SearchOrigin() const { return top_; }
  // Drawn over the lines: the terminal's cursor and any highlight.
  virtual void DrawOverlay(Canvas& canvas);
  // A search found found and brought its line to the top.
  virtual void ShowMatch(int64_t /*found*/) {}
  // Shown on the frame's lower edge.
  virtual std::string StatusText() const;

 private:
  void MoveTop(int64_t offset);
  int32_t LastLine() const { return (size_ - 1) / kLineBytes * kLineBytes; }
  int32_t PageBytes() const;
  std::optional<std::string> AskInOwnWindow(const Question& question);
  void Notice(std::string text);
  void Search();
  void RunSearch(int64_t from);
  void DrawLine(Canvas& canvas, int row, int64_t line);
  void DrawFrameLabels();
  bool Buffered(int64_t from, int64_t to) const {
    return from >= buffer_start_ && to <= buffer_start_ + buffer_length_;
  }

  Window window_;
  std::unique_ptr<ByteSource> source_;
  std::string open_failure_;
  std::vector<uint8_t> buffer_;
  int64_t buffer_start_ = 0;
  int64_t buffer_length_ = 0;
  int32_t size_ = 0;
  int32_t top_ = 0;
  int error_ = 0;
  bool high_bit_cleared_ = false;
  BrowserPromptHook prompt_hook_;
  BrowserKeyTable keys_;
  int key_marker_ = 0;
  BrowserCommand last_command_ = BrowserCommand::kNone;
  std::array<std::optional<int32_t>, kMarkers> markers_{};
  // What waits for an answer, or for the help.
  enum class Asking { kNothing, kSearchText, kSearchOptions, kLineNumber };
  Asking asking_ = Asking::kNothing;
  std::optional<Question> question_;
  std::string typed_search_text_;  // the first answer of a find
  bool help_wanted_ = false;
  NoticeHook notice_hook_;
  std::function<void()> resize_hook_;
  std::string notice_;
  // The last search and what it found.
  std::string search_text_;
  std::string search_options_;
  std::optional<ByteMatcher> matcher_;
  bool search_backward_ = false;
  std::optional<int32_t> match_;
  int32_t match_length_ = 0;
  std::vector<Cell> row_cells_;  // DrawLine's row, kept for the next
  // The frame's edges as ShowWindow drew them, under the labels.
  std::vector<Cell> frame_top_;
  std::vector<Cell> frame_bottom_;
};

// Runs browser until Esc or an error ends it: each question a command asks
// is asked (through the hook) and answered, the help shown, and the
// browser run again, its keys as they were. Throws InputEnded as
// RunWidget does; a question still waits then.
void RunBrowser(FileBrowser& browser);

}  // namespace tova::ui
