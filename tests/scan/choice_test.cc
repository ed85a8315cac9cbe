// The choice of a repair, with made-up readings and a fake reader: the rules
// that decide between the file as it is and its repairs, without the field's
// reader in the process (this binary links none).

#include "scan/analysis/choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "repair/stream_buffers.h"
#include "scan/analysis/candidates.h"
#include "scan/analysis/evidence_decision.h"
#include "scan/analysis/triage.h"
#include "scan/reader/word_count.h"
#include "support/wp5_builder.h"
#include "util/little_endian.h"

namespace tova::scan {
namespace {

using test::Bytes;
using test::Cat;
using test::Text;

// What a triage finds in a document with a sound prefix and damage in its
// text.
Findings DamagedText() {
  Findings f;
  f.header = HeaderVerdict::kWp5;
  f.header_kind = HeaderKind::kSound;
  f.pointer = 100;
  f.prefix_size = 100;
  f.text_size = 900;
  f.index_chain = wp5::IndexChainVerdict{true, 1, -1, "", 100, 100};
  f.repair_count = 2;
  f.starts = {{100, StartBasis::kPointer}};
  return f;
}

// The same where the pointer is not trusted and the chain says the text
// starts at 140.
Findings DoubtedPointer() {
  Findings f = DamagedText();
  f.pointer = 300;
  f.prefix_size = 300;
  f.pointer_doubt = "text that no packet of the index chain names lies from 140 up to the document pointer";
  f.starts = {{140, StartBasis::kIndexChain}};
  f.repair_count = 0;
  return f;
}

ReaderVerdict Read(int64_t words) { return {ReaderStatus::kRead, words}; }
ReaderVerdict Status(ReaderStatus status) { return {status, 0}; }

Candidate Ordinary(ReaderVerdict reading, bool sound, int64_t strict, int64_t lost = 0, int64_t gone = 0) {
  Candidate c;
  c.plan.way = RepairWay::kOrdinary;
  c.reading = reading;
  c.scan = {sound, strict};
  c.words_lost = lost;
  c.words_gone = gone;
  if (lost > 0) c.lost_sample = "'Sluwe Sjaantje'";
  return c;
}

Candidate Drastic(int64_t start, ReaderVerdict reading, bool sound, int64_t strict, int64_t lost = 0) {
  Candidate c = Ordinary(reading, sound, strict, lost);
  c.plan = DrasticPlan({start, StartBasis::kIndexChain});
  return c;
}

struct ChoiceCase {
  const char* name;
  Findings findings;
  ReaderVerdict as_is;
  std::vector<Candidate> candidates;
  std::string recommendation;  // as reports name it
  int chosen;                  // -1: none
  std::string reason;          // a part of the reason
  DecidedBy by;
};

std::vector<ChoiceCase> Cases() {
  const Findings text = DamagedText();
  const Findings doubted = DoubtedPointer();
  Findings healthy = DamagedText();
  healthy.repair_count = 0;
  return {
      // A damaged word the reader shows as a word ("Xx") is no reason to
      // keep the damage: a tie of words goes to the repair.
      {"a tie goes to the repair", text, Read(73), {Ordinary(Read(71), true, 71, 0, 2)}, "ordinary", 0,
       "2 of them damage it drops", DecidedBy::kReader},
      {"two real words lost may be", text, Read(73), {Ordinary(Read(71), true, 71, 2)}, "ordinary", 0,
       "it lacks 2 words", DecidedBy::kReader},
      {"more are kept", text, Read(73), {Ordinary(Read(70), true, 70, 3)}, "keep", -1,
       "repair would lose 3 words: 'Sluwe Sjaantje'", DecidedBy::kReader},
      {"1% of a long document may go", text, Read(1000), {Ordinary(Read(990), true, 990, 10)}, "ordinary", 0, "",
       DecidedBy::kReader},
      // Strict words first: the copy that scans sound beats the one a
      // lenient reader gets a few more words from.
      {"strict words first", text, Read(80),
       {Ordinary(Read(76), true, 76), Drastic(100, Read(79), false, 30)}, "ordinary", 0, "", DecidedBy::kReader},
      {"then the reader's words", text, Read(80),
       {Ordinary(Read(76), true, 76), Drastic(100, Read(78), true, 76)}, "drastic", 1, "", DecidedBy::kReader},
      // Damage inside a code a strict reader does not read: its words are
      // alike, and the one that scans sound goes first.
      {"then the one that scans sound", text, Read(80),
       {Ordinary(Read(76), false, 76), Drastic(100, Read(76), true, 76)}, "drastic", 1, "", DecidedBy::kReader},
      {"then the evidence's way", text, Read(80),
       {Drastic(100, Read(76), true, 76), Ordinary(Read(76), true, 76)}, "ordinary", 1, "", DecidedBy::kReader},
      // An image-only document with a stray key: locked to the reader as it
      // is, read (no words) once the key is cleared.
      {"a locked file made readable", text, Status(ReaderStatus::kLocked), {Ordinary(Read(0), true, 0)},
       "ordinary", 0, "the file as it is is locked", DecidedBy::kReader},
      {"an unreadable file made readable", text, Status(ReaderStatus::kUnreadable), {Ordinary(Read(5), true, 5)},
       "ordinary", 0, "", DecidedBy::kReader},
      {"a candidate that crashes the reader", text, Read(40),
       {Ordinary(Status(ReaderStatus::kCrashed), true, 40)}, "keep", -1, "the reader reads no repair",
       DecidedBy::kReader},
      {"nothing reads at all", text, Status(ReaderStatus::kUnreadable),
       {Ordinary(Status(ReaderStatus::kUnreadable), true, 0)}, "cannot", -1, "the reader reads no repair",
       DecidedBy::kReader},
      {"no verdict", text, Status(ReaderStatus::kCrashed), {Ordinary(Status(ReaderStatus::kTimedOut), true, 9)},
       "ordinary", -1, "the reader gave no verdict", DecidedBy::kEvidence},
      {"too large", text, Status(ReaderStatus::kTooLarge), {}, "ordinary", -1, "too large for the reader",
       DecidedBy::kEvidence},
      // Read from another start, the file as it is reads codes as text: its
      // words do not line up, and only a surplus of them keeps it.
      {"another start: words do not line up", doubted, Read(220), {Drastic(140, Read(447), true, 447, 21)},
       "drastic", 0, "", DecidedBy::kReader},
      {"another start: a surplus keeps it", doubted, Read(500), {Drastic(140, Read(447), true, 447, 60)}, "keep",
       -1, "repair would lose words", DecidedBy::kReader},
      {"no damage found and read", healthy, Read(60), {}, "none", -1, "", DecidedBy::kEvidence},
  };
}

class ChoiceTable : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceTable, DecidesAsTheRulesSay) {
  const ChoiceCase& c = GetParam();
  Readings readings;
  readings.as_is = c.as_is;
  readings.candidates = c.candidates;
  const Decision evidence = EvidenceDecision(c.findings, false);
  const Decision d = Choose(c.findings, evidence, readings);
  EXPECT_EQ(RecommendationName(d.recommendation, d.plan), c.recommendation) << d.reason;
  EXPECT_EQ(d.chosen, c.chosen) << d.reason;
  EXPECT_NE(d.reason.find(c.reason), std::string::npos) << d.reason;
  EXPECT_EQ(d.by, c.by);
  if (d.repairs() && d.by == DecidedBy::kReader) {
    ASSERT_GE(d.chosen, 0);
    EXPECT_EQ(*d.plan, c.candidates[static_cast<size_t>(d.chosen)].plan);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChoiceTable, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ChoiceCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// A reader in memory: a document opens when its header has the signature,
// is locked when its key is set, and its text is the characters from its
// pointer on. Documents that hold the marker crash it when told to.
class FakeReader : public Reader {
 public:
  bool crash_on_repairs = false;
  int reads = 0;

  ReaderVerdict Read(std::span<const uint8_t> d, ReaderWants wants, std::string* made) override {
    ++reads;
    if (made != nullptr) made->clear();
    if (d.size() < 16 || d[0] != 0xFF || d[1] != 'W') return {ReaderStatus::kUnreadable, 0};
    if (ReadWord(&d[12]) != 0) return {ReaderStatus::kLocked, 0};
    std::string text;
    for (size_t at = ReadLong(&d[4]); at < d.size(); ++at) text += d[at] >= 0x20 && d[at] < 0x7F ? d[at] : ' ';
    if (crash_on_repairs && text.find("**FIX**") != std::string::npos) return {ReaderStatus::kCrashed, 0};
    if (wants == ReaderWants::kText && made != nullptr) *made = text;
    return {ReaderStatus::kRead, CountWords(text)};
  }
};

struct Weighing {
  Findings findings;
  Decision evidence;
  Weighed weighed;
  Decision decision;
};

Weighing Weigh(const Bytes& document, FakeReader& reader) {
  repair::StreamBuffers buffers;
  Weighing w;
  w.findings = TriageBytes(document, TriageOptions{}, buffers);
  w.evidence = EvidenceDecision(w.findings, false);
  w.weighed = ReadCandidates(w.findings, w.evidence, document, reader, buffers, false);
  w.decision = Choose(w.findings, w.evidence, w.weighed.readings);
  return w;
}

TEST(Weighing, AStrayKeyOnADocumentWithNoWordsIsCleared) {
  // A prefix and no words, as a document of pictures alone is.
  Bytes doc = test::IndexedDocument(Cat({test::FixedCode(0xC1), test::VarCodeOfLength(0xD0, 0, 40)}));
  test::SetWord(doc, 12, 0x0717);
  FakeReader reader;
  const Weighing w = Weigh(doc, reader);
  // Its repair keeps every byte of its text and reads sound: the file as it
  // is need not be read.
  EXPECT_EQ(w.weighed.readings.as_is.status, ReaderStatus::kNotRead);
  ASSERT_TRUE(w.decision.repairs()) << w.decision.reason;
  EXPECT_EQ(w.decision.plan->way, RepairWay::kOrdinary);
  EXPECT_EQ(w.decision.plan->keys, "n");
  const Candidate& chosen = w.weighed.readings.candidates[static_cast<size_t>(w.decision.chosen)];
  EXPECT_TRUE(chosen.scan.sound);
  EXPECT_EQ(chosen.reading.words, 0);
}

TEST(Weighing, WordsTakenWithABrokenCodeComeBackWithTheTextKept) {
  // A byte of text changed into a code byte: the Ordinary Way drops the
  // text up to the next code of its kind, the text-keeping candidate puts
  // it back.
  const Bytes text = Cat({Text("Sluwe Sjaantje sloeg de slome slager. "), {0xD1, 0x05},
                          Text("Sluwe Sjaantje sloeg de slome slager. "), test::VarCodeOfLength(0xD1, 0, 12),
                          Text("En nog een zin van tekst.")});
  const Bytes doc = test::IndexedDocument(text);
  FakeReader reader;
  const Weighing w = Weigh(doc, reader);
  ASSERT_GT(w.findings.codes_dropped, 0);
  ASSERT_TRUE(w.decision.repairs()) << w.decision.reason;
  EXPECT_EQ(w.decision.plan->way, RepairWay::kOrdinaryKeepingText) << w.decision.reason;
  const Candidate& chosen = w.weighed.readings.candidates[static_cast<size_t>(w.decision.chosen)];
  EXPECT_TRUE(chosen.scan.sound);
  EXPECT_EQ(chosen.words_lost, 0);
  EXPECT_EQ(chosen.words_gone, 0);
  // The plain Ordinary Way dropped the words: a strict reader gets fewer
  // from it, so it cannot be the best, and the reader need not read it.
  for (const Candidate& c : w.weighed.readings.candidates) {
    if (c.plan.way != RepairWay::kOrdinary) continue;
    EXPECT_LT(c.scan.strict_words, chosen.scan.strict_words);
    EXPECT_EQ(c.reading.status, ReaderStatus::kNotRead);
  }
}

TEST(Weighing, ALengthWordIsMendedFromItsTrailer) {
  Bytes code = test::VarCodeOfLength(0xD4, 0, 60, 0x11);
  test::SetWord(code, 2, 0x58);  // the head says 88, the trailer 60
  const Bytes doc = test::IndexedDocument(Cat({Text("Before the box. "), code, Text("After the box, more words.")}));
  FakeReader reader;
  const Weighing w = Weigh(doc, reader);
  ASSERT_TRUE(w.decision.repairs()) << w.decision.reason;
  EXPECT_EQ(w.decision.plan->way, RepairWay::kOrdinaryMendingLengths) << w.decision.reason;
  const std::vector<uint8_t>& made = w.weighed.made[static_cast<size_t>(w.decision.chosen)];
  const Bytes original = test::IndexedDocument(
      Cat({Text("Before the box. "), test::VarCodeOfLength(0xD4, 0, 60, 0x11), Text("After the box, more words.")}));
  EXPECT_EQ(made, original) << "the copy is the document as it was";
}

TEST(Weighing, ZerosTheRepairPassesInTheTextAreTakenOut) {
  // Damage to repair, and a wiped run inside the text that the Ordinary Way
  // passes: a strict reader stops there in its repair, not in the one that
  // takes the zeros out.
  const Bytes doc = test::IndexedDocument(
      Cat({Text("Dear Sir, "), {0xC9, 0xCA}, Text("thank you for "), Bytes(24, 0x00), Text("your letter of May.")}));
  FakeReader reader;
  const Weighing w = Weigh(doc, reader);
  ASSERT_TRUE(w.decision.repairs()) << w.decision.reason;
  const Candidate& chosen = w.weighed.readings.candidates[static_cast<size_t>(w.decision.chosen)];
  EXPECT_TRUE(chosen.plan.strays_out) << w.decision.reason;
  EXPECT_EQ(TovaCommand(chosen.plan, "in", "out"), "");
  const std::vector<uint8_t>& made = w.weighed.made[static_cast<size_t>(w.decision.chosen)];
  EXPECT_EQ(std::count(made.begin() + ReadLong(&made[4]), made.end(), 0), 0);
  for (const Candidate& c : w.weighed.readings.candidates) {
    if (!c.plan.strays_out) {
      EXPECT_LT(c.scan.strict_words, chosen.scan.strict_words);
    }
  }
}

TEST(Weighing, RepairsThatCrashTheReaderLeaveTheFileAsItIs) {
  const Bytes doc = test::IndexedDocument(Cat({Text("Dear Sir, "), {0xC9, 0xCA}, Text("yours faithfully.")}));
  FakeReader reader;
  reader.crash_on_repairs = true;
  const Weighing w = Weigh(doc, reader);
  EXPECT_EQ(w.decision.recommendation, Recommendation::kKeep) << w.decision.reason;
  ASSERT_FALSE(w.weighed.readings.candidates.empty());
  for (const Candidate& c : w.weighed.readings.candidates) EXPECT_EQ(c.reading.status, ReaderStatus::kCrashed);
}

TEST(Weighing, ASoundDocumentIsReadOnceAndNothingIsMade) {
  const Bytes doc = test::IndexedDocument(Text("A sound paragraph of a letter."));
  FakeReader reader;
  const Weighing w = Weigh(doc, reader);
  EXPECT_EQ(reader.reads, 1);
  EXPECT_TRUE(w.weighed.readings.candidates.empty());
  EXPECT_EQ(w.decision.recommendation, Recommendation::kNone);
}

}  // namespace
}  // namespace tova::scan
