#pragma once

// The prompt editor: a line of text, a number in a range, one key from a
// set, yes or no, each asked on a session and returning its answer. The
// screen shows the prompt and its field; in line mode the prompt and the
// answer taken go to the pop-up stream as one line.

#include <string>
#include <string_view>

#include "ui/colours.h"
#include "ui/session.h"

namespace tova::ui {

enum PromptOption : unsigned {
  kUpperCaseInput = 1,     // typed letters become upper case
  kShowDefaultAnswer = 2,  // ReadChoice shows " [answer] "
  kRelativePlacement = 4,  // rows and columns count inside the active window
  kTrimBlanks = 8,         // ReadText stores its text without leading and trailing blanks
};

enum class Picture { kAnyCharacter, kHexDigitsAndBlank };

// What a prompt that Esc may end gives back: the value entered, or with
// escaped set the value it was preset with.
template <class T>
struct PromptAnswer {
  T value;
  bool escaped = false;
};

class PromptEditor {
 public:
  // The prompt in the prompt colours, the field in the field colours of
  // colours (which must outlive the editor). kTrimBlanks on, the other
  // options off.
  explicit PromptEditor(Session& session, const ColourSet& colours = kProgramColours)
      : session_(&session), colours_(&colours) {}
  PromptEditor& Set(PromptOption option, bool on = true);
  bool Has(PromptOption option) const { return (options_ & option) != 0; }

  // A field of width columns right behind the prompt, scrolling, preset
  // with preset, which starts selected: the first character typed replaces
  // it, an editing key keeps it. The text is edited character by
  // character: UTF-8 characters, and bytes of a name that are no UTF-8,
  // each count as one (and show as U+FFFD); max_length counts characters.
  // Typing inserts; a key refused by the picture or the length rings the
  // bell. Enter takes the text, Esc leaves the preset. Hex picture letters
  // become upper case.
  PromptAnswer<std::string> ReadText(std::string_view prompt, int row, int column, int max_length, int width,
                                     Picture picture, std::string_view preset) const;
  // Preset with value; Enter takes an entry in low..high, any other entry
  // (an empty one too) rings the bell and stays. Esc leaves the preset.
  PromptAnswer<long> ReadNumber(std::string_view prompt, int row, int column, int width, long low, long high,
                                long preset) const;
  // prompt, " [answer] " with kShowDefaultAnswer, a one-character field. An
  // allowed key (letters in either case) answers at once and gives the
  // character as written in allowed; Enter keeps preset; other keys, Esc
  // too, are ignored.
  char ReadChoice(std::string_view prompt, int row, int column, std::string_view allowed, char preset) const;
  // ReadChoice of "YN" with the default always shown.
  bool AskYesNo(std::string_view prompt, int row, int column, bool default_yes) const;

  Session& session() const { return *session_; }
  const ColourSet& colours() const { return *colours_; }

 private:
  Session* session_;
  const ColourSet* colours_;
  unsigned options_ = kTrimBlanks;
};

}  // namespace tova::ui
