/*
 * Plays the terminal's part in memory: queued key bytes go to the session, and the bytes the
 * session draws are parsed back into cells. Type and Paste fill the queue that ReadKeys empties
 * one entry at a time. Looking at the screen goes through Update, which has the session refresh so
 * that its frame arrives in Receive; Receive splits it into characters for Put and control
 * sequences for Control. Once a chunk is parsed, RunWatches fires the actions whose text has
 * appeared.
 */
#include "ui/testing/fake_terminal.h"

#include <algorithm>
#include <cstddef>

#include "ui/keys.h"
#include "ui/utf8.h"

namespace tova::ui {

namespace {

// DOS colour numbers and ANSI ones map onto each other both ways.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// An empty field counts as 0, so "1;;3" gives 1, 0, 3 and an empty text gives a single 0. The
// result therefore has at least one element, which Control relies on when it reads numbers[0]. The
// cap at 9999 keeps a long run of digits from overflowing.
std::vector<int> Numbers(std::string_view text) {
  std::vector<int> numbers;
  int value = 0;
  bool any = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 9999);
      any = true;
    } else if (c == ';') {
      numbers.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  numbers.push_back(any ? value : 0);
  return numbers;
}

// The length of the UTF-8 sequence a lead byte starts (1 for a stray byte).
size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

SessionSetup FakeSetup(int width, int height) {
  SessionSetup setup;
  setup.width = width;
  setup.height = height;
  return setup;
}

}  // namespace

FakeTerminal::FakeTerminal(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      cells_(static_cast<size_t>(width_ * height_)),
      session_(*this, FakeSetup(width_, height_)) {}

FakeTerminal::~FakeTerminal() {
  // Dropped first, so that bytes received while the session closes run no action, whose captured
  // objects may already be gone.
  watches_.clear();
  session_.Close();
}

void FakeTerminal::Type(std::string_view bytes) {
  // One key a read, as the keys of a person come: the bytes are cut where
  // a decoder of their own ends each key.
  KeyDecoder cutter;
  cutter.Feed(bytes);
  cutter.EndOfInput();
  size_t taken = 0;
  while (const std::optional<Key> key = cutter.Next(0)) {
    const size_t left = cutter.PendingBytes();
    // The chunk runs from the end of the previous key to the bytes the decoder has not used yet.
    // For "a" followed by "\x1b[B", the first key leaves 3 of 4 bytes pending and takes 1; the
    // second leaves none and takes 3.
    const std::string_view chunk = bytes.substr(taken, bytes.size() - left - taken);
    if (*key == Key::kAltBackspace) {
      // Typed, Esc and then Backspace are two keys (Paste gives Alt-Backspace).
      keys_.emplace_back(chunk.substr(0, 1));
      keys_.emplace_back(chunk.substr(1));
    } else {
      keys_.emplace_back(chunk);
    }
    taken = bytes.size() - left;
  }
  // Bytes that made up no key are still delivered, as one last read.
  if (taken < bytes.size()) keys_.emplace_back(bytes.substr(taken));
}

void FakeTerminal::Paste(std::string_view bytes) { keys_.emplace_back(bytes); }

// The cells are replaced at once, but the session is not told here: resized_ makes WantsFrames
// true and the next BeforeFrame report an unknown screen, which also clears the flag.
void FakeTerminal::Resize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  cells_.assign(static_cast<size_t>(width_ * height_), Shown{});
  column_ = std::min(column_, width_);
  row_ = std::min(row_, height_);
  resized_ = true;
}

KeyRead FakeTerminal::ReadKeys(std::string& bytes, int wait_ms) {
  // Something of a key is pending (a lone Esc): the person paused.
  if (wait_ms >= 0) return KeyRead::kIdle;
  // An empty queue ends the input instead of blocking, so a test whose keys run out does not hang.
  if (keys_.empty()) return KeyRead::kEnded;
  bytes += keys_.front();
  keys_.pop_front();
  return KeyRead::kBytes;
}

void FakeTerminal::Wait(int, const std::function<void()>& redraw) { redraw(); }

bool FakeTerminal::Run(Widget& w) {
  return Run([&w] { RunWidget(w); });
}

// Only InputEnded is turned into false; other exceptions pass through to the test.
bool FakeTerminal::Run(const std::function<void()>& run) {
  try {
    run();
    return true;
  } catch (const InputEnded&) {
    return false;
  }
}

void FakeTerminal::Update() {
  // WantsFrames is true while this is set, so the refresh is drawn even when frames are not
  // otherwise wanted.
  updating_ = true;
  session_.Refresh();
  updating_ = false;
}

// Reads the cells as they stand, without Update, so RunWatches can call it while a frame is being
// received. A row outside the screen gives an empty string.
std::string FakeTerminal::ShownRow(int row) const {
  std::string text;
  if (row < 1 || row > height_) return text;
  text.reserve(static_cast<size_t>(width_));
  const Shown* cells = &cells_[static_cast<size_t>((row - 1) * width_)];
  for (int column = 0; column < width_; ++column) {
    const char32_t c = cells[column].ch;
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      AppendUtf8(text, c);
    }
  }
  return text;
}

std::string FakeTerminal::Row(int row) {
  Update();
  return ShownRow(row);
}

void FakeTerminal::WhenShown(std::string text, std::function<void()> action) {
  watches_.push_back(Watch{std::move(text), std::move(action)});
}

// The text must lie within one row to be found. After an erase the next watch has slid into
// position i, so i stays; the size is read afresh on each pass because an action may add watches
// or cause others to run.
void FakeTerminal::RunWatches() {
  for (size_t i = 0; i < watches_.size();) {
    bool shown = false;
    for (int row = 1; row <= height_ && !shown; ++row) shown = ShownRow(row).find(watches_[i].text) != std::string::npos;
    if (!shown) {
      ++i;
      continue;
    }
    // Taken off first: the action may look at the screen, which draws again.
    std::function<void()> action = std::move(watches_[i].action);
    watches_.erase(watches_.begin() + static_cast<std::ptrdiff_t>(i));
    action();
  }
}

std::string FakeTerminal::Screen() {
  Update();
  std::string screen;
  for (int row = 1; row <= height_; ++row) {
    std::string line = ShownRow(row);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    screen += line + "\n";
  }
  return screen;
}

uint8_t FakeTerminal::Attribute(int column, int row) {
  Update();
  if (column < 1 || column > width_ || row < 1 || row > height_) return 0;
  return At(column, row).attribute;
}

int FakeTerminal::CursorColumn() {
  Update();
  return column_;
}

int FakeTerminal::CursorRow() {
  Update();
  return row_;
}

// Input may be cut anywhere: an unfinished sequence or character stays in partial_ until the rest
// comes. "\x1b[3" followed by "1m" in a later call reaches Control once, as "31" with final 'm'.
void FakeTerminal::Receive(std::string_view bytes) {
  received_ += bytes.size();
  partial_.append(bytes);
  size_t i = 0;
  while (i < partial_.size()) {
    const auto byte = static_cast<unsigned char>(partial_[i]);
    if (byte == 0x1B) {
      // ESC [ parameters final; an unfinished one waits for more bytes.
      if (i + 1 >= partial_.size()) break;
      if (partial_[i + 1] != '[') {
        i += 2;
        continue;
      }
      size_t end = i + 2;
      while (end < partial_.size() && !(partial_[end] >= 0x40 && partial_[end] <= 0x7E)) ++end;
      if (end >= partial_.size()) break;
      Control(std::string_view(partial_).substr(i + 2, end - i - 2), partial_[end]);
      i = end + 1;
    } else if (byte == '\a') {
      ++bells_;
      ++i;
    } else if (byte == '\r') {
      column_ = 1;
      ++i;
    } else if (byte == '\n') {
      // On the bottom row the cursor stays where it is and the cells do not scroll.
      row_ = std::min(row_ + 1, height_);
      ++i;
    } else if (byte < 0x20) {
      ++i;
    } else {
      const size_t length = Utf8Length(byte);
      if (i + length > partial_.size()) break;
      char32_t c = 0;
      if (DecodeUtf8(std::string_view(partial_).substr(i, length), 0, c) == static_cast<int>(length) &&
          !IsControlCharacter(c)) {
        Put(c);
        i += length;
      } else {
        // Only one byte is consumed, so parsing resumes at the very next byte and a broken
        // sequence cannot swallow valid text after it.
        Put(U'?');
        ++i;
      }
    }
  }
  // Must come before the watches run: an action that looks at the screen can lead back into
  // Receive, which would otherwise parse the same bytes again.
  partial_.erase(0, i);
  if (!watches_.empty() && !bytes.empty()) RunWatches();
}

void FakeTerminal::Put(char32_t c) {
  // Autowrap is off: the last column takes every further character.
  const int column = std::min(column_, width_);
  At(column, row_) = Shown{c, attribute_};
  column_ = std::min(column + 1, width_);
}

void FakeTerminal::Control(std::string_view parameters, char final) {
  const bool is_private = !parameters.empty() && parameters[0] == '?';
  const std::vector<int> numbers = Numbers(is_private ? parameters.substr(1) : parameters);
  switch (final) {
    case 'H':
      // The row comes first, then the column. Missing or zero numbers mean 1, so a bare "\x1b[H"
      // goes to the top left, and positions beyond the screen stop at its edge.
      row_ = std::clamp(numbers.size() > 0 && numbers[0] > 0 ? numbers[0] : 1, 1, height_);
      column_ = std::clamp(numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : 1, 1, width_);
      break;
    case 'J': {
      // 2 clears everything; other values clear from the cursor to the end. At column 1 of row 2
      // on 80 columns that starts at index 80. The cursor does not move, and the blanks take the
      // current attribute.
      const size_t from = numbers[0] == 2 ? 0 : static_cast<size_t>((row_ - 1) * width_ + column_ - 1);
      for (size_t k = from; k < cells_.size(); ++k) cells_[k] = Shown{U' ', attribute_};
      break;
    }
    case 'm':
      // Numbers apply in order, each to the attribute the one before left. "0;97;44" goes from 07
      // to 0F to 1F, undoing AttributeSequence.
      for (int n : numbers) {
        int foreground = attribute_ & 0x07;
        int background = (attribute_ >> 4) & 0x07;
        int flags = attribute_ & 0x88;
        if (n == 0) {
          foreground = 7;
          background = 0;
          flags = 0;
        } else if (n == 1) {
          flags |= 0x08;
        } else if (n == 4) {
          // Underline, reverse and hidden read back as the DOS attributes that the writer sends
          // them for in monochrome: 01, 70 and 00, with the bright bit kept.
          foreground = 1;
          background = 0;
        } else if (n == 7) {
          foreground = 0;
          background = 7;
        } else if (n == 8) {
          foreground = background = 0;
        } else if (n >= 30 && n <= 37) {
          foreground = kAnsiColour[n - 30];
          flags &= ~0x08;
        } else if (n >= 90 && n <= 97) {
          foreground = kAnsiColour[n - 90];
          flags |= 0x08;
        } else if (n >= 40 && n <= 47) {
          background = kAnsiColour[n - 40];
          flags &= ~0x80;
        } else if (n >= 100 && n <= 107) {
          background = kAnsiColour[n - 100];
          flags |= 0x80;
        }
        attribute_ = static_cast<uint8_t>(flags | background << 4 | foreground);
      }
      break;
    default:
      break;  // cursor shown or hidden, autowrap: nothing to keep
  }
}

}  // namespace tova::ui
