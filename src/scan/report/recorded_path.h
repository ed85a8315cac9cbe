#pragma once

// A file's path read back from saved JSON as JsonPath writes it: a string
// where the name is UTF-8, else {"bytes": base64}.

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace tova::scan {

// The path's bytes into path: false when value is neither form.
bool RecordedPath(const nlohmann::json& value, std::string& path);

}  // namespace tova::scan
