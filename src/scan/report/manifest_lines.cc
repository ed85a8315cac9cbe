/*
 * Turns saved manifest text into typed entries and tells manifest lines from other JSON lines.
 * ReadManifestLines cuts the text at line feeds and hands the non-blank lines to ReadLine, which
 * fills an entry and returns the problem, if there is one. A problem either skips the line or ends
 * the reading with an error that gives its number. Lines read before the bad one stay in the
 * result, so a caller has to look at error as well as at lines.
 */
#include "scan/report/manifest_lines.h"

#include <nlohmann/json.hpp>

#include "scan/report/recorded_path.h"
#include "util/utf8.h"

namespace tova::scan {

namespace {

using Json = nlohmann::json;

// The kind a line names, or nullopt.
std::optional<ManifestKind> KindNamed(const Json& value) {
  // Checked first because get_ref throws when the value is not a string.
  if (!value.is_string()) return std::nullopt;
  for (ManifestKind kind : {ManifestKind::kRepair, ManifestKind::kText, ManifestKind::kOdt, ManifestKind::kFixity,
                            ManifestKind::kCombined}) {
    if (value.get_ref<const std::string&>() == ManifestKindName(kind)) return kind;
  }
  return std::nullopt;
}

// Why a line is no manifest line ("" when it is one), with what it names.
std::string ReadLine(std::string_view text, ManifestLineRead& read) {
  Json object;
  try {
    object = Json::parse(text);
  } catch (const Json::parse_error&) {
    return "not JSON";
  }
  if (!object.is_object()) return "not a JSON object";
  const auto source = object.find("source");
  if (source == object.end()) return "no \"source\": not a line of a manifest";
  if (!RecordedPath(*source, read.source)) return "\"source\" is neither a name nor {\"bytes\": base64}";
  const auto kind = object.find("kind");
  const std::optional<ManifestKind> named = kind == object.end() ? std::nullopt : KindNamed(*kind);
  if (!named) return "\"kind\" is not repair, text, odt, fixity or combined";
  read.kind = *named;
  // A checksum that is missing or no string reads as "" and does not make the line bad, unlike a
  // wrong source, kind or written.
  const auto text_of = [&object](const char* name) {
    const auto field = object.find(name);
    return field != object.end() && field->is_string() ? field->get<std::string>() : std::string();
  };
  read.source_sha256 = text_of("source_sha256");
  read.written_sha256 = text_of("written_sha256");
  if (const auto written = object.find("written"); written != object.end() && !written->is_null()) {
    if (!RecordedPath(*written, read.written)) return "\"written\" is neither a name nor {\"bytes\": base64}";
  }
  return "";
}

}  // namespace

ManifestLinesRead ReadManifestLines(std::string_view text, std::string_view source, bool past_bad_lines) {
  ManifestLinesRead read;
  int64_t number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    // A last line without a line feed runs to the end of the text; at then becomes text.size() +
    // 1, which ends the loop.
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    ManifestLineRead entry;
    entry.line = number;
    if (const std::string problem = ReadLine(line, entry); !problem.empty()) {
      if (past_bad_lines) continue;
      read.error = std::string(source) + ":" + std::to_string(number) + ": " + PlainLineText(problem);
      return read;
    }
    read.lines.push_back(std::move(entry));
  }
  return read;
}

std::optional<bool> IsManifestLine(std::string_view line) {
  try {
    const Json object = Json::parse(line);
    if (!object.is_object()) return std::nullopt;
    // An object with both keys counts as no manifest line.
    return object.contains("source") && !object.contains("file");
  } catch (const Json::parse_error&) {
    return std::nullopt;
  }
}

}  // namespace tova::scan
