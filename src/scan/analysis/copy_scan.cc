/*
 * Judges a document by structure alone. Both ScanCopy forms run the triage, ask the evidence
 * whether anything needs doing, and pass the same findings on to StrictWords, which flattens the
 * text into plain characters and counts their words. Findings and bytes must belong to the same
 * document, since the offsets in the one steer the walk through the other.
 */
#include "scan/analysis/copy_scan.h"

#include <algorithm>
#include <string>

#include "scan/analysis/evidence_decision.h"
#include "scan/analysis/text_items.h"
#include "scan/analysis/triage.h"
#include "scan/reader/word_count.h"

namespace tova::scan {

namespace {

// A character a code stands for, in a word: any letter will do.
constexpr char kCodedCharacter = '\x80';
constexpr uint8_t kExtendedCharacter = 0xC0;

}  // namespace

int64_t StrictWords(std::span<const uint8_t> bytes, const Findings& f) {
  const bool opens = f.header == HeaderVerdict::kWp5 && f.header_kind == HeaderKind::kSound &&
                     f.pointer_doubt.empty() && f.answer_keys.empty() && f.prefix_size.has_value();
  if (!opens) return 0;
  const auto size = static_cast<int64_t>(bytes.size());
  const int64_t stop = f.first_damage >= 0 ? std::min(f.first_damage, size) : size;
  std::string text;
  // Damage before the text start makes the difference negative; without the clamp the cast would
  // ask for an enormous size.
  text.reserve(static_cast<size_t>(std::max<int64_t>(0, stop - *f.prefix_size)));
  // Codes above 0xC0 add nothing, so letters on either side join: "ab", such a code, "cd" gives
  // "abcd", where a 0x0A between them gives "ab cd".
  for (int64_t at = *f.prefix_size; at < stop; at += TextItemSize(bytes, at)) {
    const uint8_t b = bytes[static_cast<size_t>(at)];
    if (b == 0x00) break;  // WordPerfect reads no further (stray_items.h)
    if (b >= 0x20 && b <= 0x7E) {
      text += static_cast<char>(b);
    } else if (b <= 0xBF) {
      // Line and page ends, and the codes of one byte: between words.
      text += ' ';
    } else if (b == kExtendedCharacter) {
      text += kCodedCharacter;
    }
  }
  return CountWords(text);
}

CopyVerdict ScanCopy(std::span<const uint8_t> bytes, repair::StreamBuffers& buffers) {
  const Findings f = TriageBytes(bytes, TriageOptions{}, buffers);
  CopyVerdict verdict;
  verdict.sound = EvidenceDecision(f, false).recommendation == Recommendation::kNone && !f.unreadable();
  verdict.strict_words = StrictWords(bytes, f);
  return verdict;
}

CopyVerdict ScanCopy(const std::string& path, repair::StreamBuffers& buffers) {
  FileReport report;
  report.listing.path = path;
  HeldBytes held;
  InputOpener opener;
  TriageFile(report, TriageOptions{}, buffers, held, opener);
  CopyVerdict verdict;
  verdict.sound =
      !report.unreadable() && EvidenceDecision(report.findings, false).recommendation == Recommendation::kNone;
  // A file not held whole leaves strict_words at 0, which then means not counted.
  if (held.whole) verdict.strict_words = StrictWords(held.bytes, report.findings);
  return verdict;
}

}  // namespace tova::scan
