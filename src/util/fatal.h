#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace tova {

// Thrown by FatalError after the message has been shown. It unwinds to main,
// which ends the program; nothing below main catches it.
class FatalErrorExit : public std::runtime_error {
 public:
  explicit FatalErrorExit(const std::string& message) : std::runtime_error(message) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_ = what();
};

// An input/output failure that the program does not test itself: a read,
// write, seek or close refused by the system, or a write that stores fewer
// bytes than given (error number 101). main reports it in one line and exits
// with the error number.
class IoFailure : public std::runtime_error {
 public:
  IoFailure(std::string operation, std::string file, int error_number);
  const std::string& operation() const { return operation_; }
  const std::string& file() const { return file_; }
  int error_number() const { return error_number_; }
  // "write to GOOD.DOC failed: No space left on device (error 28)"
  std::string Report() const;

 private:
  std::string operation_;
  std::string file_;
  int error_number_;
};

inline constexpr int kShortWriteError = 101;

// The program's single way to give up: the installed handler shows the
// message (and removes an output file that is still empty), then
// FatalErrorExit carries the message to main. Never returns.
[[noreturn]] void FatalError(const std::string& message);

// The handler runs before the unwinding, so the message window appears on
// top of whatever windows are open. Tests leave it empty.
using FatalErrorHandler = std::function<void(const std::string& message)>;
void SetFatalErrorHandler(FatalErrorHandler handler);

}  // namespace tova
