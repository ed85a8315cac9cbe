#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "ui/colours.h"

namespace tova::ui {

// Keyboard input ended while a prompt waited. Thrown out of the prompt;
// main reports it and ends the run.
class InputEnded : public std::runtime_error {
 public:
  InputEnded() : std::runtime_error("keyboard input ended while a question waited") {}
};

enum PromptOption : unsigned {
  kUpperCaseInput = 1,     // typed letters become upper case
  kShowDefaultAnswer = 2,  // ReadChoice shows " [answer] "
  kRelativePlacement = 4,  // rows and columns count inside the active window
  kTrimBlanks = 8,         // ReadText stores its text without leading and trailing blanks
};

class PromptEditor;
// Prompt in pair 8, input field in pair 11 of colours. kTrimBlanks on,
// the other options off.
PromptEditor* MakePromptEditor(const ColourSet& colours);
void SetPromptOption(PromptEditor* e, PromptOption option, bool on);
void DisposePromptEditor(PromptEditor* e);  // nullptr is a no-op

enum class Picture { kAnyCharacter, kHexDigitsAndBlank };

// A field of width columns right behind the prompt, scrolling, preset with
// text, which starts selected: the first printable key replaces it, an
// editing key (Left, Right, Home, End, Backspace, Del) keeps it. Typing
// inserts; a key refused by the picture or the length beeps. Enter stores,
// Esc leaves text as it was. Hex picture letters become upper case.
void ReadText(PromptEditor* e, std::string_view prompt, int row, int column, int max_length, int width,
              Picture picture, std::string& text);
// Preset with value; Enter stores an entry in low..high, any other entry
// (an empty one too) beeps and stays. Esc leaves value.
void ReadNumber(PromptEditor* e, std::string_view prompt, int row, int column, int width, long low,
                long high, long& value);
// prompt, " [answer] " with kShowDefaultAnswer, a one-character field. An
// allowed key (letters in either case) answers at once and gives the
// character as written in allowed; Enter keeps answer; other keys, Esc too,
// are ignored.
void ReadChoice(PromptEditor* e, std::string_view prompt, int row, int column, std::string_view allowed,
                char& answer);
// ReadChoice of "YN" with the default always shown.
bool AskYesNo(PromptEditor* e, std::string_view prompt, int row, int column, bool default_yes);
// True when Esc ended the last prompt.
bool LastPromptCommand();

}  // namespace tova::ui
