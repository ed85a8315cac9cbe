/*
 * Builds JSON by appending to strings: JsonString and JsonPath make values of text, and JsonObject
 * and JsonArray join finished values with commas. What Raw and Add are given is not checked, nor
 * are repeated keys, so callers must pass valid JSON. Close returns the finished text and leaves
 * the builder as it was.
 */
#include "scan/report/json_writer.h"

#include <algorithm>
#include <cstdio>

#include "util/text.h"
#include "util/utf8.h"

namespace tova::scan {

namespace {

// The length of the valid UTF-8 sequence at text[at], or 0.
size_t Utf8Length(std::string_view text, size_t at) {
  char32_t c = 0;
  return static_cast<size_t>(DecodeUtf8(text, at, c));
}

std::string Unicode(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "\\u%04X", value);
  return text;
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    const size_t n = Utf8Length(text, at);
    if (n == 0) {
      out += Unicode(c);
      at += 1;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      at += 1;
    } else if (c == '\n') {
      out += "\\n";
      at += 1;
    } else if (c == '\t') {
      out += "\\t";
      at += 1;
    } else if (c < 0x20 || c == 0x7F) {
      out += Unicode(c);
      at += 1;
    } else {
      out.append(text.substr(at, n));
      at += n;
    }
  }
  return out + "\"";
}

std::string JsonPath(std::string_view path) {
  if (IsUtf8(path)) return JsonString(path);
  return "{\"bytes\":\"" + Base64(path) + "\"}";
}

std::string UtcTime(int64_t seconds) {
  return seconds < 0 ? "null" : JsonString(UtcText(seconds, "%Y-%m-%dT%H:%M:%SZ"));
}

JsonObject& JsonObject::Raw(std::string_view key, std::string_view value) {
  // The opening brace comes with the first member, so an object without members has no text yet
  // and Close must supply both braces.
  text_ += first_ ? "{" : ",";
  first_ = false;
  text_ += JsonString(key);
  text_ += ':';
  text_ += value;
  return *this;
}

JsonObject& JsonObject::TextOrNull(std::string_view key, std::string_view value) {
  return value.empty() ? Raw(key, "null") : Raw(key, JsonString(value));
}

JsonObject& JsonObject::NumberOrNull(std::string_view key, int64_t value) {
  return value >= 0 ? Raw(key, std::to_string(value)) : Raw(key, "null");
}

std::string JsonObject::Close() { return first_ ? "{}" : text_ + "}"; }

JsonArray& JsonArray::Add(std::string_view value) {
  // text_ starts as "[", so a size above 1 means that a value is already there.
  if (text_.size() > 1) text_ += ',';
  text_ += value;
  return *this;
}

}  // namespace tova::scan
