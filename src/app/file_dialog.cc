#include "app/file_dialog.h"

#include <optional>

#include "app/command_line.h"
#include "app/output_name.h"
#include "ui/message_window.h"
#include "ui/pick_file.h"
#include "ui/prompt.h"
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
  explicit Dialog(ui::Session& session) : session_(session), window_(std::in_place, session) {
    editor_ = window_->Editor();
    editor_->Set(ui::kShowDefaultAnswer);
  }

  std::string ReadName(const char* prompt, const std::string& name) const {
    return editor_->ReadText(prompt, kRow, kColumn, kNameLength, kNameWidth, ui::Picture::kAnyCharacter, name).value;
  }
  bool Ask(const char* question) const { return editor_->AskYesNo(question, kRow, kColumn, true); }
  // N to a give-up question: the window goes, the program ends with 0.
  void AskOrGiveUp(const char* question) {
    if (Ask(question)) return;
    Close();
    throw ProgramEnd{0};
  }
  char ReadMode() const { return editor_->ReadChoice("(O)rdinary Way or (D)rasticSurgery? ", kRow, kColumn, "DO", 'O'); }
  void Clear() { window_->Clear(); }
  // A name with a wildcard becomes the file chosen from its folder's list,
  // or empty; the prompt asks again with it.
  std::string ChooseFromList(const std::string& mask) { return ui::PickFile(session_, mask); }
  void Close() {
    editor_.reset();
    window_.reset();
  }

 private:
  ui::Session& session_;
  std::optional<ui::MessageWindow> window_;
  std::optional<ui::PromptEditor> editor_;
};

std::string AskInputName(Dialog& dialog) {
  std::string name = "*.*";
  while (true) {
    name = dialog.ReadName("Input File Name: ", name);
    dialog.Clear();
    while (HasWildcard(name)) {
      name = dialog.ChooseFromList(name);
      name = dialog.ReadName("Input File Name: ", name);
    }
    if (name.empty()) {
      dialog.AskOrGiveUp("No file name. Y to try again, N to quit ");
    } else if (FileExists(name)) {
      return name;
    } else {
      dialog.AskOrGiveUp("File not found. Try again?");
    }
  }
}

std::string AskOutputName(Dialog& dialog, const std::string& input_name) {
  std::string name = DefaultOutputName(input_name);
  while (true) {
    name = dialog.ReadName("Output File Name: ", name);
    if (name.empty()) continue;
    if (!SameFile(input_name, name)) return name;
    dialog.AskOrGiveUp("Files must be different. Try Again?");
  }
}

void AskPrefixFile(Dialog& dialog, RunRequest& request) {
  request.donor_name = "*.*";
  dialog.Clear();
  if (!dialog.Ask("Use prefix from another file? ")) return;
  request.donor_name = dialog.ReadName("Other File Name: ", request.donor_name);
  // One list at most: a wildcard typed at the second prompt stays.
  if (HasWildcard(request.donor_name)) {
    request.donor_name = dialog.ChooseFromList(request.donor_name);
    request.donor_name = dialog.ReadName("Other File Name: ", request.donor_name);
  }
  request.use_donor = !request.donor_name.empty() && !SameFile(request.donor_name, request.input_name) &&
                      !SameFile(request.donor_name, request.output_name);
}

}  // namespace

RunRequest FileAndModeDialog(ui::Session& session, PosixFile& input) {
  RunRequest request;
  {
    Dialog dialog(session);
    request.input_name = AskInputName(dialog);
    request.output_name = AskOutputName(dialog, request.input_name);
    dialog.Clear();
    if (dialog.ReadMode() == 'D') {
      request.drastic = true;
      AskPrefixFile(dialog, request);
    }
  }
  if (const Status opened = input.OpenForReading(request.input_name); !opened.ok()) {
    FatalError("Problem opening input file", RefusedName("cannot open", request.input_name, opened.failure().message));
  }
  return request;
}

}  // namespace tova::app
