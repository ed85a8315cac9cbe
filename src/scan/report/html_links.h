#pragma once

#include <string>
#include <string_view>

namespace tova::scan {

// The href, relative to the page, of a file a scan wrote (a copy, an
// export). target and page_folder are named as the scan named them: from
// working_folder, where the scan ran, unless absolute ("": the page is in
// working_folder; working_folder "": the two are taken from the same
// folder). The path is worked out lexically, links not followed, and every
// byte but letters, digits, "-._~" and "/" is percent-encoded, so that any
// name (one that is not UTF-8, one with ':' or '#') stays one relative
// reference. Where no relative path leads there, a file: URL of the
// absolute name.
std::string RelativeHref(std::string_view target, std::string_view page_folder, std::string_view working_folder);

}  // namespace tova::scan
