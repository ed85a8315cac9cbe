#include "app/output_name.h"

#include "util/file_names.h"
#include "util/text.h"

namespace tova::app {

namespace {

// The name without the extension of its last component.
std::string WithoutExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  const size_t slash = name.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

}  // namespace

std::string NumberedExtension(int n) { return std::string(".X") + (n < 10 ? "0" : "") + std::to_string(n); }

std::string DefaultOutputName(const std::string& input_name) {
  const std::string name = UpperCase(input_name);
  const std::string fixed = ForceExtension(name, "FIX");
  if (!FileExists(fixed)) return fixed;
  const std::string base = WithoutExtension(name);
  for (int n = 1; n <= 99; ++n) {
    const std::string candidate = base + NumberedExtension(n);
    if (!FileExists(candidate)) return candidate;
  }
  return "";
}

}  // namespace tova::app
