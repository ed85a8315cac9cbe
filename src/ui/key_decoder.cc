// Key bytes to keys: escape sequences, a lone Esc by its timeout, script
// line ends.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ui/keys.h"
#include "util/utf8.h"

namespace tova::ui {

namespace {

constexpr char kEsc = '\x1b';
// A sequence longer than this is no key of ours: it is dropped.
constexpr size_t kLongestSequence = 32;

// The length of the UTF-8 sequence a lead byte starts; 0 for a byte that
// starts none.
size_t Utf8SequenceLength(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool IsParameterByte(char c) { return c >= 0x20 && c <= 0x3F; }
bool IsFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }

std::vector<int> Parameters(std::string_view text) {
  std::vector<int> values;
  int value = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      if (value > 9999) value = 9999;
    } else if (c == ';') {
      values.push_back(value);
      value = -1;
    }
  }
  values.push_back(value);
  return values;
}

// The modifier parameter of xterm (1 + shift 1, alt 2, ctrl 4).
bool HasControl(const std::vector<int>& parameters) {
  return parameters.size() >= 2 && parameters[1] >= 2 && ((parameters[1] - 1) & 4) != 0;
}

// The key a complete sequence stands for; nullopt for one we do not know.
std::optional<Key> KeyOfSequence(char introducer, std::string_view parameters_text, char final) {
  const std::vector<int> parameters = Parameters(parameters_text);
  switch (final) {
    case 'A': return Key::kUp;
    case 'B': return Key::kDown;
    case 'C': return Key::kRight;
    case 'D': return Key::kLeft;
    case 'H': return Key::kHome;
    case 'F': return Key::kEnd;
    case 'P': return Key::kF1;
    default: break;
  }
  if (introducer != '[' || (final != '~' && final != '^')) return std::nullopt;
  // rxvt marks Ctrl with '^' as the final byte, xterm with a modifier.
  const bool control = final == '^' || HasControl(parameters);
  switch (parameters[0]) {
    case 1: case 7: return Key::kHome;
    case 2: return Key::kInsert;
    case 3: return Key::kDelete;
    case 4: case 8: return Key::kEnd;
    case 5: return control ? Key::kCtrlPageUp : Key::kPageUp;
    case 6: return control ? Key::kCtrlPageDown : Key::kPageDown;
    case 11: return Key::kF1;
    case 21: return Key::kF10;
    default: return std::nullopt;
  }
}

}  // namespace

std::string KeyName(Key key) {
  static const char* const kNames[] = {"Up",        "Down",      "Left", "Right", "Home", "End",
                                       "PgUp",      "PgDn",      "Ctrl-PgUp", "Ctrl-PgDn", "Ins",
                                       "Del",       "F1",        "F10",  "Alt-Backspace", "Resize"};
  const int code = static_cast<int>(key);
  if (code >= static_cast<int>(Key::kUp) && code <= static_cast<int>(Key::kResize))
    return kNames[code - static_cast<int>(Key::kUp)];
  if (key == Key::kEnter) return "Enter";
  if (key == Key::kEscape) return "Esc";
  if (key == Key::kBackspace) return "Backspace";
  if (code >= 0 && code < 0x20) return std::string("Ctrl-") + static_cast<char>(code + '@');
  if (IsPrintableKey(key)) return std::string("'") + KeyChar(key) + "'";
  if (IsCharacterKey(key)) {
    std::string text = "'";
    AppendUtf8(text, KeyCharacter(key));
    return text + "'";
  }
  return "byte " + std::to_string(code);
}

void KeyDecoder::Feed(std::string_view bytes) {
  // The bytes taken are dropped now and then, not at each key: a paste of
  // many keys is taken in linear time.
  if (head_ > 0 && head_ * 2 >= bytes_.size()) {
    bytes_.erase(0, head_);
    head_ = 0;
  }
  bytes_.append(bytes);
}

void KeyDecoder::Drop(size_t count) { head_ = std::min(head_ + count, bytes_.size()); }

void KeyDecoder::EndOfInput() { ended_ = true; }

void KeyDecoder::SkipLineEndOfAnswer() {
  if (line_feed_is_enter_) skip_ = Skip::kLineEnd;
}

int KeyDecoder::WaitMs(int idle_ms) const {
  if (pending().empty() || (pending()[0] != kEsc && !AwaitsCharacter()) || ended_) return -1;
  return idle_ms >= kEscapeTimeoutMs ? 0 : kEscapeTimeoutMs - idle_ms;
}

std::optional<Key> KeyDecoder::TakeByte() {
  const auto byte = static_cast<uint8_t>(pending()[0]);
  Drop(1);
  if (line_feed_is_enter_ && byte == '\n') return Key::kEnter;
  if (line_feed_is_enter_ && byte == '\r') {
    skip_ = Skip::kLineFeed;  // CR LF is one line end
    return Key::kEnter;
  }
  return ByteKey(byte);
}

bool KeyDecoder::AwaitsCharacter() const {
  const size_t length = Utf8SequenceLength(static_cast<uint8_t>(pending()[0]));
  if (length == 0 || pending().size() >= length) return false;
  // Only continuation bytes so far: the rest may still come.
  for (size_t i = 1; i < pending().size(); ++i)
    if ((static_cast<uint8_t>(pending()[i]) & 0xC0) != 0x80) return false;
  return true;
}

std::optional<Key> KeyDecoder::TakeCharacter() {
  char32_t c = 0;
  const int length = DecodeUtf8(pending(), 0, c);
  if (length < 2) return std::nullopt;
  Drop(static_cast<size_t>(length));
  return CharacterKey(c);
}

// pending() starts with Esc and '[' or 'O'. Gives a key and removes its
// bytes; nullopt with the bytes kept while the sequence is unfinished, or
// with the bytes removed for a sequence we do not know (Next goes on).
std::optional<Key> KeyDecoder::DecodeSequence() {
  const char introducer = pending()[1];
  size_t i = 2;
  // The Linux console's F1 to F5: Esc [ [ A to E.
  if (introducer == '[' && pending().size() > 2 && pending()[2] == '[') {
    if (pending().size() < 4) return std::nullopt;
    const char final = pending()[3];
    Drop(4);
    return final == 'A' ? std::optional<Key>(Key::kF1) : std::nullopt;
  }
  while (i < pending().size() && IsParameterByte(pending()[i]) && i < kLongestSequence) ++i;
  if (i == pending().size()) return std::nullopt;
  const char final = pending()[i];
  if (!IsFinalByte(final)) {
    // Not a sequence after all: the Esc is a key of its own.
    Drop(1);
    return Key::kEscape;
  }
  std::optional<Key> key = KeyOfSequence(introducer, pending().substr(2, i - 2), final);
  Drop(i + 1);
  return key;
}

std::optional<Key> KeyDecoder::Next(int idle_ms) {
  while (true) {
    if (skip_ != Skip::kNothing && !pending().empty()) {
      const Skip skip = std::exchange(skip_, Skip::kNothing);
      if (pending()[0] == '\n' || (pending()[0] == '\r' && skip == Skip::kLineEnd)) {
        if (pending()[0] == '\r') skip_ = Skip::kLineFeed;
        Drop(1);
        continue;
      }
    }
    if (pending().empty()) return std::nullopt;
    const bool timed_out = ended_ || idle_ms >= kEscapeTimeoutMs;
    if (pending()[0] != kEsc) {
      if (AwaitsCharacter() && !timed_out) return std::nullopt;
      if (std::optional<Key> character = TakeCharacter()) return character;
      return TakeByte();
    }
    if (pending().size() == 1) {
      if (!timed_out) return std::nullopt;
      Drop(1);
      return Key::kEscape;
    }
    if (pending()[1] == '\x7f' || pending()[1] == '\b') {
      Drop(2);
      return Key::kAltBackspace;
    }
    if (pending()[1] != '[' && pending()[1] != 'O') {
      Drop(1);
      return Key::kEscape;
    }
    const size_t before = pending().size();
    std::optional<Key> key = DecodeSequence();
    if (key) return key;
    if (pending().size() == before) {
      // Unfinished: wait for the rest, or give out what came as keys.
      if (!timed_out) return std::nullopt;
      Drop(1);
      return Key::kEscape;
    }
  }
}

}  // namespace tova::ui
