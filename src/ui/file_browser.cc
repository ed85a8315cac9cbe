/*
 * Keeps one offset into a file, always the start of a 16-byte line, and paints the rows of the
 * dump from there. A key becomes a command in ReadCommand, a move changes top_, and AfterCommand
 * then loads the bytes the new place needs. Drawing reads nothing from the file: it paints what
 * the buffer holds, so loading must come first. error_ is shared by all of this, and while it is
 * set no further bytes are loaded.
 */
#include "ui/file_browser.h"

#include <algorithm>
#include <span>

#include "util/text.h"

namespace tova::ui {

namespace {

// The mask lets a caller pass a whole byte for its low digit: 0xAB gives B, and 0xAB >> 4 gives A.
char32_t HexDigitCell(int value) { return static_cast<char32_t>(kHexDigits[static_cast<size_t>(value & 0xF)]); }

// The keys of the browser's own loop, for its help.
const std::vector<std::string>& BrowserHelp() {
  static const std::vector<std::string> lines = {
      "Up, Ctrl-E, Ctrl-W        scroll up a line",
      "Down, Ctrl-X, Ctrl-Z      scroll down a line",
  };
  return lines;
}

}  // namespace

// ---- making and opening ----

std::optional<Window> FileBrowser::MakeWindow(Session& session, int left, int top, int right, int bottom,
                                              const ColourSet& colours, bool framed) {
  if (session.LineMode()) return std::nullopt;
  std::optional<Window> w = Window::Make(session, {left, top, right, bottom}, colours, framed, true);
  if (!w) return std::nullopt;
  const Area visible = session.screen().Clip(w->Interior());
  // Byte 15's character stands in column 60 + 15 = 75, so a narrower visible part would cut every
  // full line.
  if (visible.Width() < kLineColumns || visible.Height() < 1) return std::nullopt;
  return w;
}

// bytes_ is sized with Rows(), which reads window_, so window_ must stay declared before bytes_.
FileBrowser::FileBrowser(Made, Window window, size_t buffer_size)
    : Widget(window.session()),
      window_(std::move(window)),
      bytes_(std::max(buffer_size, static_cast<size_t>(Rows()) * kLineBytes)) {}

FileBrowser::~FileBrowser() = default;

bool FileBrowser::Relayout(int left, int top, int right, int bottom) {
  // The new window is made while the old one still stands, so a refusal leaves the browser as it
  // was.
  std::optional<Window> w = MakeWindow(session(), left, top, right, bottom, window_.Colours(), window_.Framed());
  if (!w) return false;
  window_ = std::move(*w);
  // A screenful always fits the buffer.
  bytes_.Reserve(static_cast<size_t>(Rows()) * kLineBytes);
  // The saved edges belong to the old place. While they are empty DrawFrameLabels does nothing;
  // Show saves new ones.
  frame_top_.clear();
  frame_bottom_.clear();
  return true;
}

int FileBrowser::Open(const std::string& name) {
  Result<std::unique_ptr<ByteSource>> source = OpenFileSource(name);
  if (!source.ok()) {
    open_failure_ = source.failure().message;
    bytes_.Close();
    error_ = kBrowserCannotOpen;
    return error_;
  }
  return Open(source.TakeValue());
}

// Markers and the match are offsets into the previous file, so they go. error_ must be 0 before
// LoadVisible, which otherwise returns without reading. When that first read fails, the result is
// kBrowserReadFailed and the source stays open.
int FileBrowser::Open(std::unique_ptr<ByteSource> source) {
  bytes_.Open(std::move(source));
  top_ = 0;
  markers_ = {};
  search_.ForgetMatch();
  keys_.Clear();
  error_ = 0;
  open_failure_.clear();
  if (FileSize() <= 0) {
    bytes_.Close();
    error_ = kBrowserEmptyFile;
    open_failure_ = "the file is empty";
    return error_;
  }
  LoadVisible();
  if (error_ != 0) open_failure_ = "it cannot be read";
  return error_;
}

void FileBrowser::Show() {
  window_.Show();
  // The edges are saved after the window has drawn its frame and before Draw adds labels; saved
  // later, they would hold an old label and bring it back at each restore.
  if (window_.Framed()) {
    const Area& o = window_.Outer();
    frame_top_ = session().screen().Save({o.left, o.top, o.right, o.top});
    frame_bottom_ = session().screen().Save({o.left, o.bottom, o.right, o.bottom});
  }
  Draw();
}

void FileBrowser::Erase() { window_.Hide(); }

// ---- values ----

int FileBrowser::Rows() const { return std::max(1, session().screen().Clip(window_.Interior()).Height()); }

// With 25 rows and the top at 0 the last row is offset 24 * 16 = 384: a file of 1000 bytes gives
// 384, one of 100 bytes gives 100. The sum is made in 64 bits because it can pass the 32-bit range
// near the end of a large file.
int32_t FileBrowser::BottomOffset() const {
  const int64_t line = int64_t{top_} + int64_t{Rows() - 1} * kLineBytes;
  return line <= LastOffset() ? static_cast<int32_t>(line) : FileSize();
}

std::optional<int32_t> FileBrowser::Marker(int n) const {
  if (n < 0 || n >= kMarkers) return std::nullopt;
  return markers_[static_cast<size_t>(n)];
}

// ---- reading ----

void FileBrowser::LoadVisible() {
  // After a failure nothing is read again until Open or ClearError resets the error.
  if (!bytes_.IsOpen() || error_ != 0) return;
  if (!bytes_.Load(top_, int64_t{top_} + int64_t{Rows()} * kLineBytes)) error_ = kBrowserReadFailed;
}

// ---- moves ----

void FileBrowser::MoveTop(int64_t offset) {
  // The moves below all end here, which keeps top_ a multiple of 16 from 0 to LastLine(). In a
  // file of 100 bytes, offset 40 gives 32, and offset 293 gives 288, then 96, the last line.
  if (FileSize() <= 0) return;
  top_ = static_cast<int32_t>(std::clamp<int64_t>(offset / kLineBytes * kLineBytes, 0, LastLine()));
}

// 25 rows give 24 * 16 = 384 bytes; a single row still moves by one line instead of none.
int32_t FileBrowser::PageBytes() const { return std::max(Rows() - 1, 1) * kLineBytes; }

void FileBrowser::ScrollUp() {
  if (top_ > 0) MoveTop(int64_t{top_} - kLineBytes);
}

void FileBrowser::ScrollDown() {
  if (top_ < LastLine()) MoveTop(int64_t{top_} + kLineBytes);
}

void FileBrowser::PageUp() { MoveTop(std::max<int64_t>(0, int64_t{top_} - PageBytes())); }

void FileBrowser::PageDown() {
  // end_top is where EndOfFile would stop. With 25 rows and 1000 bytes the last line is 992 and
  // end_top 608: from 400 a page down goes to 608, not 784. From 800, reached by scrolling, it
  // stays at 800, as the inner max prevents a jump back.
  const int64_t end_top = std::max<int64_t>(0, int64_t{LastLine()} - int64_t{Rows() - 1} * kLineBytes);
  MoveTop(std::min<int64_t>(int64_t{top_} + PageBytes(), std::max<int64_t>(end_top, top_)));
}

void FileBrowser::TopOfFile() { MoveTop(0); }

void FileBrowser::EndOfFile() {
  MoveTop(std::max<int64_t>(0, int64_t{LastLine()} - int64_t{Rows() - 1} * kLineBytes));
}

void FileBrowser::ToggleMarker(int n) {
  if (n < 0 || n >= kMarkers) return;
  std::optional<int32_t>& marker = markers_[static_cast<size_t>(n)];
  // An unset marker equals no offset, so it is set here, and one standing at another line moves to
  // this one.
  if (marker == top_) {
    marker.reset();
  } else {
    marker = top_;
  }
}

void FileBrowser::GoToMarker(int n) {
  const std::optional<int32_t> marker = Marker(n);
  if (!marker) {
    Warn();
    return;
  }
  MoveTop(*marker);
}

void FileBrowser::GoToByte(int64_t offset) {
  if (offset < 0 || offset >= FileSize()) {
    Warn();
    return;
  }
  // MoveTop rounds down to the line, so ShowByte is given the exact offset: for 0x125 the top is
  // 0x120 and the byte is the sixth on row 1. The line is in place before ShowByte runs.
  MoveTop(offset);
  ShowByte(offset);
}

void FileBrowser::Warn() { session().Bell(); }

std::vector<std::string> FileBrowser::CommandHelp(std::string_view escape, std::string_view quit) {
  std::vector<std::string> lines = {
      "PgUp, Ctrl-R              page up",
      "PgDn, Ctrl-C              page down",
      "Ctrl-PgUp, Ctrl-Q R       top of the file",
      "Ctrl-PgDn, Ctrl-Q C       end of the file",
      "Ctrl-K 0 to 9             set marker 0 to 9 at the top line,",
      "                          or clear it there",
      "Ctrl-Q 0 to 9             go to marker 0 to 9",
      "Ctrl-Q F                  find",
      "Ctrl-L                    find again",
      "Ctrl-J L                  go to a line",
      "g, Ctrl-J O               go to an offset, in hex digits",
      "F1                        this help",
      "Esc                       " + std::string(escape),
      "q, Ctrl-K Q, F10          " + std::string(quit),
      "",
      "Options of find, in any order:",
      "  U   ignore case",
      "  B   backward",
      "  X   the text is hex bytes, such as FF 57 50 43",
      "  G   the whole file, from its start (end with B)",
  };
  return lines;
}

std::vector<std::string> FileBrowser::HelpLines() const {
  std::vector<std::string> lines = BrowserHelp();
  const std::vector<std::string> commands = CommandHelp("leave", "leave");
  lines.insert(lines.end(), commands.begin(), commands.end());
  return lines;
}

// ---- commands ----

void FileBrowser::Notice(std::string text) {
  // ReadCommand clears the notice at each key; this test keeps ShowNotice from being called when
  // nothing changes.
  if (text == notice_) return;
  notice_ = std::move(text);
  ShowNotice(notice_);
}

void FileBrowser::ShowNotice(std::string_view) {}

BrowserCommand FileBrowser::ReadCommand(Key key) {
  Notice("");
  // key_marker_ is handed to the key table here and read by Perform for the two marker commands,
  // so a command must be performed before the next key is taken. kNone leaves the last command as
  // it was.
  const BrowserCommand command = keys_.Take(key, key_marker_);
  if (command != BrowserCommand::kNone) last_command_ = command;
  return command;
}

bool FileBrowser::Perform(BrowserCommand command) {
  switch (command) {
    case BrowserCommand::kPageUp: PageUp(); return true;
    case BrowserCommand::kPageDown: PageDown(); return true;
    case BrowserCommand::kTop: TopOfFile(); return true;
    case BrowserCommand::kBottom: EndOfFile(); return true;
    case BrowserCommand::kSetMarker: ToggleMarker(key_marker_); return true;
    case BrowserCommand::kGoToMarker: GoToMarker(key_marker_); return true;
    case BrowserCommand::kFind: Find(); return true;
    case BrowserCommand::kFindNext: FindNext(); return true;
    case BrowserCommand::kGoToLine: GoToLine(); return true;
    case BrowserCommand::kGoToOffset: GoToOffset(); return true;
    case BrowserCommand::kHelp: Help(); return true;
    default: return false;
  }
}

KeyResult FileBrowser::AfterCommand(BrowserCommand command) {
  LoadVisible();
  // A failed read outranks a waiting question or the help: the last command becomes kError, which
  // makes Finished() true.
  if (error_ != 0) {
    last_command_ = BrowserCommand::kError;
    return KeyResult::kDone;
  }
  const bool leaves = command == BrowserCommand::kEscape || command == BrowserCommand::kQuit;
  if (leaves || question_ || help_wanted_) return KeyResult::kDone;
  return KeyResult::kGoOn;
}

KeyResult FileBrowser::HandleKey(Key key) {
  // A resize does not reach the key table, so a prefix typed before it still waits for its second
  // key in the next run.
  if (key == Key::kResize) {
    last_command_ = BrowserCommand::kResize;
    return KeyResult::kDone;
  }
  const BrowserCommand command = ReadCommand(key);
  if (command == BrowserCommand::kEscape || command == BrowserCommand::kQuit) return KeyResult::kDone;
  if (command == BrowserCommand::kUp) {
    ScrollUp();
  } else if (command == BrowserCommand::kDown) {
    ScrollDown();
  } else {
    // kNone falls to Perform's default and moves nothing, so the result needs no check.
    Perform(command);
  }
  return AfterCommand(command);
}

// ---- drawing ----

void FileBrowser::DrawLine(Canvas& canvas, int row, int64_t line) {
  // The row is made whole, then drawn in one go.
  const ColourPair text = Pair(Role::kWindowText);
  std::vector<Cell>& cells = row_cells_;
  // At least 75 cells, whatever the canvas's width, keep the writes up to column 75 inside the
  // vector; only the canvas's width is put on the screen.
  cells.resize(static_cast<size_t>(std::max(canvas.Width(), kLineColumns)));
  std::fill(cells.begin(), cells.end(), Cell{U' ', text});
  if (line < FileSize()) {
    for (int i = 0; i < 6; ++i) cells[static_cast<size_t>(i)].ch = HexDigitCell(static_cast<int>(line >> (4 * (5 - i))));
    // The marker's digit replaces the first offset digit. When several stand at one line the
    // lowest shows: 2 and 7 give 2.
    for (int n = 0; n < kMarkers; ++n) {
      if (markers_[static_cast<size_t>(n)] == line) {
        cells[0].ch = static_cast<char32_t>(U'0' + n);
        break;
      }
    }
    const int64_t end = std::min<int64_t>(line + kLineBytes, FileSize());
    // When the bytes are not in the buffer, as after a failed read, the row keeps its offset and
    // the rest stays blank.
    if (bytes_.Holds(line, end)) {
      const ColourPair match = Pair(Role::kMatch);
      const ColourPair high_bit = Pair(Role::kHighBitText);
      const uint8_t* bytes = bytes_.At(line);
      // Cells count from 0 and columns from 1, so cells[9] is column 10. Byte 2 lands in columns
      // 16 and 17, its character in column 62.
      Cell* hex = &cells[9];
      Cell* characters = &cells[kFirstCharColumn - 1];
      for (int64_t at = line; at < end; ++at, ++bytes, hex += 3, ++characters) {
        const uint8_t b = *bytes;
        // Only the character changes, never the hex: with the high bit cleared, 0xC1 shows as A
        // and 0x8A, which becomes 0x0A, as a dot. A match keeps its own colours over those for
        // high bytes.
        const uint8_t shown_bits = high_bit_cleared_ ? b & 0x7F : b;
        const ColourPair colours = search_.Lit(at) ? match : text;
        hex[0] = Cell{HexDigitCell(b >> 4), colours};
        hex[1] = Cell{HexDigitCell(b), colours};
        // A character shown from a byte's low seven bits is no text byte:
        // it stands out from those that are.
        const ColourPair character_colours = high_bit_cleared_ && b >= 0x80 && colours == text ? high_bit : colours;
        *characters = Cell{shown_bits >= 0x20 && shown_bits <= 0x7E ? char32_t{shown_bits} : U'.', character_colours};
      }
    }
  }
  canvas.Put(1, row, std::span<const Cell>(cells.data(), static_cast<size_t>(canvas.Width())));
}

void FileBrowser::DrawFrameLabels() {
  if (!window_.Framed() || frame_top_.empty()) return;
  const Area& o = window_.Outer();
  ScreenModel& screen = session().screen();
  // Putting the bare edges back first removes the last labels, so a shorter status or a finished
  // prefix leaves no trace.
  screen.Restore({o.left, o.top, o.right, o.top}, frame_top_);
  screen.Restore({o.left, o.bottom, o.right, o.bottom}, frame_bottom_);
  const ColourPair colours = Pair(Role::kFrame);
  Canvas edge = window_.Around();
  if (const char prefix = keys_.PendingPrefix()) edge.Text(3, 1, std::string(" ^") + prefix + " ", colours);
  const std::string status = StatusText();
  if (!status.empty()) {
    const std::string shown = " " + status + " ";
    edge.Text(o.Width() - static_cast<int>(shown.size()) - 1, o.Height(), shown, colours);
  }
}

void FileBrowser::Draw() {
  if (!window_.Shown()) return;
  Canvas canvas = window_.Inside();
  // Row offsets are 64-bit, as rows below the end of a file near 2 GiB would overflow 32 bits;
  // DrawLine leaves such rows blank.
  for (int row = 1; row <= Rows(); ++row) DrawLine(canvas, row, int64_t{top_} + int64_t{row - 1} * kLineBytes);
  DrawFrameLabels();
  DrawOverlay(canvas);
}

void FileBrowser::DrawOverlay(Canvas& canvas) { canvas.PlaceCursor(1, 1); }

std::string FileBrowser::StatusText() const {
  return FileSize() > 0 ? "Line " + std::to_string(top_ / kLineBytes + 1) : "";
}

}  // namespace tova::ui
