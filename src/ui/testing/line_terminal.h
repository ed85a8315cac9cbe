#pragma once

// Line mode without a terminal, for tests: keys as a script sends them
// ("\n" is Enter), and the console and pop-up text kept in strings instead
// of going to standard output and standard error.

#include <string>
#include <string_view>

#include "ui/session.h"
#include "ui/terminal.h"

namespace tova::ui {

class LineTerminal : public Terminal {
 public:
  explicit LineTerminal(std::string_view key_bytes);
  ~LineTerminal() override;
  LineTerminal(const LineTerminal&) = delete;
  LineTerminal& operator=(const LineTerminal&) = delete;

  Session& session() { return session_; }
  const std::string& console() const { return console_; }
  const std::string& popups() const { return popups_; }

  void ShowFrame(std::string_view) override {}
  void RingBell() override {}
  void Wait(int, const std::function<void()>&) override {}
  void WriteConsole(std::string_view text, bool) override { console_.append(text); }
  void WritePopup(std::string_view text) override { popups_.append(text); }
  KeyRead ReadKeys(std::string& bytes, int wait_ms) override;

 private:
  std::string keys_;
  std::string console_;
  std::string popups_;
  Session session_;  // last: it talks to the members above
};

}  // namespace tova::ui
