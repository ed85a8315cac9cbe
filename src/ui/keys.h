#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tova::ui {

// A key. Values 0 to 255 are the byte typed, control characters included:
// Ctrl-A is 1, Ctrl-J (line feed) 10, Enter (carriage return) 13, Ctrl-S 19,
// Esc 27, Backspace 127. Named keys lie above 255. A character beyond ASCII
// typed as UTF-8 is one key, from kFirstCharacterKey on; a byte of 0x80 or
// more that starts no UTF-8 character stays a byte key.
enum class Key : int {
  kCtrlH = 8,
  kCtrlJ = 10,
  kEnter = 13,
  kEscape = 27,
  kBackspace = 127,
  kUp = 0x100,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kCtrlPageUp,
  kCtrlPageDown,
  kInsert,
  kDelete,
  kF1,
  kF10,
  kAltBackspace,
  // No key: the terminal changed its size, for a widget that follows it.
  kResize,
};

inline constexpr int kFirstCharacterKey = 0x1000000;

constexpr Key ByteKey(uint8_t byte) { return static_cast<Key>(byte); }
// The key of a character typed as UTF-8 (U+0080 and beyond).
constexpr Key CharacterKey(char32_t c) { return static_cast<Key>(kFirstCharacterKey + static_cast<int>(c)); }
constexpr bool IsCharacterKey(Key key) { return static_cast<int>(key) >= kFirstCharacterKey; }
constexpr char32_t KeyCharacter(Key key) { return static_cast<char32_t>(static_cast<int>(key) - kFirstCharacterKey); }
// Ctrl-letter: CtrlKey('S') is the byte 19.
constexpr Key CtrlKey(char letter) { return static_cast<Key>(letter & 0x1F); }
constexpr bool IsByteKey(Key key) { return static_cast<int>(key) >= 0 && static_cast<int>(key) < 256; }
// Printable ASCII, blank included.
constexpr bool IsPrintableKey(Key key) {
  return static_cast<int>(key) >= 0x20 && static_cast<int>(key) < 0x7F;
}
constexpr char KeyChar(Key key) { return static_cast<char>(static_cast<int>(key)); }
// "Up", "Ctrl-S", "'a'", for test messages.
std::string KeyName(Key key);

// Turns the bytes a terminal (or a script) sends into keys: the xterm, VT
// and Linux console sequences for arrows, Home, End, Insert, Delete, PgUp,
// PgDn, Ctrl-PgUp, Ctrl-PgDn, F1 and F10, and Alt-Backspace (Esc and
// Backspace, as a terminal sends it with Alt). An Esc that no sequence byte follows
// within kEscapeTimeoutMs is the Esc key. A UTF-8 character is one key; one
// whose bytes are still arriving waits as long as an Esc does, and bytes
// that make no character are byte keys. The decoder never reads a clock:
// the caller tells it how long the input has been idle.
class KeyDecoder {
 public:
  static constexpr int kEscapeTimeoutMs = 80;

  // line_feed_is_enter: keys come from a script, whose line ends are Enter
  // (a CR LF pair is one Enter), and the line end right after a one-key
  // answer belongs to that answer (SkipLineEndOfAnswer).
  KeyDecoder() = default;
  explicit KeyDecoder(bool line_feed_is_enter) : line_feed_is_enter_(line_feed_is_enter) {}

  void Feed(std::string_view bytes);
  // No more bytes will come: an unfinished sequence is given out as it is.
  void EndOfInput();
  // The next key, if one is complete. idle_ms: time since the last Feed.
  std::optional<Key> Next(int idle_ms);
  // How long to wait for more bytes before Next(idle) gives out a pending
  // Esc: -1 when nothing is pending (wait as long as it takes).
  int WaitMs(int idle_ms) const;
  bool HoldsBytes() const { return !pending().empty(); }
  size_t PendingBytes() const { return pending().size(); }
  // For scripts: drop the next bytes if they are a line end, "\n" or "\r\n"
  // (a lone "\r" too), even when they have not arrived yet.
  void SkipLineEndOfAnswer();

 private:
  std::optional<Key> DecodeSequence();
  std::optional<Key> TakeByte();
  // The bytes not taken yet.
  std::string_view pending() const { return std::string_view(bytes_.data() + head_, bytes_.size() - head_); }
  void Drop(size_t count);
  // pending() starts with a UTF-8 lead byte whose character has not come
  // whole yet.
  bool AwaitsCharacter() const;
  // Takes the character pending() starts with, if it is one.
  std::optional<Key> TakeCharacter();

  // What the next bytes may hold that is no key: the line end of a one-key
  // answer, or the LF of a CR LF pair whose CR was taken.
  enum class Skip { kNothing, kLineEnd, kLineFeed };

  bool line_feed_is_enter_ = false;
  bool ended_ = false;
  Skip skip_ = Skip::kNothing;
  std::string bytes_;
  size_t head_ = 0;  // bytes_ before it are taken
};

}  // namespace tova::ui
