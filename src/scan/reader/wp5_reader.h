#pragma once

// The field's own reader of WP5 documents (libwpd, the reader office suites
// open these files with), asked what it gets from a document: whether it
// opens, and how many words its text holds. It has hung and crashed on
// damaged files, so tova-scan asks it in a child process (reader_child.h);
// a crash or a hang there is a verdict too.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tova::scan {

enum class ReaderStatus : uint8_t {
  kRead,        // opened and read
  kUnreadable,  // the reader refuses the file or gives up on it
  kLocked,      // password protected
  kCrashed,     // the reader's process ended without an answer
  kTimedOut,    // ... or did not answer in time
  kTooLarge,    // not handed to the reader
  kNotRead,     // not asked (no reader)
};

// The names used in reports and JSON: "read", "unreadable", ...
std::string_view ReaderStatusName(ReaderStatus status);

struct ReaderVerdict {
  ReaderStatus status = ReaderStatus::kNotRead;
  int64_t words = 0;  // of the text read (0 unless kRead)
  bool read() const { return status == ReaderStatus::kRead; }
};

// What is wanted of the reader beside the verdict.
enum class ReaderWants : uint8_t {
  kWords,  // the words only
  kText,   // and the text it reads, in UTF-8
  kOdt,    // and the document as OpenDocument text (an .odt file's bytes)
};

// Reads the document in this process; with kText or kOdt, what it makes of
// it goes to made (empty unless kRead).
ReaderVerdict ReadWithLibwpd(const uint8_t* bytes, size_t size, ReaderWants wants = ReaderWants::kWords,
                             std::string* made = nullptr);

}  // namespace tova::scan
