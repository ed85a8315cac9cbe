#pragma once

// What a directory pick list shows: the folder of a name with a mask, the
// names in it that the mask takes, in the order they are listed, and the
// header of the list. DOS habits on a Linux file system: the mask and the
// order ignore letter case, "*.*" takes every name; the names themselves
// keep theirs.

#include <string>
#include <string_view>
#include <vector>

namespace tova::ui {

// A DOS mask: "*" any run of characters, "?" one character. A mask with a
// dot matches the part before a name's last dot and the part after it
// apart, so "*.*" also takes a name without a dot; a mask without a dot
// matches the whole name. Letter case is ignored.
bool MatchesMask(std::string_view name, std::string_view mask);

struct ListedName {
  std::string name;  // as it stands on disk
  bool directory = false;
};

// A name such as "docs/*.doc" taken apart: the folder as an absolute path
// (the current folder for a bare mask; components found whatever their
// case) and the mask.
struct FolderAndMask {
  std::string folder;
  std::string mask;
};
FolderAndMask SplitMask(const std::string& name);

// The subdirectories of folder (".." first, except at the root) and then
// the files that mask takes, each group in name order regardless of case.
// Names that start with "." are hidden. False when the folder cannot be
// read.
bool ListFolder(const std::string& folder, const std::string& mask, std::vector<ListedName>& names);

// The folder a listed subdirectory leads to ("/" and ".." included).
std::string EnterFolder(const std::string& folder, const std::string& subdirectory);

// The header text: folder and mask, cut to 28 characters as the first two,
// "..." and the last 23.
std::string ListHeader(const std::string& folder, const std::string& mask);

// How a listed name is shown, as UTF-8: as it stands on disk (a Linux name
// has its own letter case), a byte that is no UTF-8 as U+FFFD, a control
// character as '?', a subdirectory with a trailing "/".
std::string ShownName(const ListedName& name);

// The name a choice gives back: the folder and the file's own name, byte
// for byte, so that the file chosen is the file opened.
std::string ChosenName(const std::string& folder, const std::string& file);

}  // namespace tova::ui
