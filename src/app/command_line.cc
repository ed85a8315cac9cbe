#include "app/command_line.h"

#include "surgery/start_selection.h"
#include "ui/toolkit.h"
#include "util/fatal.h"
#include "util/file_names.h"
#include "util/text.h"

namespace tova::app {

namespace {

bool IsOptionPrefix(char c) { return c == '-' || c == '/'; }

// "/mnt/usb/donor.wp" is a path, not the option /m: a further "/" shows it.
// The DOS forms /d1F40, /m and /gDONOR.WP hold none.
bool IsAbsolutePath(const std::string& argument) {
  return argument[0] == '/' && argument.find('/', 1) != std::string::npos;
}

char OptionLetter(const std::string& argument) {
  return argument.size() < 2 ? '\0' : UpperCase(argument.substr(1, 1))[0];
}

}  // namespace

bool IsMonochromeRequest(std::string_view argument) {
  return argument.size() >= 2 && IsOptionPrefix(argument[0]) && (argument[1] == 'm' || argument[1] == 'M');
}

const std::vector<std::string>& UsageLines() {
  static const std::vector<std::string> lines = {
      "Usage: >TOVA",
      "OR >TOVA Infile Outfile [-d[hex]] [-gfilespec] [-m]",
      std::string(8, ' ') + "default: The Ordinary Way",
      std::string(8, ' ') + "option : -d  for Drastic Surgery",
      std::string(21, ' ') + "hex is hex digits for offset of",
      std::string(21, ' ') + "start of text of document.  It is",
      std::string(21, ' ') + "optional even if you use -d.  If you",
      std::string(21, ' ') + "leave it out, TOVA will use the offset",
      std::string(21, ' ') + "it finds in the file or present a hex",
      std::string(21, ' ') + "display of the file so you can select",
      std::string(21, ' ') + "the appropriate offset",
      "",
      std::string(17, ' ') + "-g  for drastic surgery, use prefix of",
      std::string(21, ' ') + "filespec",
      std::string(17, ' ') + "-m  forces monochrome on color adaptors, in",
      std::string(21, ' ') + "case you do not like TOVA's colors",
  };
  return lines;
}

void PrintUsage() {
  for (const std::string& line : UsageLines()) ui::ConsoleWrite(line + "\n");
  throw ProgramEnd{0};
}

void ParseCommandLine(const std::vector<std::string>& arguments, ProgramState& state) {
  RunSettings& s = state.settings;
  s.input_name = arguments.at(0);
  s.output_name = arguments.at(1);
  if (SameFile(s.input_name, s.output_name)) FatalError("Input and output files must be different");

  for (size_t i = 2; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.empty() || !IsOptionPrefix(argument[0]) || IsAbsolutePath(argument)) {
      FatalError("Error in command line parameter: " + argument);
    }
    std::string value = argument.size() > 2 ? argument.substr(2) : "";
    switch (OptionLetter(argument)) {
      case 'D':
        s.drastic_mode = true;
        s.start_hex_text = value;
        break;
      case 'G':
        s.use_prefix_file = true;
        s.prefix_file_name = value;
        if (SameFile(s.input_name, value) || SameFile(s.output_name, value)) s.use_prefix_file = false;
        break;
      case 'M':
        ui::ForceMonochrome();
        break;
      default:
        FatalError("Error in command line parameter: " + argument);
    }
  }

  if (!state.input.OpenForReading(s.input_name)) {
    FatalError("Problem opening input file", RefusedName("cannot open", s.input_name, state.input.FailureReason()));
  }
  if (s.use_prefix_file && !s.drastic_mode) {
    FatalError("-g option valid only for Drastic Surgery, but -d not used");
  }
  if (!s.start_hex_text.empty()) {
    if (!IsHexText(s.start_hex_text)) FatalError("Invalid hex string: " + s.start_hex_text);
  } else if (s.drastic_mode) {
    surgery::ChooseDocStart(s, *state.buffers, state.input);
  }
  if (!s.start_hex_text.empty()) s.doc_start = HexTextToValue(s.start_hex_text);
}

}  // namespace tova::app
