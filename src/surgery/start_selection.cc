#include "surgery/start_selection.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "surgery/evidence.h"
#include "surgery/hex_cursor_view.h"
#include "ui/canvas.h"
#include "ui/message_window.h"
#include "ui/window.h"
#include "util/fatal.h"
#include "util/text.h"
#include "wp5/prefix.h"

namespace tova::surgery {

namespace {

// Where the view cannot be shown, a script gives the start in digits.
constexpr std::string_view kNoScreenHint =
    "no screen for the hex view here; give the start as -dHEX (tova-scan FILE suggests one)";

// The view as the start-of-text selection shows it, with its hint on the
// two rows below it: the hint's second row names the view's keys, or says
// what a search did not find; and on a terminal of a new size the two are
// laid out anew together.
class PickingView final : public HexCursorView {
 public:
  PickingView(Made made, ui::Window window, size_t buffer_size, std::optional<ui::Window>& hint)
      : HexCursorView(made, std::move(window), buffer_size), hint_(hint) {}

  void ShowHint() {
    hint_->Show();
    hint_->WriteCentred(1, "Press [ESC] when cursor is at doc start", hint_->Pair(ui::Role::kHexHint));
    SecondRow(KeyHint());
  }
  void ShowNotice(std::string_view notice) override { SecondRow(notice.empty() ? KeyHint() : std::string(notice)); }
  bool FollowsResizes() const override { return true; }
  void FollowResize() override {
    ui::Session& s = session();
    const int w = s.TerminalWidth();
    const int h = s.TerminalHeight();
    Erase();
    hint_->Hide();
    if (s.Resize(w, h)) {
      if (std::optional<ui::Window> moved = ui::Window::Make(s, {1, h - 1, w, h}, ui::kProgramColours, false, true)) {
        hint_ = std::move(moved);
      }
      Relayout(2, 2, w - 1, h - 3);
    }
    ShowHint();
    Show();
  }

 private:
  void SecondRow(const std::string& text) {
    ui::Canvas row = hint_->Inside();
    row.Repeat(1, 2, row.Width(), U' ', hint_->Pair(ui::Role::kWindowText));
    hint_->WriteCentred(2, text, hint_->Pair(ui::Role::kHexHint));
  }

  std::optional<ui::Window>& hint_;
};

// The likeliest start of the text the evidence finds in the input, if it
// lies in the file; the input is left at its start. A read refused on the
// way only costs the suggestion: the view reads on its own and says what
// it cannot read.
std::optional<int32_t> SuggestedStart(PosixFile& input, int32_t input_size) {
  try {
    const Evidence evidence = GatherEvidence(input);
    input.Seek(0);
    if (evidence.starts.empty() || evidence.starts.front().offset >= input_size) return std::nullopt;
    return static_cast<int32_t>(evidence.starts.front().offset);
  } catch (const IoFailure&) {
    return std::nullopt;
  }
}

// What the user makes of the offered digits: the accepted text, or why it
// is refused.
enum class Answer { kAccepted, kTooLarge, kBlankInside };

Answer CheckAnswer(const std::string& text, int32_t input_size, int32_t& value) {
  // Trimmed already: a blank left stands between digits.
  if (text.find(' ') != std::string::npos) return Answer::kBlankInside;
  // An empty text counts as 0 and is accepted, which ends the caller's loop; the caller then looks
  // at the text itself to tell it from a typed 0.
  value = text.empty() ? 0 : HexTextToValue(text);
  // Compared unsigned, so that FFFFFFFF, which is -1 as a signed value, is too large instead of
  // below every size. The size itself passes: with an input of hex 200 bytes, 200 is accepted and
  // 201 refused.
  return static_cast<uint32_t>(value) > static_cast<uint32_t>(input_size) ? Answer::kTooLarge : Answer::kAccepted;
}

}  // namespace

std::optional<DocStart> ChooseDocStart(ui::Session& session, PosixFile& input, size_t view_buffer_size) {
  uint8_t header[wp5::kHeaderSize];
  size_t got = 0;
  // A read may give fewer bytes than asked for, so it is repeated until the header is full. A read
  // of 0 bytes ends the loop with got below 16, which is fatal below.
  while (got < sizeof header) {
    const size_t n = input.Read(header + got, sizeof header - got);
    if (n == 0) break;
    got += n;
  }
  if (got < sizeof header) FatalError("Input file less than 16 bytes long");
  // The header read moved the position, and the input is to be handed on at its start.
  input.Seek(0);
  const int32_t input_size = FileSize32(input);
  const int32_t pointer = wp5::DocumentPointer(header);
  // A pointer equal to the size would leave no text, and a negative one names no position, so
  // neither is offered. Pointer 66 in an input of 1066 bytes is offered as 1000 bytes of text.
  if (pointer >= 0 && pointer < input_size) {
    bool yes = false;
    {
      // The enclosing block ends this window's life before the hex view is set up on the same
      // screen.
      ui::MessageWindow window(session);
      const int32_t text_size = input_size - pointer;
      window.Write(3, 5,
                   "Prefix data indicate text of " + GroupedNumberText(text_size) + (text_size == 1 ? " byte" : " bytes"),
                   window.Pair(ui::Role::kWindowText));
      yes = window.Editor().AskYesNo("Try Drastic Surgery with that value?", 5, 5, true);
    }
    if (yes) return DocStart{pointer, false, false};
  }
  return PickStartInHexView(session, input, view_buffer_size);
}

std::optional<DocStart> PickStartInHexView(ui::Session& session, PosixFile& input, size_t view_buffer_size) {
  const int32_t input_size = FileSize32(input);
  const int width = session.Width();
  const int height = session.Height();
  std::optional<ui::Window> hint =
      ui::Window::Make(session, {1, height - 1, width, height}, ui::kProgramColours, false, true);
  if (!hint) FatalError("Insufficient memory");
  // Made before the hint is drawn, so that a run without a screen shows
  // nothing but the reason.
  std::unique_ptr<PickingView> view = ui::FileBrowser::Make<PickingView>(
      session, 2, 2, width - 1, height - 3, ui::kProgramColours, true, view_buffer_size, hint);
  if (view == nullptr) FatalError("Unable to display file", std::string(kNoScreenHint));
  view->SetSuggestedStart(SuggestedStart(input, input_size));
  view->ShowHint();
  view->SetHighBitCleared(true);
  std::string reason;
  std::unique_ptr<ui::ByteSource> source = ui::OpenedFileSource(input, reason);
  if (source == nullptr) FatalError("Error opening Input file", RefusedName("cannot open", input.Name(), reason));
  if (view->Open(std::move(source)) != 0) {
    FatalError("Error opening Input file", RefusedName("cannot open", input.Name(), view->OpenFailureReason()));
  }
  view->Show();

  std::optional<DocStart> accepted;
  std::string text;
  while (!accepted) {
    view->ProcessHexCommands();
    if (view->LastCommand() == ui::BrowserCommand::kQuit) return std::nullopt;
    if (view->LastCommand() != ui::BrowserCommand::kEscape) break;
    ui::MessageWindow window(session);
    const ui::PromptEditor editor = window.Editor();
    text = editor
               .ReadText("Hex Value (Enter to accept): ", 3, 5, 8, 8, ui::Picture::kHexDigitsAndBlank,
                         HexText(static_cast<uint32_t>(view->CursorOffset())))
               .value;
    int32_t value = 0;
    switch (CheckAnswer(text, input_size, value)) {
      case Answer::kAccepted:
        accepted = DocStart{value, false, true};
        if (value > 0) accepted->search_backward = editor.AskYesNo("Search backward for codes to save?", 5, 5, true);
        break;
      case Answer::kTooLarge:
        window.WriteKeepingColours(5, 5, "Hex value impossibly large. Try again");
        session.Pause(1500);
        break;
      case Answer::kBlankInside:
        window.WriteKeepingColours(5, 5, "Hex value has a blank inside. Try again");
        session.Pause(1500);
        break;
    }
  }
  view.reset();
  hint.reset();
  if (!accepted || text.empty()) FatalError("No hex value selected");
  return *accepted;
}

}  // namespace tova::surgery
