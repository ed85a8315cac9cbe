#include "app/program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>

#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/fatal_error.h"
#include "app/message_window.h"
#include "app/program_state.h"
#include "app/signal_cleanup.h"
#include "repair/ordinary_way.h"
#include "surgery/drastic_surgery.h"
#include "ui/toolkit.h"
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

void GatherRunSettings(const std::vector<std::string>& arguments, ProgramState& state) {
  if (arguments.size() >= 2) {
    ParseCommandLine(arguments, state);
    return;
  }
  if (arguments.size() == 1 && IsMonochromeRequest(arguments[0])) ui::ForceMonochrome();
  // The interactive dialog is not built yet; without two file names the
  // usage text tells what to type.
  PrintUsage();
}

void CreateOutputFile(ProgramState& state) {
  if (!state.output.CreateForWriting(state.settings.output_name)) FatalError("Unable to create output file");
  state.output_created = true;
  WatchOutputForSignals(state.output);
}

void CloseOutputFile(ProgramState& state) {
  StopWatchingOutput();
  state.output.Close();
}

// One dot per refill of the window. Damaged input can refill hundreds of
// thousands of times, so the dots are shown at most every 40 ms rather than
// with a terminal write each.
class ProgressDots {
 public:
  void Dot() {
    ui::ConsoleWrite(".");
    auto now = std::chrono::steady_clock::now();
    if (now - last_shown_ >= std::chrono::milliseconds(40)) {
      ui::ConsoleFlush();
      last_shown_ = now;
    }
  }

 private:
  std::chrono::steady_clock::time_point last_shown_{};
};

// The engine gives up by returning a failure; the run then ends the way
// every fatal error does, with its message.
void EndOnFailure(const Status& status) {
  if (!status.ok()) FatalError(status.failure().message);
}

void RunOrdinaryWay(ProgramState& state) {
  CreateOutputFile(state);
  MessageWindowQuestions questions;
  repair::StreamBuffers& buffers = *state.buffers;
  const Result<repair::DocumentText> text = repair::CopyCheckedPrefix(state.input, state.output, buffers, questions);
  EndOnFailure(text.status());
  ui::ConsoleWrite("Working.");
  ui::ConsoleFlush();
  ProgressDots dots;
  buffers.on_refill = [&dots] { dots.Dot(); };
  const Status repaired = repair::RepairText(buffers, state.scan, *text);
  buffers.on_refill = nullptr;
  EndOnFailure(repaired);
  CloseOutputFile(state);
  ui::ConsoleWrite("\n");
}

void RunDrasticSurgery(ProgramState& state) {
  CreateOutputFile(state);
  const RunSettings& s = state.settings;
  surgery::SurgeryRequest request;
  request.doc_start = s.doc_start;
  request.search_backward = s.search_backward;
  request.use_donor = s.use_prefix_file;
  request.donor_name = s.prefix_file_name;
  EndOnFailure(surgery::RunDrasticSurgery(request, *state.buffers, state.input, state.output).status());
  CloseOutputFile(state);
}

void Run(const std::vector<std::string>& arguments, ProgramState& state) {
  ui::ClearActiveArea();
  for (const std::string& line : BannerLines(kTitle, "Linux terminal edition")) ui::ConsoleWrite(line + "\n");
  state.settings.start_hex_text.clear();
  GatherRunSettings(arguments, state);
  if (state.settings.drastic_mode) {
    RunDrasticSurgery(state);
  } else {
    RunOrdinaryWay(state);
  }
  ui::ConsoleWrite("DONE\n");
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments) {
  ProgramState state;
  std::string failure_report;
  int exit_code = kExitSuccess;
  // A reader that goes away (tova IN /dev/stdout | head) makes the write
  // fail with EPIPE, reported like any other refused write.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    ui::InitToolkit();
    if (ui::LineMode() && arguments.size() >= 2 && NamesStandardOutput(arguments[1])) {
      ui::SetConsoleToStderr(true);
    }
    SetFatalErrorHandler([&state](const std::string& message) { ShowFatalError(state, message); });
    Run(arguments, state);
  } catch (const FatalErrorExit&) {
    exit_code = kExitFatal;
  } catch (const ProgramEnd& end) {
    exit_code = end.exit_code;
  } catch (const ui::InputEnded&) {
    RemoveOutputIfEmpty(state);
    failure_report = "tova: keyboard input ended while a question was waiting for an answer";
    exit_code = kExitFatal;
  } catch (const IoFailure& failure) {
    failure_report = "tova: " + failure.Report();
    exit_code = failure.error_number() != 0 ? failure.error_number() : kShortWriteError;
  } catch (const std::bad_alloc&) {
    RemoveOutputIfEmpty(state);
    failure_report = "tova: out of memory";
    exit_code = kExitFatal;
  }
  SetFatalErrorHandler(nullptr);
  StopWatchingOutput();
  try {
    ui::ShutdownToolkit();
  } catch (const std::exception&) {
    // The terminal is gone; nothing is left to restore.
  }
  if (!failure_report.empty()) {
    std::fputs((failure_report + "\n").c_str(), stderr);
    std::fflush(stderr);
  }
  return exit_code;
}

}  // namespace tova::app
