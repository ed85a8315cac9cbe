/*
 * Reads a path back from its saved JSON value: a string is taken as it is, and an object holding
 * just "bytes" goes through a base64 decoder that works in groups of four characters. A failure
 * part way leaves the bytes decoded so far in the output, so it is to be used only when the result
 * is true.
 */
#include "scan/report/recorded_path.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

namespace tova::scan {

namespace {

// The bytes of padded base64 (RFC 4648), or false.
bool DecodeBase64(std::string_view text, std::string& bytes) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (text.size() % 4 != 0) return false;
  bytes.clear();
  for (size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    // Padding is accepted only at the end of the last group; a '=' elsewhere gets -1 from value
    // and fails. "QQ==" has pad 2 and gives the one byte 'A', while "QQ=" is refused above for its
    // length.
    const int pad = last ? (text[at + 3] == '=') + (text[at + 2] == '=') : 0;
    uint32_t group = 0;
    for (size_t k = 0; k < 4; ++k) {
      const int v = k >= 4 - static_cast<size_t>(pad) ? 0 : value(text[at + k]);
      if (v < 0) return false;
      group = group << 6 | static_cast<uint32_t>(v);
    }
    // Four values of 6 bits make 24, taken from the high byte down; the bytes that padding stands
    // for are left out.
    for (int k = 0; k < 3 - pad; ++k) bytes += static_cast<char>(group >> (16 - 8 * k) & 0xFF);
  }
  return true;
}

}  // namespace

bool RecordedPath(const nlohmann::json& value, std::string& path) {
  if (value.is_string()) {
    path = value.get<std::string>();
    return true;
  }
  return value.is_object() && value.size() == 1 && value.contains("bytes") && value["bytes"].is_string() &&
         DecodeBase64(value["bytes"].get_ref<const std::string&>(), path);
}

}  // namespace tova::scan
