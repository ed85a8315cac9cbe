#include "scan/analysis/repair_plan.h"

#include "repair/ordinary_way.h"
#include "scan/analysis/archive_answers.h"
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
      break;
  }
  return "drastic";
}

Status MakeRepair(const RepairPlan& plan, File& input, File& output, repair::StreamBuffers& buffers) {
  switch (plan.way) {
    case RepairWay::kOrdinary: {
      ArchiveAnswers questions(plan.answers);
      return repair::RepairDocument(input, output, questions);
    }
    case RepairWay::kDrastic: {
      surgery::SurgeryRequest request;
      request.doc_start = static_cast<int32_t>(plan.start);
      const Result<surgery::SurgeryDone> done = surgery::RunDrasticSurgery(request, buffers, input, output);
      if (!done.ok()) return done.failure();
      return {};
    }
  }
  return {};
}

Result<std::vector<uint8_t>> MakeRepair(const RepairPlan& plan, std::span<const uint8_t> input,
                                        repair::StreamBuffers& buffers) {
  ByteViewFile in(input);
  MemoryFile out;
  if (const Status made = MakeRepair(plan, in, out, buffers); !made.ok()) return made.failure();
  return std::move(out.bytes());
}

std::string PlanName(const RepairPlan& plan) {
  switch (plan.way) {
    case RepairWay::kOrdinary:
      return "the Ordinary Way";
    case RepairWay::kDrastic:
      break;
  }
  return "Drastic Surgery from " + GroupedNumberText(plan.start);
}

std::string TovaCommand(const RepairPlan& plan, const std::string& input, const std::string& output) {
  // tova takes its first two arguments as names, whatever they look like.
  const std::string files = "tova " + ShellQuoted(input) + " " + ShellQuoted(output);
  switch (plan.way) {
    case RepairWay::kOrdinary:
      if (plan.keys.empty()) return files;
      return "printf '" + PrintfFormat(plan.keys) + "' | " + files;
    case RepairWay::kDrastic:
      break;
  }
  return files + " -d" + HexDigits(static_cast<uint32_t>(plan.start));
}

}  // namespace tova::scan
