#pragma once

#include <string>

namespace tova {

// File names keep their DOS meaning: letter case does not matter. A name is
// resolved component by component: the exact component when it exists,
// otherwise the first (in byte order) case-insensitive match in that
// directory, otherwise the component as given. A new file therefore gets the
// name as typed, and an existing one is found whatever case is typed.
std::string ResolveName(const std::string& name);

// The name leads to an existing file that is not a directory.
bool FileExists(const std::string& name);

// Both names lead to one existing file (same device and inode after
// resolution), whatever form the names take. A name that leads to no file
// is the same as no other.
bool SameFile(const std::string& a, const std::string& b);

// Replaces the extension (the text after the last "." of the last
// component) by extension, or appends "." and extension when there is none.
std::string ForceExtension(const std::string& name, const std::string& extension);

}  // namespace tova
