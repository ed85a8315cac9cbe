/*
 * Gives each reader status its fixed word; kNotRead and a value outside the enumerators share the
 * return after the switch.
 */
#include "scan/reader/reader.h"

namespace tova::scan {

std::string_view ReaderStatusName(ReaderStatus status) {
  // Without a default case, compilers can warn when a new status has no name here.
  switch (status) {
    case ReaderStatus::kRead:
      return "read";
    case ReaderStatus::kUnreadable:
      return "unreadable";
    case ReaderStatus::kLocked:
      return "locked";
    case ReaderStatus::kCrashed:
      return "reader-crashed";
    case ReaderStatus::kTimedOut:
      return "reader-timed-out";
    case ReaderStatus::kTooLarge:
      return "too-large";
    case ReaderStatus::kUnavailable:
      return "reader-unavailable";
    case ReaderStatus::kNotRead:
      break;
  }
  return "not-read";
}

}  // namespace tova::scan
