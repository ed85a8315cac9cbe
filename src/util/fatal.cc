/*
 * Keeps one process-wide handler that shows a fatal message before FatalErrorExit unwinds the
 * stack, and words input/output failures from their error numbers.
 */
#include "util/fatal.h"

#include <cstring>
#include <utility>

namespace tova {

namespace {
FatalErrorHandler& Handler() {
  static FatalErrorHandler handler;
  return handler;
}
}  // namespace

// The base is initialized before the members, so operation and file are joined while still whole
// and only then moved from.
IoFailure::IoFailure(std::string operation, std::string file, int error_number)
    : std::runtime_error(operation + " " + file),
      operation_(std::move(operation)),
      file_(std::move(file)),
      error_number_(error_number) {}

std::string IoFailure::Report() const {
  // 101 is tested first because here it is the program's own number, for which strerror would give
  // an unrelated text.
  std::string reason = error_number_ == kShortWriteError ? "short block write"
                                                          : std::strerror(error_number_);
  return operation_ + " " + file_ + " failed: " + reason + " (error " +
         std::to_string(error_number_) + ")";
}

void FatalError(const std::string& message, const std::string& detail) {
  if (Handler()) {
    // A handler that fails itself must not hide the first failure.
    FatalErrorHandler handler = std::exchange(Handler(), nullptr);
    // The slot is already empty here, so a FatalError raised inside the handler goes straight to
    // its throw instead of calling the handler again.
    handler(message);
  }
  throw FatalErrorExit(message, detail);
}

std::string RefusedName(const std::string& verb, const std::string& name, const std::string& reason) {
  return verb + " '" + name + "': " + reason;
}

void SetFatalErrorHandler(FatalErrorHandler handler) { Handler() = std::move(handler); }

}  // namespace tova
