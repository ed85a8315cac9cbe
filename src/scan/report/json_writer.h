#pragma once

// The one writer of JSON: the report's records and the manifest's lines.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tova::scan {

// text as a JSON string, quotes included. Valid UTF-8 passes as it is
// (control characters escaped); a byte that is not part of valid UTF-8, as
// a file name may hold, is written as \u00XX.
std::string JsonString(std::string_view text);

// A file's path as JSON: a string where it is UTF-8, else {"bytes": its
// bytes in base64}, so that a reader can open the very file again.
std::string JsonPath(std::string_view path);

// Seconds since 1970 as "2026-12-20T21:30:00Z" in quotes, or null below 0.
std::string UtcTime(int64_t seconds);

// An object's members in the order they are added, on one line.
class JsonObject {
 public:
  // value is JSON already.
  JsonObject& Raw(std::string_view key, std::string_view value);
  JsonObject& Text(std::string_view key, std::string_view value) { return Raw(key, JsonString(value)); }
  // An empty text is null.
  JsonObject& TextOrNull(std::string_view key, std::string_view value);
  JsonObject& Number(std::string_view key, int64_t value) { return Raw(key, std::to_string(value)); }
  // A negative number is null.
  JsonObject& NumberOrNull(std::string_view key, int64_t value);
  template <class T>
  JsonObject& NumberOrNull(std::string_view key, const std::optional<T>& value) {
    return Raw(key, value ? std::to_string(*value) : "null");
  }
  JsonObject& Bool(std::string_view key, bool value) { return Raw(key, value ? "true" : "false"); }
  JsonObject& Path(std::string_view key, std::string_view path) { return Raw(key, JsonPath(path)); }
  JsonObject& PathOrNull(std::string_view key, std::string_view path) {
    return Raw(key, path.empty() ? "null" : JsonPath(path));
  }
  std::string Close();

 private:
  std::string text_;
  bool first_ = true;
};

// An array of JSON values, each added as it is.
class JsonArray {
 public:
  JsonArray& Add(std::string_view value);
  std::string Close() { return text_ + "]"; }

 private:
  std::string text_ = "[";
};

}  // namespace tova::scan
