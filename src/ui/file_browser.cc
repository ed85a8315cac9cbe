#include "ui/file_browser.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <new>

#include "ui/help_window.h"
#include "ui/prompt.h"
#include "ui/toolkit_state.h"
#include "util/text.h"

namespace tova::ui {

namespace {

constexpr int kTextPair = 1;
constexpr int kFramePair = 3;
constexpr int kMatchPair = 17;
constexpr int64_t kAlignment = 4096;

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

Window* FileBrowser::MakeBrowserWindow(int left, int top, int right, int bottom, const ColourSet& colours,
                                       bool framed) {
  if (LineMode()) return nullptr;
  Window* w = MakeWindow(left, top, right, bottom, colours, framed, true);
  if (w == nullptr) return nullptr;
  const Area visible = Toolkit().screen.Clip(w->interior);
  if (visible.Width() < kLineColumns || visible.Height() < 1) {
    DisposeWindow(w);
    return nullptr;
  }
  return w;
}

std::unique_ptr<FileBrowser> FileBrowser::Create(int left, int top, int right, int bottom,
                                                 const ColourSet& colours, bool framed, size_t buffer_size) {
  Window* w = MakeBrowserWindow(left, top, right, bottom, colours, framed);
  if (w == nullptr) return nullptr;
  try {
    return std::unique_ptr<FileBrowser>(new FileBrowser(w, buffer_size));
  } catch (const std::bad_alloc&) {
    DisposeWindow(w);
    return nullptr;
  }
}

FileBrowser::FileBrowser(Window* window, size_t buffer_size) : window_(window) {
  const auto screenful = static_cast<size_t>(Rows()) * kLineBytes;
  buffer_.resize(std::max({buffer_size, screenful, size_t{kAlignment}}));
}

FileBrowser::~FileBrowser() { DisposeWindow(window_); }

int FileBrowser::Open(const std::string& name) {
  std::string reason;
  std::unique_ptr<ByteSource> source = OpenFileSource(name, reason);
  if (source == nullptr) {
    open_failure_ = reason;
    source_.reset();
    size_ = 0;
    error_ = kBrowserCannotOpen;
    return error_;
  }
  return Open(std::move(source));
}

int FileBrowser::Open(std::unique_ptr<ByteSource> source) {
  source_ = std::move(source);
  size_ = static_cast<int32_t>(std::min<int64_t>(source_->Size(), std::numeric_limits<int32_t>::max()));
  top_ = 0;
  buffer_length_ = 0;
  markers_ = {};
  match_.reset();
  keys_.Clear();
  error_ = 0;
  open_failure_.clear();
  if (size_ <= 0) {
    source_.reset();
    size_ = 0;
    error_ = kBrowserEmptyFile;
    open_failure_ = "the file is empty";
    return error_;
  }
  LoadVisible();
  if (error_ != 0) open_failure_ = "it cannot be read";
  return error_;
}

void FileBrowser::Show() {
  ShowWindow(window_);
  if (window_->framed) {
    const Area& o = window_->outer;
    frame_top_ = Toolkit().screen.Save({o.left, o.top, o.right, o.top});
    frame_bottom_ = Toolkit().screen.Save({o.left, o.bottom, o.right, o.bottom});
  }
  Draw();
}

void FileBrowser::Erase() { HideWindow(window_); }

// ---- values ----

int FileBrowser::Rows() const { return std::max(1, Toolkit().screen.Clip(window_->interior).Height()); }

int32_t FileBrowser::BottomOffset() const {
  const int64_t line = int64_t{top_} + int64_t{Rows() - 1} * kLineBytes;
  return line <= LastOffset() ? static_cast<int32_t>(line) : size_;
}

std::optional<int32_t> FileBrowser::Marker(int n) const {
  if (n < 0 || n >= kMarkers) return std::nullopt;
  return markers_[static_cast<size_t>(n)];
}

const ColourSet& FileBrowser::colours() const { return window_->colours; }

uint8_t FileBrowser::Pair(int pair) const { return PairAttribute(colours(), pair); }

// ---- reading ----

void FileBrowser::LoadVisible() {
  if (source_ == nullptr || error_ != 0) return;
  const int64_t from = top_;
  const int64_t to = std::min<int64_t>(size_, from + int64_t{Rows()} * kLineBytes);
  if (from >= to || Buffered(from, to)) return;
  // A buffer's worth around the screen, so that the next pages need no read.
  const auto capacity = static_cast<int64_t>(buffer_.size());
  int64_t start = std::max<int64_t>(0, from - (capacity - (to - from)) / 2) / kAlignment * kAlignment;
  if (start + capacity < to) start = from;
  const int64_t count = std::min<int64_t>(capacity, size_ - start);
  buffer_length_ = 0;
  const ssize_t got = source_->ReadAt(start, buffer_.data(), static_cast<size_t>(count));
  if (got != count) {
    error_ = kBrowserReadFailed;
    return;
  }
  buffer_start_ = start;
  buffer_length_ = count;
}

// ---- moves ----

void FileBrowser::MoveTop(int64_t offset) {
  if (size_ <= 0) return;
  top_ = static_cast<int32_t>(std::clamp<int64_t>(offset / kLineBytes * kLineBytes, 0, LastLine()));
}

int32_t FileBrowser::PageBytes() const { return std::max(Rows() - 1, 1) * kLineBytes; }

void FileBrowser::ScrollUp() {
  if (top_ > 0) MoveTop(int64_t{top_} - kLineBytes);
}

void FileBrowser::ScrollDown() {
  if (top_ < LastLine()) MoveTop(int64_t{top_} + kLineBytes);
}

void FileBrowser::PageUp() { MoveTop(std::max<int64_t>(0, int64_t{top_} - PageBytes())); }

void FileBrowser::PageDown() {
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

void FileBrowser::Warn() { Beep(); }

// ---- questions ----

bool FileBrowser::Ask(std::string_view prompt, bool trim, int max_length, std::string& answer) {
  if (prompt_hook_) return prompt_hook_(prompt, trim, max_length, answer);
  return AskInOwnWindow(prompt, trim, max_length, answer);
}

bool FileBrowser::AskInOwnWindow(std::string_view prompt, bool trim, int max_length, std::string& answer) {
  const Area& inside = window_->interior;
  const int left = inside.left + 4;
  const int top = inside.top + std::max(0, inside.Height() / 2 - 1);
  Window* w = MakeWindow(left, top, left + 59, top, colours(), true, true);
  ShowWindow(w);
  PromptEditor* e = MakePromptEditor(colours());
  SetPromptOption(e, kRelativePlacement, true);
  SetPromptOption(e, kTrimBlanks, trim);
  try {
    ReadText(e, prompt, 1, 2, max_length, 40, Picture::kAnyCharacter, answer);
  } catch (...) {
    DisposePromptEditor(e);
    DisposeWindow(w);
    throw;
  }
  const bool answered = !LastPromptCommand();
  DisposePromptEditor(e);
  DisposeWindow(w);
  return answered;
}

void FileBrowser::Find() {
  std::string text = search_text_;
  if (!Ask("Search for: ", false, 30, text)) return;
  std::string options = search_options_;
  if (!Ask("Options: ", false, 5, options)) return;
  search_text_ = text;
  search_options_ = options;
  matcher_.reset();
  match_.reset();
  SearchOptions parsed;
  std::vector<uint8_t> bytes(text.begin(), text.end());
  if (!ParseSearchOptions(options, parsed) || (parsed.hex && !ParseHexBytes(text, bytes)) || bytes.empty()) {
    Warn();
    return;
  }
  matcher_.emplace(std::move(bytes), parsed.ignore_case);
  search_backward_ = parsed.backward;
  int64_t from = SearchOrigin();
  if (parsed.whole_file) from = parsed.backward ? int64_t{size_} : 0;
  RunSearch(parsed.backward ? from - 1 : from);
}

void FileBrowser::FindNext() {
  if (!matcher_) {
    Find();
    return;
  }
  if (!match_) {
    RunSearch(search_backward_ ? SearchOrigin() - 1 : SearchOrigin());
    return;
  }
  RunSearch(search_backward_ ? int64_t{*match_} - 1 : int64_t{*match_} + 1);
}

void FileBrowser::RunSearch(int64_t from) {
  if (source_ == nullptr || !matcher_) return;
  int64_t found = 0;
  // The search reads through the same buffer; the screen reads again after.
  buffer_length_ = 0;
  const SearchOutcome outcome =
      SearchSource(*source_, size_, buffer_, *matcher_, search_backward_, from, found);
  if (outcome == SearchOutcome::kReadFailed) {
    error_ = kBrowserReadFailed;
    return;
  }
  if (outcome == SearchOutcome::kNotFound) {
    match_.reset();
    Warn();
    return;
  }
  match_ = static_cast<int32_t>(found);
  match_length_ = static_cast<int32_t>(matcher_->size());
  MoveTop(found);
}

void FileBrowser::GoToLine() {
  std::string text = std::to_string(top_ / kLineBytes + 1);
  if (!Ask("Line number: ", true, 6, text)) return;
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
  const long line = digits ? std::stol(text) : 0;  // six digits at most
  if (line < 1) {
    Warn();
    return;
  }
  MoveTop(std::min<int64_t>((int64_t{line} - 1) * kLineBytes, LastLine()));
}

std::vector<std::string> FileBrowser::CommandHelp(std::string_view escape) {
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
      "F1                        this help",
      "Esc                       " + std::string(escape),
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
  const std::vector<std::string> commands = CommandHelp("leave");
  lines.insert(lines.end(), commands.begin(), commands.end());
  return lines;
}

void FileBrowser::Help() { ShowHelp("Help", HelpLines()); }

// ---- commands ----

BrowserCommand FileBrowser::ReadCommand(Key key) {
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
    case BrowserCommand::kHelp: Help(); return true;
    default: return false;
  }
}

KeyResult FileBrowser::HandleKey(Key key) {
  const BrowserCommand command = ReadCommand(key);
  if (command == BrowserCommand::kEscape) return KeyResult::kDone;
  if (command == BrowserCommand::kUp) {
    ScrollUp();
  } else if (command == BrowserCommand::kDown) {
    ScrollDown();
  } else {
    Perform(command);
  }
  LoadVisible();
  if (error_ != 0) {
    last_command_ = BrowserCommand::kError;
    return KeyResult::kDone;
  }
  return KeyResult::kGoOn;
}

// ---- drawing ----

void FileBrowser::DrawLine(Canvas& canvas, int row, int64_t line) {
  const uint8_t text = Pair(kTextPair);
  canvas.Repeat(1, row, canvas.Width(), U' ', text);
  if (line >= size_) return;
  char32_t offset[6];
  for (int i = 0; i < 6; ++i) offset[i] = HexDigitCell(static_cast<int>(line >> (4 * (5 - i))));
  for (int n = 0; n < kMarkers; ++n) {
    if (markers_[static_cast<size_t>(n)] == line) {
      offset[0] = static_cast<char32_t>(U'0' + n);
      break;
    }
  }
  canvas.Cells(1, row, std::u32string_view(offset, 6), text);
  const int64_t end = std::min<int64_t>(line + kLineBytes, size_);
  if (!Buffered(line, end)) return;
  for (int64_t at = line; at < end; ++at) {
    const int k = static_cast<int>(at - line);
    const uint8_t b = Byte(at);
    const char32_t pair[2] = {HexDigitCell(b >> 4), HexDigitCell(b)};
    const uint8_t shown_bits = high_bit_cleared_ ? b & 0x7F : b;
    const char32_t character = shown_bits >= 0x20 && shown_bits <= 0x7E ? char32_t{shown_bits} : U'.';
    const bool lit = match_ && at >= *match_ && at < int64_t{*match_} + match_length_;
    const uint8_t attribute = lit ? Pair(kMatchPair) : text;
    canvas.Cells(10 + 3 * k, row, std::u32string_view(pair, 2), attribute);
    canvas.Cells(kFirstCharColumn + k, row, std::u32string_view(&character, 1), attribute);
  }
}

void FileBrowser::DrawFrameLabels() {
  if (!window_->framed || frame_top_.empty()) return;
  const Area& o = window_->outer;
  ScreenModel& screen = Toolkit().screen;
  screen.Restore({o.left, o.top, o.right, o.top}, frame_top_);
  screen.Restore({o.left, o.bottom, o.right, o.bottom}, frame_bottom_);
  const uint8_t attribute = Pair(kFramePair);
  Canvas edge = Canvas::Around(window_);
  if (const char prefix = keys_.PendingPrefix()) edge.Text(3, 1, std::string(" ^") + prefix + " ", attribute);
  const std::string status = StatusText();
  if (!status.empty()) {
    const std::string shown = " " + status + " ";
    edge.Text(o.Width() - static_cast<int>(shown.size()) - 1, o.Height(), shown, attribute);
  }
}

void FileBrowser::Draw() {
  if (!window_->shown) return;
  Canvas canvas = Canvas::Inside(window_);
  for (int row = 1; row <= Rows(); ++row) DrawLine(canvas, row, int64_t{top_} + int64_t{row - 1} * kLineBytes);
  DrawFrameLabels();
  DrawOverlay(canvas);
}

void FileBrowser::DrawOverlay(Canvas& canvas) { canvas.PlaceCursor(1, 1); }

std::string FileBrowser::StatusText() const {
  return size_ > 0 ? "Line " + std::to_string(top_ / kLineBytes + 1) : "";
}

}  // namespace tova::ui
