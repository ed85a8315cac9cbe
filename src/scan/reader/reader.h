#pragma once

// What a reader of WP5 documents is asked, and what it answers: whether a
// document opens, how many words its text holds, and, when asked, the text
// itself or the document as OpenDocument text. The scan's choice of a
// repair asks a Reader; the field's own reader (libwpd) answers in a child
// process (reader_child.h), a test's fake answers in memory.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tova::scan {

enum class ReaderStatus : uint8_t {
  kRead,        // opened and read
  kUnreadable,  // the reader refuses the file or gives up on it
  kLocked,      // password protected
  kCrashed,     // the reader's process ended without an answer
  kTimedOut,    // ... or did not answer in time
  kTooLarge,    // not handed to the reader
  kNotRead,     // not asked
  kUnavailable, // the reader could not be started
};

// The names used in reports and JSON: "read", "unreadable", ...
std::string_view ReaderStatusName(ReaderStatus status);

struct ReaderVerdict {
  ReaderStatus status = ReaderStatus::kNotRead;
  int64_t words = 0;  // of the text read (0 unless kRead)
  bool read() const { return status == ReaderStatus::kRead; }
  // The reader gave a verdict on the document: it read it or refused it. A
  // crash, a hang or no reader to be had is none.
  bool judged() const {
    return status == ReaderStatus::kRead || status == ReaderStatus::kUnreadable || status == ReaderStatus::kLocked;
  }
};

// What is wanted of the reader beside the verdict.
enum class ReaderWants : uint8_t {
  kWords,  // the words only
  kText,   // and the text it reads, in UTF-8
  kOdt,    // and the document as OpenDocument text (an .odt file's bytes)
};

class Reader {
 public:
  virtual ~Reader() = default;
  // What the reader gets from the document; with kText or kOdt what it
  // makes of it goes to made (empty unless kRead; made may be nullptr with
  // kWords).
  virtual ReaderVerdict Read(std::span<const uint8_t> document, ReaderWants wants = ReaderWants::kWords,
                             std::string* made = nullptr) = 0;
};

}  // namespace tova::scan
