#include "app/signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string_view>

#include "ui/terminal_io.h"
#include "util/open_outputs.h"
#include "util/utf8.h"

namespace tova::app {

namespace {

// Where the run stands with its output, as the handler sees it.
enum class OutputStage : int {
  kNotYet,    // no output yet: a signal leaves nothing
  kWatched,   // the output may hold bytes
  kEnded,     // finished or abandoned by the run itself
};
std::atomic<OutputStage> stage{OutputStage::kNotYet};
static_assert(std::atomic<OutputStage>::is_always_lock_free, "the signal handler reads it");
// The run's output as the handler ended it (nullptr: none was open).
const PendingOutput* ended = nullptr;
FailedOutputEnd ended_as = FailedOutputEnd::kRemoved;
void NoteEnded(const PendingOutput& output, FailedOutputEnd end) {
  ended = &output;
  ended_as = end;
}
// The output's name as given, made plain for a line of stderr beforehand:
// the handler may not build strings.
char shown_name[PATH_MAX] = {};

// The report's line, made whole before it is written in one go, so that a
// terminal whose output is stopped holds up the end once at most. Static:
// the handler reports once.
class ReportLine {
 public:
  void Add(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) Put(*p);
  }
  // A path from the system with its control bytes as '?' (C0, DEL, the C1
  // controls in UTF-8 and the bytes 0x80-0x9F outside it), as PlainLineText
  // does, with no memory taken.
  void AddPlain(const char* path) {
    int continuations = 0;  // of the UTF-8 sequence under way
    for (const char* p = path; *p != '\0'; ++p) {
      const auto byte = static_cast<unsigned char>(*p);
      const auto next = static_cast<unsigned char>(p[1]);
      if (byte == 0xC2 && next >= 0x80 && next < 0xA0) {
        Put('?');
        ++p;
        continuations = 0;
        continue;
      }
      const bool continuation = byte >= 0x80 && byte < 0xC0 && continuations > 0;
      if (continuation) {
        --continuations;
      } else {
        continuations = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
      }
      const bool control = byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0 && !continuation);
      Put(control ? '?' : *p);
    }
  }
  void AddNumber(int value) {
    char digits[16];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0 && n < static_cast<int>(sizeof digits));
    while (n > 0) Put(digits[--n]);
  }
  std::string_view text() const { return {text_, length_}; }

 private:
  void Put(char c) {
    if (length_ < sizeof text_) text_[length_++] = c;
  }

  char text_[3 * PATH_MAX + 256] = {};
  size_t length_ = 0;
};
ReportLine report;

// "interrupted; ", "stopped by SIGTERM; ".
void AddCause(int signal_number) {
  if (signal_number == SIGINT) {
    report.Add("interrupted; ");
  } else if (signal_number == 0) {
    report.Add("stopped by an internal error; ");
  } else if (const char* abbreviation = sigabbrev_np(signal_number)) {
    report.Add("stopped by SIG");
    report.Add(abbreviation);
    report.Add("; ");
  } else {
    report.Add("stopped by signal ");
    report.AddNumber(signal_number);
    report.Add("; ");
  }
}

void ReportOnSignal(int signal_number) {
  if (stage.exchange(OutputStage::kEnded) == OutputStage::kEnded) return;
  if (ui::terminal::StderrLineOpen()) report.Add("\n");
  report.Add("tova: ");
  AddCause(signal_number);
  // The output, where it is open, ended as a failed run ends it.
  EndOpenOutputs(OpenOutputsEnd::kKeepWhatWasWritten, &NoteEnded);
  const PendingOutput* output = ended;
  const FailedOutputEnd end = output != nullptr ? ended_as : FailedOutputEnd::kRemoved;
  switch (end) {
    case FailedOutputEnd::kRemoved:
      report.Add("nothing written");
      break;
    case FailedOutputEnd::kNothing:
      // Not made yet, or written directly (a FIFO, a device, a file
      // written in place).
      if (output->fd < 0) {
        report.Add("nothing written");
      } else {
        report.Add("what was written went straight to '");
        report.Add(shown_name);
        report.Add("'");
      }
      break;
    case FailedOutputEnd::kTookName:
      report.Add("the partial repair is kept as '");
      report.Add(shown_name);
      report.Add("'");
      break;
    case FailedOutputEnd::kKeptBeside:
      report.Add("the partial repair is kept as '");
      report.AddPlain(output->kept_path);
      report.Add("'; '");
      report.AddPlain(output->final_path);
      report.Add("' is as it was");
      break;
  }
  report.Add("\n");
  ui::terminal::WriteFromHandler(STDERR_FILENO, report.text());
}

}  // namespace

void ReportWhatASignalLeaves() {
  stage.store(OutputStage::kNotYet);
  ui::terminal::SetSignalCleanup(&ReportOnSignal);
}

std::string KeptBesideLine(const OutputFile& output) {
  if (output.KeptAs().empty()) return "";
  return "tova: the partial repair is kept as '" + output.KeptAs() + "'; '" + output.FinalPath() + "' is as it was";
}

void WatchOutputForSignals(const std::string& name) {
  const std::string plain = PlainLineText(name);
  const size_t length = std::min(plain.size(), sizeof shown_name - 1);
  plain.copy(shown_name, length);
  shown_name[length] = '\0';
  stage.store(OutputStage::kWatched);
}

void StopWatchingOutput() { stage.store(OutputStage::kEnded); }

}  // namespace tova::app
