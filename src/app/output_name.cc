/*
 * Proposes an output name beside the input that no existing file has, in the letter case of the
 * input's name. The FIX extension is tried first, then X01 to X99.
 */
#include "app/output_name.h"

#include <algorithm>

#include "util/file_names.h"

namespace tova::app {

namespace {

// Where the extension of the name's last component starts (its dot), or
// npos when it has none.
size_t ExtensionDot(const std::string& name) {
  const size_t dot = name.rfind('.');
  const size_t slash = name.rfind('/');
  // A dot before the last slash belongs to a folder: "old.d/LETTER" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string::npos;
  return dot;
}

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsLetter(char c) { return IsLower(c) || (c >= 'A' && c <= 'Z'); }

// The input's extension, or without one (or one without letters) its last
// component, has lower-case letters.
bool WantsLowerCase(const std::string& name) {
  const size_t slash = name.rfind('/');
  const std::string component = slash == std::string::npos ? name : name.substr(slash + 1);
  const size_t dot = ExtensionDot(component);
  std::string letters_of = dot == std::string::npos ? component : component.substr(dot + 1);
  // "memo.123" has no letters in its extension, so the whole component decides and gives lower
  // case; "memo.WP" gives upper case from WP alone.
  if (std::none_of(letters_of.begin(), letters_of.end(), IsLetter)) letters_of = component;
  return std::any_of(letters_of.begin(), letters_of.end(), IsLower);
}

std::string InCase(std::string extension, bool lower) {
  if (lower) {
    for (char& c : extension)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

}  // namespace

// Pads to two digits: 7 gives ".X07", 12 gives ".X12".
std::string NumberedExtension(int n) { return std::string(".X") + (n < 10 ? "0" : "") + std::to_string(n); }

std::string DefaultOutputName(const std::string& input_name) {
  const bool lower = WantsLowerCase(input_name);
  const std::string fixed = ForceExtension(input_name, InCase("FIX", lower));
  if (!FileExists(fixed)) return fixed;
  const size_t dot = ExtensionDot(input_name);
  const std::string base = dot == std::string::npos ? input_name : input_name.substr(0, dot);
  for (int n = 1; n <= 99; ++n) {
    // The numbered extension brings its own dot, so base must end before the input's.
    const std::string candidate = base + InCase(NumberedExtension(n), lower);
    if (!FileExists(candidate)) return candidate;
  }
  // Empty means all 100 names are taken; the dialog then prompts with an empty field.
  return "";
}

}  // namespace tova::app
