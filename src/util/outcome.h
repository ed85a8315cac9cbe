#pragma once

// How the engine reports that it gave up: a typed failure travels back to
// the caller, which decides what the user sees (a pop-up, a line of a scan
// report) and how the program ends. The engine itself ends nothing.

#include <optional>
#include <string>
#include <utility>

namespace tova {

// Every condition the engine tests and cannot recover from. The message that
// goes with each is the text the user is shown.
enum class FailureKind {
  kInputTooShort,    // "Problem with input file": fewer than 16 bytes
  kNotWp5,           // "Input must be WP5 doc file": the header is refused
  kNegativePointer,  // "Bad file prefix"
  kLocked,           // "TOVA cannot process locked files"
  kNoText,           // "Either no text or bad file prefix"
  kOutOfMemory,      // "Insufficient Memory" (or "memory" inside a code)
  kDonorUnopenable,  // "Cannot find or open " + the donor's name
  kDonorInvalid,     // "Cannot get a valid prefix from " + the donor's name
  kRefused,          // the system refused to open, create or list a name: the
                     // message is its reason ("No such file or directory")
};

struct Failure {
  FailureKind kind;
  std::string message;
  // What the system said, where a refused open caused the failure: "cannot
  // open 'DONOR.WP': No such file or directory". May be empty.
  std::string detail = {};
};

// Success, or the failure that ended an operation.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Failure failure) : failure_(std::move(failure)) {}  // NOLINT: a failure is a status
  bool ok() const { return !failure_.has_value(); }
  // Only when !ok().
  const Failure& failure() const { return *failure_; }

 private:
  std::optional<Failure> failure_;
};

// A value, or the failure that kept the operation from producing one.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}              // NOLINT: a value is a result
  Result(Failure failure) : failure_(std::move(failure)) {}  // NOLINT: so is a failure
  bool ok() const { return value_.has_value(); }
  // Only when ok().
  const T& value() const { return *value_; }
  // Only when ok(): the value moved out, the result spent.
  T TakeValue() { return std::move(*value_); }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return &*value_; }
  // Only when !ok().
  const Failure& failure() const { return *failure_; }
  Status status() const { return ok() ? Status() : Status(*failure_); }

 private:
  std::optional<T> value_;
  std::optional<Failure> failure_;
};

inline Failure Refused(std::string reason) { return Failure{FailureKind::kRefused, std::move(reason)}; }

}  // namespace tova
