/*
 * Has libwpd judge and read a document held in memory, and counts the words of the text it
 * extracts. ReadWithLibwpd tests the format before it parses, and reports through a verdict whose
 * status ReaderStatusName turns into a word.
 */
#include "scan/wp5_reader.h"

#include <libwpd/libwpd.h>
#include <librevenge-generators/librevenge-generators.h>
#include <librevenge-stream/librevenge-stream.h>
#include <librevenge/librevenge.h>

#include "scan/word_count.h"

namespace tova::scan {

std::string_view ReaderStatusName(ReaderStatus status) {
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
    case ReaderStatus::kNotRead:
      return "not-read";
  }
  // Reached only by a value outside the cases above, such as one cast from an integer.
  return "not-read";
}

ReaderVerdict ReadWithLibwpd(const uint8_t* bytes, size_t size) {
  ReaderVerdict verdict;
  // Stands for every early return below that sets no other status, a failed parse included.
  verdict.status = ReaderStatus::kUnreadable;
  // The stream takes an unsigned length, so the cast would cut a larger size: 0x100000005 would
  // become 5.
  if (size == 0 || size > 0xFFFFFFFFu) return verdict;
  librevenge::RVNGStringStream input(bytes, static_cast<unsigned>(size));
  // As the reader's own text tool does: a file it is not confident of is
  // not one it reads, and a protected one cannot be read without its
  // password.
  const libwpd::WPDConfidence confidence = libwpd::WPDocument::isFileFormatSupported(&input);
  if (confidence == libwpd::WPD_CONFIDENCE_SUPPORTED_ENCRYPTION ||
      confidence == libwpd::WPD_CONFIDENCE_UNSUPPORTED_ENCRYPTION) {
    verdict.status = ReaderStatus::kLocked;
    return verdict;
  }
  if (confidence != libwpd::WPD_CONFIDENCE_EXCELLENT) return verdict;
  librevenge::RVNGString text;
  librevenge::RVNGTextTextGenerator generator(text, false);
  if (libwpd::WPDocument::parse(&input, &generator, nullptr) != libwpd::WPD_OK) return verdict;
  verdict.status = ReaderStatus::kRead;
  // size() counts bytes where len() counts characters; the view needs the bytes of the UTF-8 text.
  verdict.words = CountWords(std::string_view(text.cstr(), text.size()));
  return verdict;
}

}  // namespace tova::scan
