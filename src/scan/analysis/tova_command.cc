#include "scan/analysis/tova_command.h"

#include <cstdio>

#include "util/shell_words.h"

namespace tova::scan {

namespace {

// "y0\nn" as printf's format: a line end written as \n.
std::string PrintfFormat(const std::string& keys) {
  std::string format;
  for (char c : keys) format += c == '\n' ? std::string("\\n") : std::string(1, c);
  return format;
}

}  // namespace

std::string TovaCommand(const FileReport& report, const std::string& output) {
  // tova takes its first two arguments as names, whatever they look like.
  const std::string files = "tova " + ShellQuoted(report.path) + " " + ShellQuoted(output);
  switch (report.recommendation) {
    case Recommendation::kOrdinary:
      if (report.answers.empty()) return files;
      return "printf '" + PrintfFormat(report.answers) + "' | " + files;
    case Recommendation::kDrastic: {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(report.drastic_start.value_or(0)));
      return files + " -d" + hex;
    }
    case Recommendation::kNone:
    case Recommendation::kKeep:
    case Recommendation::kCannot:
      break;
  }
  return "";
}

}  // namespace tova::scan
