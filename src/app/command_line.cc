/*
 * Turns the program's arguments into a RunRequest in two steps. ParseCommandLine looks at the
 * strings alone and records the first argument it cannot read instead of reporting it;
 * CheckCommandLine then compares and opens files and ends the run at the first problem. A lone
 * argument goes through ReadSingleArgument instead, and the caller acts on the answer. The usage
 * lines serve both --help and the usage error.
 */
#include "app/command_line.h"

#include "app/exit_codes.h"

#include "util/fatal.h"
#include "util/file_names.h"
#include "util/text.h"

namespace tova::app {

namespace {

bool IsOptionPrefix(char c) { return c == '-' || c == '/'; }

// "/mnt/usb/donor.wp" is a path, not the option /m: a further "/" shows it.
// The DOS forms /d1F40, /m and /gDONOR.WP hold none.
bool IsAbsolutePath(const std::string& argument) {
  // Reads the first character, so the argument must not be empty. A donor path with a slash needs
  // the dash form: -g/tmp/a.wp is an option, while /g/tmp/a.wp counts as a path.
  return argument[0] == '/' && argument.find('/', 1) != std::string::npos;
}

char OptionLetter(const std::string& argument) {
  // A lone "-" or "/" has no letter; the zero matches no option, so it ends up as the bad
  // argument.
  return argument.size() < 2 ? '\0' : UpperCase(argument.substr(1, 1))[0];
}

}  // namespace

bool IsMonochromeRequest(std::string_view argument) {
  return argument.size() >= 2 && IsOptionPrefix(argument[0]) && (argument[1] == 'm' || argument[1] == 'M');
}

SingleArgument ReadSingleArgument(std::string_view argument) {
  if (argument == "--help") return SingleArgument::kHelp;
  if (argument == "--version") return SingleArgument::kVersion;
  if (IsMonochromeRequest(argument)) return SingleArgument::kMonochrome;
  return SingleArgument::kOther;
}

const std::string& VersionLine() {
  static const std::string line = std::string("tova (TOVA) ") + TOVA_VERSION;
  return line;
}

const std::vector<std::string>& UsageLines() {
  // Lines carry no line end; whoever prints them adds it. The blanks keep the columns: 8 plus the
  // 9 characters of "option : " puts the letters at 17, and "-d  " puts their text at 21.
  static const std::vector<std::string> lines = {
      "Usage: >TOVA",
      "OR >TOVA Infile Outfile [-d[hex]] [-s] [-gfilespec] [-m]",
      std::string(8, ' ') + "default: The Ordinary Way",
      std::string(8, ' ') + "option : -d  for Drastic Surgery",
      std::string(21, ' ') + "hex is hex digits for offset of",
      std::string(21, ' ') + "start of text of document.  It is",
      std::string(21, ' ') + "optional even if you use -d.  If you",
      std::string(21, ' ') + "leave it out, TOVA will use the offset",
      std::string(21, ' ') + "it finds in the file or present a hex",
      std::string(21, ' ') + "display of the file so you can select",
      std::string(21, ' ') + "the appropriate offset",
      std::string(17, ' ') + "-s  with -d and hex: first search backward",
      std::string(21, ' ') + "from hex for codes to save",
      "",
      std::string(17, ' ') + "-g  for drastic surgery, use prefix of",
      std::string(21, ' ') + "filespec",
      std::string(17, ' ') + "-m  forces monochrome on color adaptors, in",
      std::string(21, ' ') + "case you do not like TOVA's colors",
      std::string(17, ' ') + "--help     this text",
      std::string(17, ' ') + "--version  the version of TOVA",
  };
  return lines;
}

void PrintUsage(ui::Session& session) {
  for (const std::string& line : UsageLines()) session.ConsoleWrite(line + "\n");
  // Leaves by exception, so nothing after a call to this runs.
  throw ProgramEnd{kExitUsage};
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  // The first two arguments are names by position, even if they look like options; at() throws if
  // either is absent.
  line.input_name = arguments.at(0);
  line.output_name = arguments.at(1);
  for (size_t i = 2; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const char letter =
        argument.empty() || !IsOptionPrefix(argument[0]) || IsAbsolutePath(argument) ? '\0' : OptionLetter(argument);
    const std::string value = argument.size() > 2 ? argument.substr(2) : "";
    if (letter == 'D') {
      line.drastic = true;
      // A bare -d stores an empty value, so "-d1F40 -d" forgets the offset and the start is chosen
      // later.
      line.start_hex_text = value;
    } else if (letter == 'S' && value.empty()) {
      line.search_backward = true;
    } else if (letter == 'G') {
      line.donor_given = true;
      line.donor_name = value;
    } else if (letter == 'M') {
      line.monochrome = true;
    } else {
      line.bad_argument = argument;
      // The flag is needed because the bad argument can itself be an empty string.
      line.has_bad_argument = true;
      const std::string& previous = arguments[i - 1];
      // From i = 3 on, the argument before is an option and not the output name. For "IN OUT -d
      // 1F40" the previous "-d" has no value of its own, giving "-d1F40". A value that starts with
      // "/" or "-" gets no such hint.
      const bool takes_value = i > 2 && previous.size() == 2 && IsOptionPrefix(previous[0]) &&
                               (OptionLetter(previous) == 'D' || OptionLetter(previous) == 'G');
      if (takes_value && !argument.empty() && !IsOptionPrefix(argument[0])) line.attached_form = previous + argument;
      break;
    }
  }
  return line;
}

RunRequest CheckCommandLine(const CommandLine& line, ui::Session& session, PosixFile& input) {
  RunRequest request;
  request.input_name = line.input_name;
  request.output_name = line.output_name;
  request.drastic = line.drastic;
  if (SameFile(request.input_name, request.output_name)) FatalError("Input and output files must be different");
  // Set before the bad argument is reported, so that message already appears in monochrome.
  if (line.monochrome) session.ForceMonochrome();
  if (line.has_bad_argument) {
    const std::string detail =
        line.attached_form.empty() ? "" : "an option's value is attached to its letter: " + line.attached_form;
    FatalError("Error in command line parameter: " + line.bad_argument, detail);
  }
  // A donor dropped here also escapes the -g without -d error below, which tests use_donor and not
  // donor_given.
  request.use_donor = line.donor_given && !SameFile(request.input_name, line.donor_name) &&
                      !SameFile(request.output_name, line.donor_name);
  request.donor_name = line.donor_name;

  if (const Status opened = input.OpenForReading(request.input_name); !opened.ok()) {
    FatalError("Problem opening input file", RefusedName("cannot open", request.input_name, opened.failure().message));
  }
  if (request.use_donor && !request.drastic) FatalError("-g option valid only for Drastic Surgery, but -d not used");
  std::string hex = line.start_hex_text;
  // An empty value leaves doc_start unset, which for Drastic Surgery makes the caller ask for the
  // start. The digits are checked before they are converted.
  if (!hex.empty()) {
    if (!IsHexText(hex)) FatalError("Invalid hex string: " + hex);
    request.doc_start = HexTextToValue(hex);
  }
  // The search the hex view asks for, given ahead: a script repeats a run
  // made in the view.
  if (line.search_backward && !request.doc_start) FatalError("-s option valid only with -d and hex digits");
  request.search_backward = line.search_backward;
  return request;
}

}  // namespace tova::app
