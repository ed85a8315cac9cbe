/*
 * Feeds a line-mode session one fixed string of keys: the first read hands over all of it, and
 * later reads, or an empty string, report the end of input.
 */
#include "ui/testing/line_terminal.h"

namespace tova::ui {

namespace {

SessionSetup LineSetup() {
  SessionSetup setup;
  setup.line_mode = true;
  setup.keys_from_script = true;
  return setup;
}

}  // namespace

LineTerminal::LineTerminal(std::string_view key_bytes) : keys_(key_bytes), session_(*this, LineSetup()) {}

LineTerminal::~LineTerminal() { session_.Close(); }

KeyRead LineTerminal::ReadKeys(std::string& bytes, int) {
  if (keys_.empty()) return KeyRead::kEnded;
  bytes += keys_;
  keys_.clear();
  return KeyRead::kBytes;
}

}  // namespace tova::ui
