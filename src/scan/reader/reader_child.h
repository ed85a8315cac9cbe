#pragma once

// The reader of WP5 documents in a process of its own, so that a crash or a
// hang of it ends as a verdict on the file and never as the end of the
// scan. One child serves one scanning thread, file after file; it is
// started when first asked, under a memory limit, and started again after
// it crashed or was killed for taking too long.
//
// The child is the program given, run with the argument --reader-child:
// tova-scan-reader (reader_service.h), the one program of TOVA that holds
// the field's reader, so that tova-scan loads none of it. Requests and answers go through a
// socket on its standard input: a byte for what is wanted (ReaderWants), an
// 8-byte little-endian length and the document's bytes; the answer is one
// status byte, an 8-byte word count, and an 8-byte length and the text or
// ODT made (none for words alone).

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "scan/reader/reader.h"

namespace tova::scan {

inline constexpr const char* kReaderChildArgument = "--reader-child";

// Documents larger than this are not handed to the reader.
inline constexpr size_t kLargestReadDocument = 64 << 20;

class ReaderChild : public Reader {
 public:
  ReaderChild(std::string program, std::chrono::milliseconds timeout);
  ~ReaderChild() override;
  ReaderChild(const ReaderChild&) = delete;
  ReaderChild& operator=(const ReaderChild&) = delete;

  // What the reader gets from the document; kCrashed or kTimedOut when its
  // process died or did not answer within the timeout (it is started again
  // for the next document), kUnavailable when it cannot be started
  // (start_error says why).
  ReaderVerdict Read(std::span<const uint8_t> document, ReaderWants wants = ReaderWants::kWords,
                     std::string* made = nullptr) override;
  // Why the reader could not be started last (an errno; 0: it could).
  int start_error() const { return start_error_; }

 private:
  bool Start();
  // Ends the child: killed first when it may still run.
  void End(bool kill);

  std::string program_;
  std::chrono::milliseconds timeout_;
  pid_t pid_ = -1;
  int socket_ = -1;
  int last_signal_ = 0;  // what ended the last child that died
  int start_error_ = 0;  // why the last start failed (0: it did not)
};

}  // namespace tova::scan
