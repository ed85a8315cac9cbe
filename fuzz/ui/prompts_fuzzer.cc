// libFuzzer target: arbitrary key bytes typed at the toolkit's prompts on
// an in-memory screen. Whatever is typed, a prompt ends (or keyboard input
// ends), its answer keeps to the field's rules and nothing is drawn outside
// the screen.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ui/toolkit.h"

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
  InitToolkitForTest(width, height, std::string(reinterpret_cast<const char*>(data + 2), size - 2));
  Window* window = MakeWindow(10, 10, 65, 20, kProgramColours, true, true);
  ShowWindow(window);
  PromptEditor* editor = MakePromptEditor(kProgramColours);
  SetPromptOption(editor, kRelativePlacement, true);
  try {
    for (int round = 0; round < 64; ++round) {
      std::string text = "*.*";
      ReadText(editor, "Input File Name: ", 5, 2, 80, 37, Picture::kAnyCharacter, text);
      Check(text.size() <= 80);
      std::string hex = "00000125";
      ReadText(editor, "Hex Value (Enter to accept): ", 3, 5, 8, 8, Picture::kHexDigitsAndBlank, hex);
      Check(hex.size() <= 8 && OnlyHexOrBlank(hex));
      long number = 0;
      ReadNumber(editor, "Is it 5.0, or 5.1? Enter 0 or 1 (0 if not sure)", 5, 5, 1, 0, 1, number);
      Check(number == 0 || number == 1);
      char mode = 'O';
      ReadChoice(editor, "(O)rdinary Way or (D)rasticSurgery? ", 5, 2, "DO", mode);
      Check(mode == 'O' || mode == 'D');
      AskYesNo(editor, "Search backward for codes to save?", 5, 5, true);
      ConsoleWrite(text + "\n");
    }
  } catch (const InputEnded&) {
    // Every script ends here sooner or later.
  }
  DisposePromptEditor(editor);
  DisposeWindow(window);
  ResetToolkit();
  return 0;
}
