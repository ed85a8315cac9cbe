#pragma once

// One line of text being edited in a field of a prompt: its characters, the
// cursor among them, the part that shows in the field's columns, and
// whether the preset is still selected (the first character typed then
// replaces it; any editing key keeps it, and typing then inserts).
//
// The keys of a Unix line: Left or Ctrl-B, Right or Ctrl-F, Home or
// Ctrl-A, End or Ctrl-E; Backspace (Ctrl-H) and Delete; Ctrl-U and Ctrl-Y
// erase the whole field, Ctrl-K the rest from the cursor, Ctrl-W and
// Alt-Backspace the word before the cursor (up to a blank or a slash).

#include <optional>
#include <string>
#include <string_view>

#include "ui/canvas.h"
#include "ui/keys.h"

namespace tova::ui {

class Session;

class FieldEditor {
 public:
  // Whether a character may be typed into the field.
  using Accepts = bool (*)(char32_t c);

  // The field's cells: columns from column of row on canvas, width of
  // them. A text holds at most max_length characters.
  FieldEditor(Canvas canvas, int column, int row, int max_length, int width, ColourPair colours, Accepts accepts,
              bool upper_case);

  void Start(std::string_view text);
  // The field's text as bytes: its characters in UTF-8, stray bytes as
  // they came.
  std::string text() const;
  const std::u32string& characters() const { return text_; }

  // Edits by one key; keys the field has no use for are ignored. A
  // character the field refuses rings session's bell.
  void Handle(Key key, Session& session);
  // A refused entry stays, selected, so that typing replaces it.
  void Reselect() { selected_ = !text_.empty(); }
  void Draw();

 private:
  void Type(char32_t c, Session& session);
  // Where the word before the cursor starts.
  size_t WordStart() const;

  Canvas canvas_;
  int column_;
  int row_;
  int max_length_;
  int width_;
  ColourPair colours_;
  Accepts accepts_;
  bool upper_case_;
  std::u32string text_;
  size_t cursor_ = 0;
  size_t scroll_ = 0;
  bool selected_ = false;
};

// The character a key types into a field: printable ASCII, a character
// typed as UTF-8, or a byte that starts none (a name in another encoding
// keeps it). Nothing for control keys, named keys and C1 controls.
std::optional<char32_t> TypedCharacter(Key key);

// The field shows selected text with foreground and background swapped.
ColourPair SelectedColours(ColourPair colours);

bool AnyCharacter(char32_t c);
bool HexDigitOrBlank(char32_t c);
bool NumberCharacter(char32_t c);

}  // namespace tova::ui
