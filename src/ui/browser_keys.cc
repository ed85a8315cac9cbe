/*
 * Turns key presses into browser commands, one key a call. The only state kept between calls is
 * the prefix character: while it is 0 a key is looked up by itself, otherwise the key is read as
 * the second half of a pair. Letters after a prefix are first folded to capitals, so the pair
 * table needs a single label for each. Keys must be fed in the order typed.
 */
#include "ui/browser_keys.h"

#include "ui/keys.h"

namespace tova::ui {

namespace {

// Keys as switch labels.
constexpr int Code(Key key) { return static_cast<int>(key); }

// The letter a key after a prefix stands for: Ctrl-S, s and S are all 'S'.
char PrefixedLetter(Key key) {
  // Codes 1 to 26 count up from Ctrl-A, so 19 (Ctrl-S) gives 'A' + 18 = 'S'. The 0 returned for
  // other keys matches no label in AfterPrefix.
  const int code = static_cast<int>(key);
  if (code >= 1 && code <= 26) return static_cast<char>('A' + code - 1);
  if (code >= 'a' && code <= 'z') return static_cast<char>(code - 'a' + 'A');
  if (code >= 'A' && code <= 'Z') return static_cast<char>(code);
  return 0;
}

int Digit(Key key) {
  const int code = static_cast<int>(key);
  return code >= '0' && code <= '9' ? code - '0' : -1;
}

// marker is written only when a digit completes the pair; otherwise the caller's value stays.
BrowserCommand AfterPrefix(char prefix, Key key, int& marker) {
  const char letter = PrefixedLetter(key);
  const int digit = Digit(key);
  switch (prefix) {
    case 'Q':
      if (digit >= 0) {
        marker = digit;
        return BrowserCommand::kGoToMarker;
      }
      switch (letter) {
        case 'S': return BrowserCommand::kLineStart;
        case 'D': return BrowserCommand::kLineEnd;
        case 'R': return BrowserCommand::kTop;
        case 'C': return BrowserCommand::kBottom;
        case 'F': return BrowserCommand::kFind;
        default: return BrowserCommand::kNone;
      }
    case 'K':
      if (letter == 'Q') return BrowserCommand::kQuit;
      if (digit < 0) return BrowserCommand::kNone;
      marker = digit;
      return BrowserCommand::kSetMarker;
    case 'J':
      if (letter == 'L') return BrowserCommand::kGoToLine;
      return letter == 'O' ? BrowserCommand::kGoToOffset : BrowserCommand::kNone;
    default:
      return BrowserCommand::kNone;
  }
}

}  // namespace

BrowserCommand BrowserKeyTable::Take(Key key, int& marker) {
  if (prefix_ != 0) {
    const char prefix = prefix_;
    // Cleared before the second key is judged, so the pair ends even when it means nothing: Ctrl-K
    // then g gives kNone, and a further g is kGoToOffset again.
    prefix_ = 0;
    return AfterPrefix(prefix, key, marker);
  }
  // Switching on the integer code lets named keys and plain characters share one table; a code
  // listed twice would not compile.
  switch (static_cast<int>(key)) {
    case Code(Key::kUp): case Code(CtrlKey('E')): case Code(CtrlKey('W')): return BrowserCommand::kUp;
    case Code(Key::kDown): case Code(CtrlKey('X')): case Code(CtrlKey('Z')): return BrowserCommand::kDown;
    case Code(Key::kLeft): case Code(CtrlKey('S')): return BrowserCommand::kLeft;
    case Code(Key::kRight): case Code(CtrlKey('D')): return BrowserCommand::kRight;
    case Code(Key::kHome): return BrowserCommand::kLineStart;
    case Code(Key::kEnd): return BrowserCommand::kLineEnd;
    case Code(Key::kPageUp): case Code(CtrlKey('R')): return BrowserCommand::kPageUp;
    case Code(Key::kPageDown): case Code(CtrlKey('C')): return BrowserCommand::kPageDown;
    case Code(Key::kCtrlPageUp): return BrowserCommand::kTop;
    case Code(Key::kCtrlPageDown): return BrowserCommand::kBottom;
    case Code(CtrlKey('L')): return BrowserCommand::kFindNext;
    case Code(Key::kF1): return BrowserCommand::kHelp;
    case Code(Key::kF10): return BrowserCommand::kQuit;
    case Code(Key::kEscape): return BrowserCommand::kEscape;
    case 'q': case 'Q': return BrowserCommand::kQuit;
    case 'g': case 'G': return BrowserCommand::kGoToOffset;
    case 's': case 'S': return BrowserCommand::kGoToSuggestion;
    // Ctrl-Q then 3 returns kNone here, then kGoToMarker with marker 3 on the next call.
    case Code(CtrlKey('Q')): prefix_ = 'Q'; return BrowserCommand::kNone;
    case Code(CtrlKey('K')): prefix_ = 'K'; return BrowserCommand::kNone;
    case Code(CtrlKey('J')): prefix_ = 'J'; return BrowserCommand::kNone;
    default: return BrowserCommand::kNone;
  }
}

}  // namespace tova::ui
