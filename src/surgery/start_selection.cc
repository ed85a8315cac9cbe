#include "surgery/start_selection.h"

#include <memory>

#include "surgery/hex_cursor_view.h"
#include "ui/message_window.h"
#include "ui/toolkit.h"
#include "util/fatal.h"
#include "util/text.h"
#include "wp5/prefix.h"

namespace tova::surgery {

namespace {

constexpr int kTextPair = 1;
constexpr int kHintPair = 6;

// Windows and prompt editors go away however the selection ends, so that a
// fatal error or the end of keyboard input leaves the screen beneath.
struct WindowGuard {
  ui::Window* window;
  ~WindowGuard() { ui::DisposeWindow(window); }
};
struct EditorGuard {
  ui::PromptEditor* editor;
  ~EditorGuard() { ui::DisposePromptEditor(editor); }
};

// The view's questions, asked in the message window.
bool BrowserPromptHook(std::string_view prompt, bool trim, int max_length, std::string& answer) {
  WindowGuard window{ui::OpenMessageWindow()};
  ui::PromptEditor* e = ui::MakePromptEditor(ui::kProgramColours);
  EditorGuard editor{e};
  ui::SetPromptOption(e, ui::kRelativePlacement, true);
  if (!trim) ui::SetPromptOption(e, ui::kTrimBlanks, false);
  ui::ReadText(e, prompt, 4, 3, max_length, 40, ui::Picture::kAnyCharacter, answer);
  return !ui::LastPromptCommand();
}

// What the user makes of the offered digits: the accepted text, or why it
// is refused.
enum class Answer { kAccepted, kTooLarge, kBlankInside };

Answer CheckAnswer(const std::string& text, int32_t input_size, int32_t& value) {
  // Trimmed already: a blank left stands between digits.
  if (text.find(' ') != std::string::npos) return Answer::kBlankInside;
  value = text.empty() ? 0 : HexTextToValue(text);
  return static_cast<uint32_t>(value) > static_cast<uint32_t>(input_size) ? Answer::kTooLarge : Answer::kAccepted;
}

}  // namespace

void ChooseDocStart(RunSettings& settings, repair::StreamBuffers& buffers, PosixFile& input) {
  if (buffers.ReadIntoWindow(input, wp5::kHeaderSize) < static_cast<size_t>(wp5::kHeaderSize)) {
    FatalError("Input file less than 16 bytes long");
  }
  settings.input_size = FileSize32(input);
  settings.doc_start = wp5::DocumentPointer(buffers.Window());
  if (settings.doc_start >= 0 && settings.doc_start < settings.input_size) {
    bool yes = false;
    {
      WindowGuard window{ui::OpenMessageWindow()};
      EditorGuard editor{ui::MakeMessageEditor()};
      ui::WriteInWindow(window.window, 3, 5,
                        "Prefix data indicate text of " +
                            GroupedNumberText(settings.input_size - settings.doc_start) + " bytes",
                        ui::PairAttribute(ui::kProgramColours, kTextPair));
      yes = ui::AskYesNo(editor.editor, "Try Drastic Surgery with that value?", 5, 5, true);
    }
    if (yes) return;
  }
  PickStartInHexView(settings, input);
}

void PickStartInHexView(RunSettings& settings, PosixFile& input) {
  input.Close();
  const int width = ui::ScreenWidth();
  const int height = ui::ScreenHeight();
  WindowGuard hint{ui::MakeWindow(1, height - 1, width, height, ui::kProgramColours, false, true)};
  if (hint.window == nullptr) FatalError("Insufficient memory");
  // Made before the hint is drawn, so that a run without a screen shows
  // nothing but the reason.
  std::unique_ptr<HexCursorView> view =
      HexCursorView::Create(2, 2, width - 1, height - 3, ui::kProgramColours, true, kHexViewBufferSize);
  if (view == nullptr) FatalError("Unable to display file");
  ui::ShowWindow(hint.window);
  ui::WriteCentred(hint.window, 1, "Press [ESC] when cursor is at doc start",
                   ui::PairAttribute(ui::kProgramColours, kHintPair));
  view->SetHighBitCleared(true);
  view->SetPromptHook(BrowserPromptHook);
  if (view->Open(settings.input_name) != 0) {
    FatalError("Error opening Input file", RefusedName("cannot open", settings.input_name, view->OpenFailureReason()));
  }
  view->Show();

  bool accepted = false;
  std::string text;
  while (!accepted) {
    view->ProcessHexCommands();
    if (view->LastCommand() != ui::BrowserCommand::kEscape) break;
    text = HexText(static_cast<uint32_t>(view->CursorOffset()));
    WindowGuard window{ui::OpenMessageWindow()};
    EditorGuard editor{ui::MakeMessageEditor()};
    ui::ReadText(editor.editor, "Hex Value (Enter to accept): ", 3, 5, 8, 8, ui::Picture::kHexDigitsAndBlank,
                 text);
    int32_t value = 0;
    switch (CheckAnswer(text, settings.input_size, value)) {
      case Answer::kAccepted:
        accepted = true;
        settings.doc_start = value;
        if (value > 0) {
          settings.search_backward =
              ui::AskYesNo(editor.editor, "Search backward for codes to save?", 5, 5, true);
        }
        break;
      case Answer::kTooLarge:
        ui::WriteCharsInWindow(window.window, 5, 5, "Hex value impossibly large. Try again");
        ui::Pause(1500);
        break;
      case Answer::kBlankInside:
        ui::WriteCharsInWindow(window.window, 5, 5, "Hex value has a blank inside. Try again");
        ui::Pause(1500);
        break;
    }
  }
  view.reset();
  ui::DisposeWindow(hint.window);
  hint.window = nullptr;
  if (!accepted || text.empty()) FatalError("No hex value selected");
  settings.start_hex_text = text;
  if (!input.OpenForReading(settings.input_name)) {
    FatalError("Problem reading input file", RefusedName("cannot open", settings.input_name, input.FailureReason()));
  }
}

}  // namespace tova::surgery
