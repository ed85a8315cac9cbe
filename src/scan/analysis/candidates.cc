#include "scan/analysis/candidates.h"

#include <algorithm>
#include <string>

#include "repair/ordinary_way.h"
#include "scan/analysis/archive_answers.h"
#include "surgery/drastic_surgery.h"
#include "util/fatal.h"
#include "util/text.h"
#include "wp5/prefix.h"

namespace tova::scan {

namespace {

std::vector<uint8_t> WholeFile(File& input) {
  const int64_t size = FileSize32(input);
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(size, 0)));
  input.Seek(0);
  bytes.resize(input.Read(bytes.data(), bytes.size()));
  return bytes;
}

// The prefix as it stands is not to be trusted: Drastic Surgery may do
// better. So it is too where no damage was found but the reader cannot
// read the file: what it stumbles on lies in the prefix, where the checks
// see only the chain's frame.
bool PrefixInDoubt(const FileReport& r) {
  return r.header_kind != HeaderKind::kSound || !r.pointer_doubt.empty() || !r.prefix_size.has_value() ||
         (r.index_chain && !r.index_chain->sound) ||
         (r.recommendation == Recommendation::kNone && !r.input_reading.read());
}

std::string WayName(const Candidate& c) {
  if (c.way == Recommendation::kOrdinary) return "the Ordinary Way";
  return "Drastic Surgery from " + GroupedNumberText(c.start.value_or(0));
}

std::string Words(int64_t n) { return GroupedNumberText(n) + (n == 1 ? " word" : " words"); }

// The words the file as it is gives from bytes that its chain lays out as
// prefix: where the pointer lies inside the prefix, the reader reads packet
// data (style names, printer names) as text, and those are no words of the
// document. Read as a document of their own behind the default prefix.
int64_t WordsFromThePrefix(const FileReport& report, const std::vector<uint8_t>& bytes, ReaderChild& reader) {
  if (report.pointer_doubt.empty() || !report.pointer || *report.pointer < wp5::kHeaderSize) return 0;
  for (const TextStart& start : report.starts) {
    if (start.basis != StartBasis::kIndexChain || *report.pointer >= start.offset) continue;
    const auto& prefix = wp5::DefaultPrefix();
    std::vector<uint8_t> misread(prefix.begin(), prefix.end());
    misread.insert(misread.end(), bytes.begin() + *report.pointer,
                   bytes.begin() + std::min<int64_t>(start.offset, static_cast<int64_t>(bytes.size())));
    const ReaderVerdict v = reader.Read(misread);
    return v.read() ? v.words : 0;
  }
  return 0;
}

}  // namespace

bool WantsReader(const FileReport& report, bool assume_wp5, bool read_sound) {
  if (report.unreadable() || report.header == HeaderVerdict::kLocked) return false;
  if (report.header_kind == HeaderKind::kNone && !assume_wp5) return false;
  switch (report.recommendation) {
    case Recommendation::kOrdinary:
    case Recommendation::kDrastic:
      return true;
    case Recommendation::kCannot:
      return !report.starts.empty();
    case Recommendation::kNone:
      // Where no damage was found the reader is not asked: that costs it a
      // parse of every sound file, about a hundred times the scan's own
      // cost (read_sound asks it all the same).
      return read_sound && report.header_kind == HeaderKind::kSound;
    case Recommendation::kKeep:
      break;
  }
  return false;
}

void WeighCandidates(FileReport& report, File& input, repair::StreamBuffers& buffers, ReaderChild& reader,
                     bool assume_wp5) {
  const std::vector<uint8_t> bytes = WholeFile(input);
  report.input_reading = reader.Read(bytes);
  if (report.input_reading.status == ReaderStatus::kTooLarge) {
    report.reason = "too large for the reader: the way is the evidence's";
    return;
  }
  if (report.recommendation == Recommendation::kNone) {
    // No damage found, and the reader agrees (or was not to be had).
    const ReaderStatus status = report.input_reading.status;
    if (status != ReaderStatus::kUnreadable && status != ReaderStatus::kCrashed &&
        status != ReaderStatus::kTimedOut) {
      return;
    }
  }

  std::vector<Candidate>& candidates = report.candidates;
  // The Ordinary Way with the answers found: where the pointer names the
  // start of text (from anywhere else it walks the prefix as text).
  const bool pointer_usable = report.pointer_doubt.empty() || report.header_kind == HeaderKind::kNone;
  if (report.prefix_size.has_value() && report.message.empty() && pointer_usable) {
    std::vector<uint8_t> repaired = RepairInMemory(report, Recommendation::kOrdinary, 0, bytes, buffers, assume_wp5);
    if (!repaired.empty()) {
      Candidate c;
      c.way = Recommendation::kOrdinary;
      c.answers = report.answers;
      c.reading = reader.Read(repaired);
      candidates.push_back(std::move(c));
    }
  }
  if (PrefixInDoubt(report)) {
    for (const TextStart& start : report.starts) {
      std::vector<uint8_t> repaired =
          RepairInMemory(report, Recommendation::kDrastic, start.offset, bytes, buffers, assume_wp5);
      if (repaired.empty()) continue;
      Candidate c;
      c.way = Recommendation::kDrastic;
      c.start = start.offset;
      c.basis = start.basis;
      c.reading = reader.Read(repaired);
      candidates.push_back(std::move(c));
    }
  }

  // A verdict: the reader read the file or a repair, or refused one; a
  // crash, a hang or no reader at all is none.
  auto verdict = [](const ReaderVerdict& v) {
    return v.read() || v.status == ReaderStatus::kUnreadable || v.status == ReaderStatus::kLocked;
  };
  bool judged = verdict(report.input_reading);
  // Of candidates the reader gets as many words from, the evidence's own
  // way wins: its start where it is Drastic Surgery, else the Ordinary Way.
  auto rank = [&report](const Candidate& c) {
    if (report.recommendation == Recommendation::kDrastic) {
      return c.way == Recommendation::kDrastic && c.start == report.drastic_start ? 0 : 1;
    }
    return c.way == Recommendation::kOrdinary ? 0 : 1;
  };
  int best = -1;
  for (size_t k = 0; k < candidates.size(); ++k) {
    const Candidate& c = candidates[k];
    judged = judged || verdict(c.reading);
    if (!c.reading.read()) continue;
    const Candidate* held = best < 0 ? nullptr : &candidates[static_cast<size_t>(best)];
    if (held == nullptr || c.reading.words > held->reading.words ||
        (c.reading.words == held->reading.words && rank(c) < rank(*held))) {
      best = static_cast<int>(k);
    }
  }
  if (!judged) {
    report.reason = "the reader gave no verdict: the way is the evidence's";
    return;
  }
  const int64_t from_prefix = report.input_reading.read() ? WordsFromThePrefix(report, bytes, reader) : 0;
  const int64_t input_words =
      report.input_reading.read() ? std::max<int64_t>(0, report.input_reading.words - from_prefix) : 0;
  std::string as_is = report.input_reading.read() ? "the file as it is gives " + Words(input_words)
                                                  : "the file as it is is unreadable";
  if (from_prefix > 0) as_is += " (and " + Words(from_prefix) + " from its prefix)";
  if (best < 0 || candidates[static_cast<size_t>(best)].reading.words == 0) {
    report.recommendation = input_words > 0 ? Recommendation::kKeep : Recommendation::kCannot;
    report.drastic_start.reset();
    report.reason = "no repair gives the reader a word; " + as_is;
    return;
  }
  const Candidate& chosen = candidates[static_cast<size_t>(best)];
  // Where the prefix is sound, the file as it is reads its text from the
  // right place: a repair must give more words to be worth a copy. Where it
  // is in doubt, the file as it is reads from a misplaced start, and what it
  // gives beyond the repair is what damaged bytes look like as text (a
  // token or two); only a clear surplus keeps it.
  const int64_t kept_above = PrefixInDoubt(report) ? std::max<int64_t>(2, chosen.reading.words / 100) : -1;
  if (input_words > chosen.reading.words + kept_above) {
    report.recommendation = Recommendation::kKeep;
    report.drastic_start.reset();
    report.reason = std::string(input_words > chosen.reading.words ? "repair would lose words: "
                                                                    : "repair would gain no words: ") +
                    as_is + ", the best repair (" + WayName(chosen) + ") " + Words(chosen.reading.words);
    return;
  }
  report.chosen = best;
  report.recommendation = chosen.way;
  if (chosen.way == Recommendation::kDrastic) {
    report.drastic_start = chosen.start;
    report.start_basis = chosen.basis;
  } else {
    report.drastic_start.reset();
    report.start_basis.reset();
  }
  report.reason = "the reader gets the most words from " + WayName(chosen) + ": " + Words(chosen.reading.words) +
                  "; " + as_is;
}

std::vector<uint8_t> RepairInMemory(const FileReport& report, Recommendation way, int64_t start,
                                    const std::vector<uint8_t>& input, repair::StreamBuffers& buffers,
                                    bool assume_wp5) {
  MemoryFile in(input);
  MemoryFile out;
  if (way == Recommendation::kOrdinary) {
    PrefixAnswers answers = report.prefix_answers;
    answers.wp5 = assume_wp5 || report.header_kind != HeaderKind::kNone;
    ArchiveAnswers questions(answers);
    if (!repair::RepairDocument(in, out, questions).ok()) return {};
  } else {
    surgery::SurgeryRequest request;
    request.doc_start = static_cast<int32_t>(start);
    if (!surgery::RunDrasticSurgery(request, buffers, in, out).ok()) return {};
  }
  return std::move(out.bytes());
}

}  // namespace tova::scan
