/*
 * Turns the name of a file into an href that works from the page's folder: both names are first
 * set on the same working folder, then compared as paths without touching the disk, and the result
 * is percent-encoded.
 */
#include "scan/report/html_links.h"

#include <filesystem>

#include "util/text.h"

namespace tova::scan {

namespace {

namespace fs = std::filesystem;

std::string PercentEncoded(const std::string& path) {
  std::string out;
  for (const char c : path) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/') {
      out += c;
    } else {
      out += '%';
      out += kHexDigits[b >> 4];
      out += kHexDigits[b & 15];
    }
  }
  return out;
}

fs::path FromWorkingFolder(std::string_view name, std::string_view working_folder) {
  fs::path path{std::string(name.empty() ? "." : name)};
  // An absolute name stays as it is.
  if (path.is_relative() && !working_folder.empty()) path = fs::path(std::string(working_folder)) / path;
  return path.lexically_normal();
}

}  // namespace

std::string RelativeHref(std::string_view target, std::string_view page_folder, std::string_view working_folder) {
  const fs::path to = FromWorkingFolder(target, working_folder);
  const fs::path from = FromWorkingFolder(page_folder, working_folder);
  if (to.is_absolute() == from.is_absolute()) {
    // From /w/report to /w/out/a.wpd this gives "../out/a.wpd". An empty result means that no
    // relative path could be worked out, and the fallbacks below take over.
    const fs::path relative = to.lexically_relative(from);
    if (!relative.empty()) return PercentEncoded(relative.string());
  }
  if (to.is_absolute()) return "file://" + PercentEncoded(to.string());
  return PercentEncoded(to.string());
}

}  // namespace tova::scan
