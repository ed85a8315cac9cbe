#include "scan/report/json_lines.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

#include "scan/analysis/identification.h"
#include "scan/report/text_report.h"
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

class Object {
 public:
  Object& Raw(std::string_view key, const std::string& value) {
    text_ += first_ ? "{" : ",";
    first_ = false;
    text_ += JsonString(key) + ":" + value;
    return *this;
  }
  Object& Text(std::string_view key, std::string_view value) { return Raw(key, JsonString(value)); }
  Object& TextOrNull(std::string_view key, std::string_view value) {
    return Raw(key, value.empty() ? "null" : JsonString(value));
  }
  Object& Number(std::string_view key, int64_t value) { return Raw(key, std::to_string(value)); }
  template <class T>
  Object& NumberOrNull(std::string_view key, const std::optional<T>& value) {
    return Raw(key, value ? std::to_string(*value) : "null");
  }
  std::string Close() { return first_ ? "{}" : text_ + "}"; }

 private:
  std::string text_;
  bool first_ = true;
};

std::string RepairObject(const repair::Repair& r) {
  using repair::RepairKind;
  Object o;
  o.Text("kind", repair::RepairKindName(r.kind))
      .Number("input_offset", r.input_offset)
      .Number("output_offset", r.output_offset)
      .Number("dropped", r.dropped)
      .Number("added", r.added)
      .Number("code", r.code)
      .Number("subgroup", r.subgroup)
      .Number("depth", r.depth);
  switch (r.kind) {
    case RepairKind::kVariableCodeDropped:
      o.Number("search_limit", r.search_limit);
      break;
    case RepairKind::kLengthMended:
      o.Number("length_before", r.before).Number("length_after", r.after);
      break;
    case RepairKind::kTextCodeRebuilt:
      o.Number("size_before", r.before).Number("size_after", r.after);
      break;
    case RepairKind::kHeaderAmended:
      o.Text("field", repair::HeaderFieldName(r.field)).Number("before", r.before).Number("after", r.after);
      break;
    default:
      break;
  }
  return o.Close();
}

std::string_view HeaderKindName(HeaderKind kind) {
  switch (kind) {
    case HeaderKind::kSound:
      return "sound";
    case HeaderKind::kDamaged:
      return "damaged";
    case HeaderKind::kLostPrefix:
      return "lost-prefix";
    case HeaderKind::kNone:
      break;
  }
  return "none";
}

std::string Bool(bool value) { return value ? "true" : "false"; }

std::string CandidateObject(const Candidate& c) {
  Object o;
  o.Text("way", RecommendationName(c.way))
      .NumberOrNull("start", c.start)
      .Raw("basis", c.way == Recommendation::kDrastic ? JsonString(surgery::StartBasisName(c.basis)) : "null")
      .TextOrNull("answers", c.way == Recommendation::kOrdinary ? c.answers : "")
      .Raw("words", c.reading.read() ? std::to_string(c.reading.words) : "null")
      .Text("reader_status", ReaderStatusName(c.reading.status));
  return o.Close();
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
  bool utf8 = true;
  for (size_t at = 0; at < path.size() && utf8;) {
    const size_t n = Utf8Length(path, at);
    utf8 = n > 0;
    at += n;
  }
  if (utf8) return JsonString(path);
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  for (size_t at = 0; at < path.size(); at += 3) {
    uint32_t group = 0;
    const size_t n = std::min<size_t>(3, path.size() - at);
    for (size_t k = 0; k < 3; ++k) {
      group = group << 8 | (k < n ? static_cast<unsigned char>(path[at + k]) : 0u);
    }
    for (size_t k = 0; k < 4; ++k) encoded += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return "{\"bytes\":\"" + encoded + "\"}";
}

std::string UtcTime(int64_t seconds) {
  if (seconds < 0) return "null";
  const time_t t = static_cast<time_t>(seconds);
  tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return JsonString(text);
}

std::string JsonLine(const FileReport& report, bool repair_into) {
  const Identification id = Identify(report);
  Object o;
  o.Number("schema", kReportSchema)
      .Raw("file", JsonPath(report.path))
      .TextOrNull("puid", id.puid)
      .TextOrNull("format_name", id.format_name)
      .TextOrNull("format_version", id.format_version)
      .Raw("mime", id.puid.empty() ? "null" : JsonString(kWp5Mime))
      .TextOrNull("basis", id.basis)
      .Text("status", ArchiveStatus(report))
      .TextOrNull("sha256", report.sha256)
      .Raw("modified", UtcTime(report.modified))
      .Text("header", HeaderVerdictName(report.header))
      .TextOrNull("message", report.message)
      .Raw("size", report.file_size >= 0 ? std::to_string(report.file_size) : "null")
      .NumberOrNull("pointer", report.pointer)
      .NumberOrNull("prefix_size", report.prefix_size)
      .NumberOrNull("text_size", report.text_size);
  if (report.index_chain) {
    o.Text("index_chain", report.index_chain->sound ? "sound" : "broken")
        .TextOrNull("index_chain_problem", report.index_chain->problem);
  } else {
    o.Raw("index_chain", "null").Raw("index_chain_problem", "null");
  }
  std::string repairs = "[";
  for (size_t k = 0; k < report.repairs.size(); ++k) {
    if (k > 0) repairs += ',';
    repairs += RepairObject(report.repairs[k]);
  }
  std::string messages = "[";
  for (size_t k = 0; k < report.repairs.size(); ++k) {
    if (k > 0) messages += ',';
    messages += "{\"offset\":" + std::to_string(report.repairs[k].input_offset) +
                ",\"message\":" + JsonString(RepairMessage(report.repairs[k])) + "}";
  }
  o.Raw("messages", messages + "]")
      .Raw("repairs", repairs + "]")
      .Number("repair_count", report.repair_count)
      .Number("bytes_dropped", report.bytes_dropped)
      .Number("bytes_added", report.bytes_added)
      .Raw("cut_short", report.cut_short ? "true" : "false")
      .Text("recommendation", RecommendationName(report.recommendation))
      .NumberOrNull("start", report.drastic_start)
      .Raw("start_basis", report.start_basis ? JsonString(surgery::StartBasisName(*report.start_basis)) : "null")
      .TextOrNull("command", report.command)
      .TextOrNull("hint", report.hint)
      .Text("header_kind", HeaderKindName(report.header_kind))
      .TextOrNull("header_basis", report.header_basis)
      .TextOrNull("pointer_doubt", report.pointer_doubt)
      .Raw("key_is_damage", Bool(report.key_is_damage));
  const ReaderStatus input = report.input_reading.status;
  o.Raw("readable", input == ReaderStatus::kNotRead ? "null" : Bool(input == ReaderStatus::kRead))
      .Raw("words", report.input_reading.read() ? std::to_string(report.input_reading.words) : "null")
      .Text("input_reader_status", ReaderStatusName(input));
  std::string candidates = "[";
  for (size_t k = 0; k < report.candidates.size(); ++k) {
    if (k > 0) candidates += ',';
    candidates += CandidateObject(report.candidates[k]);
  }
  o.Raw("candidates", candidates + "]")
      .Raw("chosen", report.chosen >= 0 ? std::to_string(report.chosen) : "null")
      .TextOrNull("reason", report.reason);
  if (repair_into) {
    o.TextOrNull("repair_outcome", RepairOutcomeName(report.outcome))
        .Raw("repaired_to", report.repaired_to.empty() ? "null" : JsonPath(report.repaired_to))
        .TextOrNull("repair_reason", report.outcome_reason);
  }
  return o.Close();
}

}  // namespace tova::scan
