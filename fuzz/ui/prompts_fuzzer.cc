// libFuzzer target: arbitrary key bytes typed at the toolkit's prompts on
// an in-memory screen. Whatever is typed, a prompt ends (or keyboard input
// ends), its answer keeps to the field's rules and nothing is drawn outside
// the screen.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "ui/prompt.h"
#include "ui/testing/fake_terminal.h"
#include "ui/utf8.h"
#include "ui/window.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool OnlyHexOrBlank(const std::string& text) {
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == ' ')) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tova::ui;
  if (size < 2) return 0;
  const int width = 40 + data[0] % 60;  // small screens cut the window
  const int height = 10 + data[1] % 20;
  FakeTerminal terminal(width, height);
  terminal.Type(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
  Session& session = terminal.session();
  const std::optional<Window> window = Window::Open(session, {10, 10, 65, 20}, kProgramColours, true, true);
  PromptEditor editor(session, kProgramColours);
  editor.Set(kRelativePlacement);
  try {
    for (int round = 0; round < 64; ++round) {
      const std::string text =
          editor.ReadText("Input File Name: ", 5, 2, 80, 37, Picture::kAnyCharacter, "*.*").value;
      Check(DecodeKeepingBytes(text).size() <= 80 && EncodeKeepingBytes(DecodeKeepingBytes(text)) == text);
      const std::string hex =
          editor.ReadText("Hex Value (Enter to accept): ", 3, 5, 8, 8, Picture::kHexDigitsAndBlank, "00000125").value;
      Check(hex.size() <= 8 && OnlyHexOrBlank(hex));
      const long number = editor.ReadNumber("Is it 5.0, or 5.1? Enter 0 or 1 (0 if not sure)", 5, 5, 1, 0, 1, 0).value;
      Check(number == 0 || number == 1);
      const char mode = editor.ReadChoice("(O)rdinary Way or (D)rasticSurgery? ", 5, 2, "DO", 'O');
      Check(mode == 'O' || mode == 'D');
      editor.AskYesNo("Search backward for codes to save?", 5, 5, true);
      session.ConsoleWrite(text + "\n");
    }
  } catch (const InputEnded&) {
    // Every script ends here sooner or later.
  }
  return 0;
}
