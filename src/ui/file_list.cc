/*
 * Turns a typed name into a folder and a mask, lists what the folder holds under that mask, and
 * builds the texts and paths that go with the list. SplitMask comes first and yields an absolute
 * folder without a trailing slash, the root alone being "/"; ListFolder, EnterFolder, ListHeader
 * and ChosenName rely on that form and treat the root apart when they join names. No state is kept
 * between calls: folder, mask and list belong to the caller.
 */
#include "ui/file_list.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "ui/utf8.h"
#include "util/file_names.h"
#include "util/folder.h"

namespace tova::ui {

namespace {

// The casts matter: tolower is undefined for a negative char, which a byte of a UTF-8 name can be.
bool SameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Glob of one part: "*" any run, "?" one character. Iterative, with the
// usual single back-off point, so no input makes it slow.
bool MatchesPart(std::string_view text, std::string_view mask) {
  size_t t = 0;
  size_t m = 0;
  size_t star = std::string_view::npos;
  size_t star_text = 0;
  while (t < text.size()) {
    // "*" is kept out of the literal comparison, so that a star in the text cannot use up the
    // mask's star as a plain character.
    if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && SameLetter(mask[m], text[t])))) {
      ++t;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      star_text = t;
    } else if (star != std::string_view::npos) {
      // The latest star takes one more byte and the rest of the mask is tried again. "abcab"
      // against "*ab" matches "ab" at 0, fails at "c", and succeeds once the star has taken "abc".
      m = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

std::string CurrentFolder() {
  std::string buffer(4096, '\0');
  // Also the way out when the path does not fit the buffer.
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

// Folders first, ".." ahead of them, then names without regard to case. Names equal but for case
// are ordered by their bytes, so the order does not depend on how the folder was read.
bool ComesBefore(const ListedName& a, const ListedName& b) {
  if (a.directory != b.directory) return a.directory;
  if (a.name == "..") return b.name != "..";
  if (b.name == "..") return false;
  const int order = ::strcasecmp(a.name.c_str(), b.name.c_str());
  return order != 0 ? order < 0 : a.name < b.name;
}

}  // namespace

// Both sides are split at their last dot and the halves matched apart. "*.*" thus takes "README",
// whose extension is empty, and "*.gz" takes "a.tar.gz". A mask without a dot is held against the
// whole name.
bool MatchesMask(std::string_view name, std::string_view mask) {
  const size_t mask_dot = mask.rfind('.');
  if (mask_dot == std::string_view::npos) return MatchesPart(name, mask);
  const size_t name_dot = name.rfind('.');
  const std::string_view base = name_dot == std::string_view::npos ? name : name.substr(0, name_dot);
  const std::string_view extension = name_dot == std::string_view::npos ? "" : name.substr(name_dot + 1);
  return MatchesPart(base, mask.substr(0, mask_dot)) && MatchesPart(extension, mask.substr(mask_dot + 1));
}

FolderAndMask SplitMask(const std::string& name) {
  const size_t slash = name.rfind('/');
  // For "/x" the slash itself is the folder and must stay, or the name would be taken as relative.
  std::string folder = slash == std::string::npos ? "" : name.substr(0, slash == 0 ? 1 : slash);
  const std::string mask = slash == std::string::npos ? name : name.substr(slash + 1);
  if (folder.empty() || folder[0] != '/') folder = CurrentFolder() + (folder.empty() ? "" : "/" + folder);
  folder = ResolveName(folder);
  // "a/./b/../c" as the header shows it: the plain path.
  std::vector<std::string> parts;
  size_t at = 1;
  while (at <= folder.size()) {
    size_t end = folder.find('/', at);
    if (end == std::string::npos) end = folder.size();
    const std::string part = folder.substr(at, end - at);
    if (part == "..") {
      // ".." takes away the part before it; at the root there is none, and it is ignored.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string plain;
  for (const std::string& part : parts) plain += "/" + part;
  return {plain.empty() ? "/" : plain, mask};
}

bool ListFolder(const std::string& folder, const std::string& mask, std::vector<ListedName>& names) {
  names.clear();
  const Result<std::vector<FolderEntry>> entries = ReadFolder(folder);
  if (!entries.ok()) return false;
  // Added by hand, since the loop skips every name that begins with a dot; the root has no parent
  // to offer.
  if (folder != "/") names.push_back({"..", true});
  for (const FolderEntry& entry : *entries) {
    if (entry.name[0] == '.') continue;
    const bool directory = LeadsToFolder(folder, entry);
    // Folders are listed whatever the mask, so that "*.c" still lets the user move about.
    if (directory || MatchesMask(entry.name, mask)) names.push_back({entry.name, directory});
  }
  std::sort(names.begin(), names.end(), ComesBefore);
  return true;
}

std::string EnterFolder(const std::string& folder, const std::string& subdirectory) {
  if (subdirectory == "..") {
    const size_t slash = folder.rfind('/');
    // "/a/b" becomes "/a", and "/a" becomes "/" rather than an empty string.
    return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
  }
  return (folder == "/" ? "/" : folder + "/") + subdirectory;
}

std::string ListHeader(const std::string& folder, const std::string& mask) {
  // Cut by characters, so that a UTF-8 name is never cut inside one.
  const std::u32string text = NameCells((folder == "/" ? "/" : folder + "/") + mask);
  // 2 + 3 + 23 makes 28 again, and the end, where the mask stands, stays in view.
  const std::u32string shown = text.size() <= 28 ? text : text.substr(0, 2) + U"..." + text.substr(text.size() - 23);
  std::string header;
  for (char32_t c : shown) AppendUtf8(header, c);
  return header;
}

std::string ShownName(const ListedName& name) {
  std::string shown;
  for (char32_t c : NameCells(name.name)) AppendUtf8(shown, c);
  return name.directory ? shown + "/" : shown;
}

std::string ChosenName(const std::string& folder, const std::string& file) {
  return (folder == "/" ? "/" : folder + "/") + file;
}

}  // namespace tova::ui
