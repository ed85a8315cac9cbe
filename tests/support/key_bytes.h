#pragma once

// The bytes an xterm sends for the keys that tests type at widgets.

#include <string>

namespace tova::test::keys {

inline const std::string kUp = "\x1b[A";
inline const std::string kDown = "\x1b[B";
inline const std::string kRight = "\x1b[C";
inline const std::string kLeft = "\x1b[D";
inline const std::string kHome = "\x1b[H";
inline const std::string kEnd = "\x1b[F";
inline const std::string kPgUp = "\x1b[5~";
inline const std::string kPgDn = "\x1b[6~";
inline const std::string kCtrlPgUp = "\x1b[5;5~";
inline const std::string kCtrlPgDn = "\x1b[6;5~";
inline const std::string kF1 = "\x1bOP";
inline const std::string kEsc = "\x1b";
inline const std::string kBackspace = "\x7f";

// Ctrl and a letter: Ctrl('Q') is the byte 17.
inline std::string Ctrl(char letter) { return std::string(1, static_cast<char>(letter & 0x1F)); }

// A key n times over.
inline std::string Times(int n, const std::string& key) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += key;
  return keys;
}

}  // namespace tova::test::keys
