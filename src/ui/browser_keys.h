#pragma once

// The file browser's key table: keys to commands, with the WordStar
// prefixes Ctrl-Q, Ctrl-K and Ctrl-J whose command is the next key (a
// letter in either case or with Ctrl, or a digit). Esc after a prefix
// drops it; any other key there is no command.
//
//   Up, Ctrl-E, Ctrl-W          kUp          Down, Ctrl-X, Ctrl-Z    kDown
//   Left, Ctrl-S                kLeft        Right, Ctrl-D           kRight
//   Home, Ctrl-Q S              kLineStart   End, Ctrl-Q D           kLineEnd
//   PgUp, Ctrl-R                kPageUp      PgDn, Ctrl-C            kPageDown
//   Ctrl-PgUp, Ctrl-Q R         kTop         Ctrl-PgDn, Ctrl-Q C     kBottom
//   Ctrl-K 0-9                  kSetMarker   Ctrl-Q 0-9              kGoToMarker
//   Ctrl-Q F                    kFind        Ctrl-L                  kFindNext
//   Ctrl-J L                    kGoToLine    g, Ctrl-J O             kGoToOffset
//   s                           kGoToSuggestion
//   F1                          kHelp
//   Esc                         kEscape      q, Ctrl-K Q, F10        kQuit
// The letters q, g and s are taken in either case; q and Esc are a Linux
// user's first tries to leave a viewer.

#include "ui/keys.h"

namespace tova::ui {

enum class BrowserCommand {
  kNone,
  kUp,
  kDown,
  kLeft,
  kRight,
  kLineStart,
  kLineEnd,
  kPageUp,
  kPageDown,
  kTop,
  kBottom,
  kSetMarker,
  kGoToMarker,
  kFind,
  kFindNext,
  kGoToLine,
  kGoToOffset,
  kGoToSuggestion,  // to a byte a kind of browser suggests
  kHelp,
  kEscape,
  kQuit,    // leave without taking anything
  kResize,  // not from a key: the terminal changed its size
  kError,   // not from a key: the browser holds an error
};

class BrowserKeyTable {
 public:
  // The command that key completes; kNone for a prefix (then waiting for
  // its second key) and for keys of no command. marker gets the digit of
  // kSetMarker and kGoToMarker.
  BrowserCommand Take(Key key, int& marker);
  // 'Q', 'K' or 'J' while a prefix waits; 0 otherwise.
  char PendingPrefix() const { return prefix_; }
  void Clear() { prefix_ = 0; }

 private:
  char prefix_ = 0;
};

}  // namespace tova::ui
