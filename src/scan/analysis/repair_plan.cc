/*
 * Turns a repair plan into repaired bytes, and into the words and the shell command that tell of
 * it. MakeRepair hands the plan to MakeWay, which runs the steps of its way; where strays are to
 * come out, the way's bytes go to memory first and StraysFinished works on them. Making a repair
 * reads plan.answers, while TovaCommand reads plan.keys, so whoever fills in a plan must make the
 * two agree.
 */
#include "scan/analysis/repair_plan.h"

#include <algorithm>

#include "repair/ordinary_way.h"
#include "scan/analysis/archive_answers.h"
#include "scan/analysis/kept_text.h"
#include "scan/analysis/trailer_lengths.h"
#include "scan/analysis/stray_items.h"
#include "util/fatal.h"
#include "surgery/drastic_surgery.h"
#include "util/shell_words.h"
#include "util/text.h"

namespace tova::scan {

namespace {

// "y0\nn" as printf's format: a line end written as \n.
std::string PrintfFormat(const std::string& keys) {
  std::string format;
  for (char c : keys) format += c == '\n' ? std::string("\\n") : std::string(1, c);
  return format;
}

}  // namespace

std::string_view RepairWayName(RepairWay way) {
  switch (way) {
    case RepairWay::kOrdinary:
      return "ordinary";
    case RepairWay::kDrastic:
      return "drastic";
    case RepairWay::kOrdinaryKeepingText:
      return "ordinary-keeping-text";
    case RepairWay::kOrdinaryMendingLengths:
      return "ordinary-mending-lengths";
    case RepairWay::kDrasticThenOrdinary:
      break;
  }
  // The last way breaks out to here, so the switch needs no default and a compiler can warn of a
  // way without a case; such a way would be given this name.
  return "drastic-then-ordinary";
}

std::optional<RepairWay> RepairWayNamed(std::string_view name) {
  // Each way must stand in this list: one left out has a name that cannot be read back.
  for (RepairWay way : {RepairWay::kOrdinary, RepairWay::kDrastic, RepairWay::kOrdinaryKeepingText,
                        RepairWay::kOrdinaryMendingLengths, RepairWay::kDrasticThenOrdinary}) {
    if (RepairWayName(way) == name) return way;
  }
  return std::nullopt;
}

std::string_view RepairWayText(RepairWay way) {
  switch (way) {
    case RepairWay::kOrdinary:
      return "the Ordinary Way";
    case RepairWay::kOrdinaryKeepingText:
      return "the Ordinary Way keeping text";
    case RepairWay::kOrdinaryMendingLengths:
      return "the Ordinary Way mending lengths from trailers";
    case RepairWay::kDrasticThenOrdinary:
      return "Drastic Surgery and the Ordinary Way";
    case RepairWay::kDrastic:
      break;
  }
  return "Drastic Surgery";
}

// Put as exceptions, so a new way counts as keeping the prefix unless it is named here.
bool KeepsThePrefix(RepairWay way) { return way != RepairWay::kDrastic && way != RepairWay::kDrasticThenOrdinary; }

namespace {

// The whole input, read.
std::vector<uint8_t> Whole(File& input) {
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(0, FileSize32(input))));
  input.Seek(0);
  // Cuts off what Read did not fill, or those bytes would pass as zeros of the document.
  bytes.resize(input.Read(bytes.data(), bytes.size()));
  return bytes;
}

// Keeps every repair the Ordinary Way makes.
class AllRepairs : public repair::RepairReport {
 public:
  void Record(const repair::Repair& repair) override { repairs.push_back(repair); }
  std::vector<repair::Repair> repairs;
};

// Repairs into memory first, since KeepDroppedText needs the finished bytes and the offsets of
// each drop in both input and output. The output is written only after the repair succeeds.
Status OrdinaryKeepingText(const RepairPlan& plan, File& input, File& output, repair::StreamBuffers& buffers) {
  const std::vector<uint8_t> bytes = Whole(input);
  ByteViewFile in(bytes, input.Name());
  MemoryFile repaired;
  ArchiveAnswers questions(plan.answers);
  AllRepairs repairs;
  if (const Status done = repair::RepairDocument(in, repaired, buffers, questions, &repairs); !done.ok()) return done;
  const std::vector<uint8_t> kept = KeepDroppedText(bytes, repaired.bytes(), repairs.repairs);
  output.Write(kept.data(), kept.size());
  return {};
}

// Where no length is mended, the bytes are the input's own and this comes to the plain Ordinary
// Way.
Status OrdinaryMendingLengths(const RepairPlan& plan, File& input, File& output, repair::StreamBuffers& buffers) {
  int mended = 0;
  const std::vector<uint8_t> bytes = MendLengthsFromTrailers(Whole(input), plan.start, mended);
  ByteViewFile in(bytes, input.Name());
  ArchiveAnswers questions(plan.answers);
  return repair::RepairDocument(in, output, buffers, questions);
}

Status DrasticSurgery(const RepairPlan& plan, File& input, File& output, repair::StreamBuffers& buffers) {
  surgery::SurgeryRequest request;
  // The request is given 32 bits, so plan.start must fit in them.
  request.doc_start = static_cast<int32_t>(plan.start);
  const Result<surgery::SurgeryDone> done = surgery::RunDrasticSurgery(request, buffers, input, output);
  if (!done.ok()) return done.failure();
  return {};
}

// The plan's answers play no part here, for the Ordinary Way reads what the surgery made, not the
// document's own prefix.
Status DrasticThenOrdinary(const RepairPlan& plan, File& input, File& output, repair::StreamBuffers& buffers) {
  MemoryFile rebuilt;
  if (const Status made = DrasticSurgery(plan, input, rebuilt, buffers); !made.ok()) return made;
  ByteViewFile in(rebuilt.bytes(), input.Name());
  // A sound default prefix: the Ordinary Way asks nothing of it.
  ArchiveAnswers questions(PrefixAnswers{});
  return repair::RepairDocument(in, output, buffers, questions);
}

Status MakeWay(const RepairPlan& plan, File& input, File& output, repair::StreamBuffers& buffers) {
  switch (plan.way) {
    case RepairWay::kOrdinaryKeepingText:
      return OrdinaryKeepingText(plan, input, output, buffers);
    case RepairWay::kOrdinaryMendingLengths:
      return OrdinaryMendingLengths(plan, input, output, buffers);
    case RepairWay::kOrdinary: {
      ArchiveAnswers questions(plan.answers);
      return repair::RepairDocument(input, output, buffers, questions);
    }
    case RepairWay::kDrastic:
      return DrasticSurgery(plan, input, output, buffers);
    case RepairWay::kDrasticThenOrdinary:
      return DrasticThenOrdinary(plan, input, output, buffers);
  }
  // Each way returns above. One added without its case would land here and count as done with
  // nothing written.
  return {};
}

}  // namespace

Status MakeRepair(const RepairPlan& plan, File& input, File& output, repair::StreamBuffers& buffers) {
  if (!plan.strays_out) return MakeWay(plan, input, output, buffers);
  MemoryFile made;
  if (const Status done = MakeWay(plan, input, made, buffers); !done.ok()) return done;
  // Nothing back means no byte changed, and the way's own bytes are written.
  const std::optional<std::vector<uint8_t>> finished = StraysFinished(made.bytes(), buffers);
  const std::vector<uint8_t>& bytes = finished ? *finished : made.bytes();
  output.Write(bytes.data(), bytes.size());
  return {};
}

Result<std::vector<uint8_t>> MakeRepair(const RepairPlan& plan, std::span<const uint8_t> input,
                                        repair::StreamBuffers& buffers) {
  ByteViewFile in(input);
  MemoryFile out;
  if (const Status made = MakeRepair(plan, in, out, buffers); !made.ok()) return made.failure();
  return std::move(out.bytes());
}

// A kDrastic plan with start 1234 and strays_out set gives "Drastic Surgery from 4D2 hex, stray
// bytes and codes taken out". Plans that mend lengths from different starts share one name, as the
// start is told only where the prefix is not kept.
std::string PlanName(const RepairPlan& plan) {
  std::string name(RepairWayText(plan.way));
  // Offsets a person reads are hex, as the hex view and tova's -d take them.
  if (!KeepsThePrefix(plan.way)) name += " from " + HexDigits(static_cast<uint64_t>(plan.start)) + " hex";
  if (plan.strays_out) name += ", stray bytes and codes taken out";
  return name;
}

std::string TovaCommand(const RepairPlan& plan, const std::string& input, const std::string& output) {
  // tova takes its first two arguments as names, whatever they look like.
  const std::string files = "tova " + ShellQuoted(input) + " " + ShellQuoted(output);
  // Tested before the way, since tova does not take strays out, whichever way made the bytes.
  if (plan.strays_out) return "";
  switch (plan.way) {
    case RepairWay::kOrdinary:
      if (plan.keys.empty()) return files;
      return "printf '" + PrintfFormat(plan.keys) + "' | " + files;
    case RepairWay::kOrdinaryKeepingText:
    case RepairWay::kOrdinaryMendingLengths:
      return "";
    case RepairWay::kDrasticThenOrdinary: {
      // For output OUT the file between is OUT.drastic. Each && goes on only after success, so rm
      // comes last and a failed second step leaves that file behind.
      const std::string between = ShellQuoted(output + ".drastic");
      return "tova " + ShellQuoted(input) + " " + between + " -d" + HexDigits(static_cast<uint32_t>(plan.start)) +
             " && tova " + between + " " + ShellQuoted(output) + " && rm " + between;
    }
    case RepairWay::kDrastic:
      break;
  }
  return files + " -d" + HexDigits(static_cast<uint32_t>(plan.start));
}

}  // namespace tova::scan
