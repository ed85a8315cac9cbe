#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

namespace tova {

// Thrown by FatalError after the message has been shown. It unwinds to main,
// which ends the program; nothing below main catches it.
class FatalErrorExit : public std::runtime_error {
 public:
  explicit FatalErrorExit(const std::string& message, std::string detail = "")
      : std::runtime_error(message), detail_(std::move(detail)) {}
  const std::string& message() const { return message_; }
  // What the system said, when a refused open or create caused the error:
  // "cannot create 'new dir/x.wp': No such file or directory". May be empty.
  const std::string& detail() const { return detail_; }

 private:
  std::string message_ = what();
  std::string detail_;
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
// message (and ends the output of the failed run), then FatalErrorExit
// carries the message and its detail to main. Never returns.
[[noreturn]] void FatalError(const std::string& message, const std::string& detail = "");

// The detail of a name the system refused: "cannot open 'A.DOC': reason".
std::string RefusedName(const std::string& verb, const std::string& name, const std::string& reason);

// The handler runs before the unwinding, so the message window appears on
// top of whatever windows are open. Tests leave it empty.
using FatalErrorHandler = std::function<void(const std::string& message)>;
void SetFatalErrorHandler(FatalErrorHandler handler);

}  // namespace tova
