#include "app/program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <new>
#include <optional>

#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/fatal_error.h"
#include "app/file_dialog.h"
#include "app/prefix_questions.h"
#include "app/program_state.h"
#include "app/run_request.h"
#include "app/run_summary.h"
#include "app/signal_cleanup.h"
#include "repair/ordinary_way.h"
#include "surgery/drastic_surgery.h"
#include "surgery/start_selection.h"
#include "ui/session.h"
#include "ui/standard_terminal.h"
#include "ui/utf8.h"
#include "util/deadly_signals.h"
#include "util/fatal.h"
#include "util/file_names.h"
#include "util/outcome.h"
#include "util/text.h"

namespace tova::app {

namespace {

// True when name leads to the very file that standard output writes to, as
// /dev/stdout does: the console lines then keep out of the repaired bytes.
bool NamesStandardOutput(const std::string& name) {
  struct stat out;
  struct stat named;
  if (::fstat(STDOUT_FILENO, &out) != 0) return false;
  if (::stat(ResolveName(name).c_str(), &named) != 0) return false;
  return out.st_dev == named.st_dev && out.st_ino == named.st_ino;
}

// The request of the command line or the dialog; for Drastic Surgery
// without a start, the start chosen then, with the input open.
RunRequest GatherRequest(const std::vector<std::string>& arguments, ui::Session& session, ProgramState& state) {
  RunRequest request;
  if (arguments.size() >= 2) {
    request = CheckCommandLine(ParseCommandLine(arguments), session, state.input);
  } else {
    if (arguments.size() == 1) {
      if (ReadSingleArgument(arguments[0]) != SingleArgument::kMonochrome) PrintUsage(session);
      session.ForceMonochrome();
    }
    request = FileAndModeDialog(session, state.input);
  }
  if (request.drastic && !request.doc_start) {
    const std::optional<surgery::DocStart> start = surgery::ChooseDocStart(session, state.input);
    // Left without a choice: like N at a question, nothing is made.
    if (!start) throw ProgramEnd{kExitSuccess, "No start of text selected."};
    request.doc_start = start->doc_start;
    request.search_backward = start->search_backward;
  }
  return request;
}

void CreateOutputFile(const RunRequest& request, ProgramState& state) {
  const std::string& name = request.output_name;
  // Watched before it is made: the temporary file is made and recorded
  // with the signals held, so a signal finds it whole or not at all, while
  // the open of a FIFO that waits for its reader can still be interrupted.
  WatchOutputForSignals(name);
  if (const Status created = state.output.Create(name); !created.ok()) {
    FatalError("Unable to create output file", RefusedName("cannot create", name, created.failure().message));
  }
}

// A finished run: the repaired bytes take the output's name.
void FinishOutputFile(ProgramState& state) {
  DeadlySignalsHeld held;
  StopWatchingOutput();
  state.output.Finish();
}

// One dot per refill of the window. Damaged input can refill millions of
// times, so the dots are shown at most every 40 ms rather than with a
// terminal write each, and the time is read from the coarse clock: good to
// a few milliseconds, which a 40 ms rate needs, at a fraction of the cost of
// the precise one (which a virtual machine may have to ask its host for).
class ProgressDots {
 public:
  explicit ProgressDots(ui::Session& session) : session_(session) {}
  void Dot() {
    session_.ConsoleWrite(".");
    const int64_t now = NowMilliseconds();
    if (now - last_shown_ >= 40) {
      session_.ConsoleFlush();
      last_shown_ = now;
    }
  }

 private:
  static int64_t NowMilliseconds() {
#if defined(CLOCK_MONOTONIC_COARSE)
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0) {
      return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }
#endif
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  ui::Session& session_;
  int64_t last_shown_ = INT64_MIN / 2;  // the first dot is shown at once
};

// The engine gives up by returning a failure; the run then ends the way
// every fatal error does, with its message.
void EndOnFailure(const Status& status) {
  if (!status.ok()) FatalError(status.failure().message, status.failure().detail);
}

// A prefix that cannot be kept is the case Drastic Surgery is for: the
// second line says so, and how to find where the text starts.
std::string PrefixFailureHint(const Failure& failure) {
  if (failure.kind != FailureKind::kNegativePointer && failure.kind != FailureKind::kNoText) return failure.detail;
  return "the prefix cannot be kept: try Drastic Surgery (-d); tova-scan FILE suggests where the text starts";
}

// The line to print after DONE.
std::string RunOrdinaryWay(const RunRequest& request, ui::Session& session, ProgramState& state) {
  CreateOutputFile(request, state);
  MessageWindowQuestions questions(session);
  repair::StreamBuffers& buffers = *state.buffers;
  RepairTally tally;
  const Result<repair::DocumentText> text =
      repair::CopyCheckedPrefix(state.input, state.output, buffers, questions, &tally);
  if (!text.ok()) FatalError(text.failure().message, PrefixFailureHint(text.failure()));
  session.ConsoleWrite("Working.");
  session.ConsoleFlush();
  ProgressDots dots(session);
  buffers.window().set_on_refill([&dots] { dots.Dot(); });
  const Status repaired = repair::RepairText(buffers, state.scan, *text, &tally);
  buffers.window().set_on_refill(nullptr);
  EndOnFailure(repaired);
  FinishOutputFile(state);
  session.ConsoleWrite("\n");
  return OrdinaryWaySummary(request.output_name, tally);
}

// The line to print after DONE.
std::string RunDrasticSurgery(const RunRequest& request, ProgramState& state) {
  CreateOutputFile(request, state);
  surgery::SurgeryRequest surgery;
  surgery.doc_start = request.doc_start.value_or(0);
  surgery.search_backward = request.search_backward;
  surgery.use_donor = request.use_donor;
  surgery.donor_name = request.donor_name;
  const Result<surgery::SurgeryDone> done =
      surgery::RunDrasticSurgery(surgery, *state.buffers, state.input, state.output);
  EndOnFailure(done.status());
  FinishOutputFile(state);
  SurgerySummary summary;
  if (request.use_donor) summary.donor_name = request.donor_name;
  summary.copied_from = done->doc_start;
  summary.searched_backward = request.search_backward;
  summary.search_from = surgery.doc_start;
  summary.copied_nothing = done->doc_start < 0 || done->doc_start >= done->input_size;
  return DrasticSurgerySummary(request.output_name, summary);
}

void Run(const std::vector<std::string>& arguments, ui::Session& session, ProgramState& state) {
  session.ClearActiveArea();
  for (const std::string& line : BannerLines(kTitle, "Linux terminal edition")) session.ConsoleWrite(line + "\n");
  const RunRequest request = GatherRequest(arguments, session, state);
  const std::string summary =
      request.drastic ? RunDrasticSurgery(request, state) : RunOrdinaryWay(request, session, state);
  session.ConsoleWrite("DONE\n" + summary + "\n");
}

// --help and --version: their text on standard output, as any Unix tool
// gives it, with no banner and the terminal untouched. Nothing for any
// other command line.
std::optional<int> AnswerInformationRequest(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return std::nullopt;
  std::string text;
  switch (ReadSingleArgument(arguments[0])) {
    case SingleArgument::kHelp:
      for (const std::string& line : UsageLines()) text += line + "\n";
      break;
    case SingleArgument::kVersion:
      text = VersionLine() + "\n";
      break;
    case SingleArgument::kMonochrome:
    case SingleArgument::kOther:
      return std::nullopt;
  }
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    const int error = errno;
    std::fprintf(stderr, "tova: cannot write to standard output: %s\n", std::strerror(error));
    return kExitFatal;
  }
  return kExitSuccess;
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments) {
  if (const std::optional<int> answered = AnswerInformationRequest(arguments)) return *answered;
  ProgramState state;
  std::string failure_report;
  std::string fatal_message;
  std::string fatal_detail;
  int exit_code = kExitSuccess;
  // A reader that goes away (tova IN /dev/stdout | head) makes the write
  // fail with EPIPE, reported like any other refused write.
  std::signal(SIGPIPE, SIG_IGN);
  // A file size limit (ulimit -f) makes a write fail with EFBIG, reported
  // the same way, instead of killing the run with a temporary file left.
  std::signal(SIGXFSZ, SIG_IGN);
  // The terminal is restored on every way out: its session ends below, and
  // a signal or std::terminate restore it from their handlers.
  ui::StandardSession standard;
  ui::Session& session = standard.session();
  ReportWhatASignalLeaves();
  try {
    if (session.LineMode() && arguments.size() >= 2 && NamesStandardOutput(arguments[1])) {
      session.SetConsoleToStderr(true);
    }
    SetFatalErrorHandler([&session, &state](const std::string& message) { ShowFatalError(session, state, message); });
    Run(arguments, session, state);
  } catch (const FatalErrorExit& fatal) {
    fatal_message = fatal.message();
    fatal_detail = fatal.detail();
    exit_code = kExitFatal;
  } catch (const ProgramEnd& end) {
    exit_code = end.exit_code;
    failure_report = end.message;
  } catch (const ui::InputEnded&) {
    failure_report = "tova: keyboard input ended while a question was waiting for an answer";
    exit_code = kExitFatal;
  } catch (const IoFailure& failure) {
    failure_report = "tova: " + failure.Report();
    exit_code = failure.error_number() != 0 ? failure.error_number() : kShortWriteError;
  } catch (const std::bad_alloc&) {
    failure_report = "tova: out of memory";
    exit_code = kExitFatal;
  }
  SetFatalErrorHandler(nullptr);
  // A finished run has finished its output already; any other end keeps
  // what was written and leaves an existing file as it was otherwise.
  EndOutputOfFailedRun(state);
  try {
    session.Close();
  } catch (const std::exception&) {
    // The terminal is gone; nothing is left to restore.
  }
  // The pop-up has gone with the screen: the message stays on stderr, whole.
  std::vector<std::string> report;
  if (!fatal_message.empty() && !session.LineMode()) report.push_back("tova: FATAL ERROR: " + fatal_message);
  if (!fatal_detail.empty()) report.push_back("tova: " + fatal_detail);
  if (!failure_report.empty()) report.push_back(failure_report);
  if (const std::string kept = KeptBesideLine(state.output); !kept.empty()) report.push_back(kept);
  for (const std::string& line : report) std::fputs((ui::PlainLineText(line) + "\n").c_str(), stderr);
  std::fflush(stderr);
  return exit_code;
}

}  // namespace tova::app
