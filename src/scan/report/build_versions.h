#pragma once

#include <string_view>

namespace tova::scan {

// The version of TOVA this program is ("3.0.0").
std::string_view TovaVersion();

// The version of libwpd, the WP5 reader, it was built against ("0.10.3").
// libwpd tells no version at run time; its soname keeps the ABI the same.
std::string_view LibwpdVersion();

}  // namespace tova::scan
