#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/run_request.h"
#include "ui/session.h"
#include "util/file.h"

namespace tova::app {

// Thrown to end the program in an orderly way (the usage text, giving up in
// the dialog or the hex view) with the given exit code, and a line for
// standard error once the screen is handed back, if any. Caught in main
// only.
struct ProgramEnd {
  int exit_code;
  std::string message = {};
};

// A single argument of at least two characters whose first is "-" or "/"
// and whose second is m or M: -m, /M and -mono all ask for monochrome.
bool IsMonochromeRequest(std::string_view argument);

// What a single argument asks for: the usage text or the version alone
// (--help, --version, both exact), the dialog in monochrome, or, for any
// other, the usage text as a mistake.
enum class SingleArgument { kHelp, kVersion, kMonochrome, kOther };
SingleArgument ReadSingleArgument(std::string_view argument);

// The lines of the usage text.
const std::vector<std::string>& UsageLines();
// Prints the usage text on the console and ends the program with
// kExitUsage: a single argument that asks for nothing TOVA does (an output
// name forgotten) must not pass for a repair.
[[noreturn]] void PrintUsage(ui::Session& session);
// The line of --version: "tova (TOVA) 3.0.0".
const std::string& VersionLine();

// `tova Infile Outfile [-d[hex]] [-s] [-gfilespec] [-m]` as written, read
// without looking at any file. Options are read in turn up to the first
// argument that is none; a later option replaces an earlier one of its
// letter.
struct CommandLine {
  std::string input_name;
  std::string output_name;
  bool drastic = false;
  std::string start_hex_text;  // the value of the last -d, as given
  bool search_backward = false;  // -s
  bool donor_given = false;
  std::string donor_name;      // the value of the last -g
  bool monochrome = false;     // a -m came before any bad argument
  std::string bad_argument;    // the first argument that is no option
  bool has_bad_argument = false;
  // The bad argument is the value of the option before it, parted from its
  // letter by a blank: "-d 1F40" meant -d1F40, written here.
  std::string attached_form;
};
// arguments: without the program name, at least two.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Checks what the command line names and settles the run, in the order its
// messages come, each through FatalError: "Input and output files must be
// different", "Error in command line parameter: ..." (with a second line
// where a value was parted from its letter), "Problem opening input file"
// (the input is opened here, into input), "-g option valid only for Drastic
// Surgery, but -d not used", "Invalid hex string: ...", "-s option valid
// only with -d and hex digits". A -g
// that names the input or the output is dropped without a message. The
// monochrome request takes effect once the names are found to differ.
RunRequest CheckCommandLine(const CommandLine& line, ui::Session& session, PosixFile& input);

}  // namespace tova::app
