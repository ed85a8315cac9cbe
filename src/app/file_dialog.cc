#include "app/file_dialog.h"

#include "app/command_line.h"
#include "app/message_window.h"
#include "app/output_name.h"
#include "surgery/start_selection.h"
#include "ui/pick_file.h"
#include "ui/toolkit.h"
#include "util/fatal.h"
#include "util/file_names.h"
#include "util/text.h"

namespace tova::app {

namespace {

// Every question stands at row 5, column 2 of the message window; names
// take up to 80 characters in a field of 37 columns.
constexpr int kRow = 5;
constexpr int kColumn = 2;
constexpr int kNameLength = 80;
constexpr int kNameWidth = 37;

class Dialog {
 public:
  // Names keep the letter case typed: a Linux name has its own.
  Dialog() : window_(OpenMessageWindow()), editor_(ui::MakePromptEditor(ui::kProgramColours)) {
    ui::SetPromptOption(editor_, ui::kShowDefaultAnswer, true);
    ui::SetPromptOption(editor_, ui::kRelativePlacement, true);
  }
  ~Dialog() { Close(); }
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  void Close() {
    ui::DisposePromptEditor(std::exchange(editor_, nullptr));
    ui::DisposeWindow(std::exchange(window_, nullptr));
  }

  void ReadName(const char* prompt, std::string& name) {
    ui::ReadText(editor_, prompt, kRow, kColumn, kNameLength, kNameWidth, ui::Picture::kAnyCharacter, name);
  }
  bool Ask(const char* question) { return ui::AskYesNo(editor_, question, kRow, kColumn, true); }
  // N to a give-up question: the window goes, the program ends with 0.
  void AskOrGiveUp(const char* question) {
    if (Ask(question)) return;
    Close();
    throw ProgramEnd{0};
  }
  char ReadMode() {
    char mode = 'O';
    ui::ReadChoice(editor_, "(O)rdinary Way or (D)rasticSurgery? ", kRow, kColumn, "DO", mode);
    return mode;
  }

 private:
  ui::Window* window_;
  ui::PromptEditor* editor_;
};

// A name with a wildcard becomes the file chosen from its folder's list,
// or empty; the prompt asks again with it.
void ChooseFromList(std::string& name) {
  const std::string mask = name;
  ui::PickFile(mask, name);
}

void AskInputName(Dialog& dialog, std::string& name) {
  name = "*.*";
  while (true) {
    dialog.ReadName("Input File Name: ", name);
    ui::ClearActiveArea();
    while (HasWildcard(name)) {
      ChooseFromList(name);
      dialog.ReadName("Input File Name: ", name);
    }
    if (name.empty()) {
      dialog.AskOrGiveUp("No file name. Y to try again, N to quit ");
    } else if (FileExists(name)) {
      return;
    } else {
      dialog.AskOrGiveUp("File not found. Try again?");
    }
  }
}

void AskOutputName(Dialog& dialog, const std::string& input_name, std::string& name) {
  name = DefaultOutputName(input_name);
  while (true) {
    dialog.ReadName("Output File Name: ", name);
    if (name.empty()) continue;
    if (!SameFile(input_name, name)) return;
    dialog.AskOrGiveUp("Files must be different. Try Again?");
  }
}

void AskPrefixFile(Dialog& dialog, RunSettings& s) {
  s.prefix_file_name = "*.*";
  ui::ClearActiveArea();
  if (!dialog.Ask("Use prefix from another file? ")) return;
  dialog.ReadName("Other File Name: ", s.prefix_file_name);
  // One list at most: a wildcard typed at the second prompt stays.
  if (HasWildcard(s.prefix_file_name)) {
    ChooseFromList(s.prefix_file_name);
    dialog.ReadName("Other File Name: ", s.prefix_file_name);
  }
  s.use_prefix_file = !s.prefix_file_name.empty() && !SameFile(s.prefix_file_name, s.input_name) &&
                      !SameFile(s.prefix_file_name, s.output_name);
}

}  // namespace

void FileAndModeDialog(ProgramState& state) {
  RunSettings& s = state.settings;
  {
    Dialog dialog;
    AskInputName(dialog, s.input_name);
    AskOutputName(dialog, s.input_name, s.output_name);
    ui::ClearActiveArea();
    if (dialog.ReadMode() == 'D') {
      s.drastic_mode = true;
      s.use_prefix_file = false;
      AskPrefixFile(dialog, s);
    }
  }
  if (!state.input.OpenForReading(s.input_name)) {
    FatalError("Problem opening input file", RefusedName("cannot open", s.input_name, state.input.FailureReason()));
  }
  if (s.drastic_mode) surgery::ChooseDocStart(s, *state.buffers, state.input);
}

}  // namespace tova::app
