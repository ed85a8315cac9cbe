/*
 * Turns JSON Lines text back into typed records, stopping at the first line it cannot accept.
 * ReadPageRecords cuts the text into lines, parses those that are not blank, asks IsCopyGroup
 * which of two shapes a line has, and passes it to ReadGroup or ReadRecord. Both read through
 * Fields, which checks a value's type before taking it out and throws RecordError where it is
 * wrong. ReadPageRecords catches that and makes it a message with the line's number. The name
 * functions at the end also serve the reading: Named searches them to turn a text back into its
 * enum value.
 */
#include "scan/report/html_records.h"

#include <array>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "scan/analysis/repair_plan.h"
#include "scan/report/copy_group_lines.h"
#include "scan/report/recorded_path.h"
#include "util/utf8.h"

namespace tova::scan {

namespace {

using Json = nlohmann::json;

// A field that is not what a record holds there; caught for the line.
struct RecordError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The fields of one record, read as the page wants them: an absent or
// null field is empty, a field of another type an error.
class Fields {
 public:
  explicit Fields(const Json& object) : object_(object) {}

  const Json* Find(const char* key) const {
    const auto at = object_.find(key);
    return at == object_.end() || at->is_null() ? nullptr : &*at;
  }
  // An absent field and an empty text look the same to the caller; one that must tell them apart
  // asks Find first, as ReadRecord does for "file".
  std::string Text(const char* key) const {
    const Json* v = Find(key);
    if (v == nullptr) return "";
    if (!v->is_string()) throw RecordError(std::string("\"") + key + "\" is not a text");
    return v->get<std::string>();
  }
  std::optional<int64_t> Number(const char* key) const {
    const Json* v = Find(key);
    if (v == nullptr) return std::nullopt;
    // The test is of the JSON type, not the value: 12 is taken, 12.0 is stored as a floating
    // number and refused.
    if (!v->is_number_integer()) throw RecordError(std::string("\"") + key + "\" is not a whole number");
    return v->get<int64_t>();
  }
  int64_t NumberOr0(const char* key) const { return Number(key).value_or(0); }
  bool Flag(const char* key) const {
    const Json* v = Find(key);
    if (v == nullptr) return false;
    if (!v->is_boolean()) throw RecordError(std::string("\"") + key + "\" is not true or false");
    return v->get<bool>();
  }
  // An array field's elements, each an object unless objects is false.
  const Json& Array(const char* key, bool objects = true) const {
    // Static because a reference is returned: the empty array must outlive the call.
    static const Json kEmpty = Json::array();
    const Json* v = Find(key);
    if (v == nullptr) return kEmpty;
    if (!v->is_array()) throw RecordError(std::string("\"") + key + "\" is not an array");
    // The elements are checked before the array is handed out, so callers can wrap one in Fields
    // at once. With objects false they must check the elements themselves.
    for (const Json& e : *v) {
      if (objects && !e.is_object())
        throw RecordError(std::string("\"") + key + "\" holds a value that is not an object");
    }
    return *v;
  }
  // A file name: a string, or {"bytes": base64} for one that is not UTF-8.
  std::string Path(const char* key) const {
    const Json* v = Find(key);
    if (v == nullptr) return "";
    std::string bytes;
    if (RecordedPath(*v, bytes)) return bytes;
    throw RecordError(std::string("\"") + key + "\" is neither a name nor {\"bytes\": base64}");
  }

 private:
  // Not a copy: the JSON object must outlive this reader and the references that Find and Array
  // give out.
  const Json& object_;
};

// Finds the value whose name is the text, by asking the name function for one value after another.
// A value left out of the array is refused even if it has a name. No status has an empty name, so
// a record without "status" is an error.
template <class Enum, size_t N>
Enum Named(const std::array<Enum, N>& values, std::string_view (*name)(Enum), const std::string& text,
           const char* what) {
  for (Enum e : values) {
    if (name(e) == text) return e;
  }
  throw RecordError(std::string("unknown ") + what + " '" + text + "'");
}

constexpr std::array kStatuses = {RecordStatus::kWellFormed, RecordStatus::kDamaged, RecordStatus::kNotWellFormed,
                                  RecordStatus::kNotWp5, RecordStatus::kUnreadable};
// kOrdinary and kDrastic are left out since Advice derives them from the name of a repair way.
constexpr std::array kAdvice = {RecordedAdvice::kNone, RecordedAdvice::kKeep, RecordedAdvice::kCannot};

// A repair's way by the prefix it keeps (the Ordinary Way and the ways
// built on it) or writes anew; else what the record advises instead.
RecordedAdvice Advice(const std::string& text) {
  if (const std::optional<RepairWay> way = RepairWayNamed(text)) {
    return KeepsThePrefix(*way) ? RecordedAdvice::kOrdinary : RecordedAdvice::kDrastic;
  }
  return Named(kAdvice, RecordedAdviceName, text, "recommendation");
}
// kNone is left out: its name is "", and ReadRecord does not look up an empty outcome.
constexpr std::array kOutcomes = {RecordedOutcome::kRepaired, RecordedOutcome::kSkipped, RecordedOutcome::kFailed};
constexpr std::array kChanges = {ReadingChange::kSame, ReadingChange::kGained, ReadingChange::kGone,
                                 ReadingChange::kLost, ReadingChange::kMarker};

std::vector<OffsetMessage> Messages(const Fields& f, const char* key) {
  std::vector<OffsetMessage> out;
  for (const Json& m : f.Array(key)) {
    const Fields e(m);
    out.push_back({e.NumberOr0("offset"), e.Text("message")});
  }
  return out;
}

PageRecord ReadRecord(const Json& object) {
  if (!object.is_object()) throw RecordError("not a JSON object");
  const Fields f(object);
  PageRecord r;
  // Path would give "" for a missing name, so its presence is checked here. It is needed because
  // the page sorts and links its files by name.
  if (f.Find("file") == nullptr) throw RecordError("no \"file\"");
  r.schema = f.NumberOr0("schema");
  r.path = f.Path("file");
  r.puid = f.Text("puid");
  r.format_name = f.Text("format_name");
  r.format_version = f.Text("format_version");
  r.basis = f.Text("basis");
  r.status = Named(kStatuses, RecordStatusName, f.Text("status"), "status");
  r.sha256 = f.Text("sha256");
  r.modified = f.Text("modified");
  r.header = f.Text("header");
  r.message = f.Text("message");
  // These stay optional so that a size that was not recorded differs from a size of 0.
  r.size = f.Number("size");
  r.pointer = f.Number("pointer");
  r.prefix_size = f.Number("prefix_size");
  r.text_size = f.Number("text_size");
  r.index_chain = f.Text("index_chain");
  r.index_chain_problem = f.Text("index_chain_problem");
  r.messages = Messages(f, "messages");
  r.warnings = Messages(f, "warnings");
  for (const Json& j : f.Array("repairs")) {
    const Fields e(j);
    // The values go in by position, so their order must be that of RecordedRepair's fields. Six of
    // them are int64_t, and two exchanged would still compile.
    r.repairs.push_back({e.Text("kind"), e.NumberOr0("input_offset"), e.NumberOr0("output_offset"),
                         e.NumberOr0("dropped"), e.NumberOr0("added"), e.NumberOr0("code"), e.NumberOr0("subgroup")});
  }
  r.repair_count = f.NumberOr0("repair_count");
  r.bytes_dropped = f.NumberOr0("bytes_dropped");
  r.bytes_added = f.NumberOr0("bytes_added");
  r.cut_short = f.Flag("cut_short");
  r.recommendation = Advice(f.Text("recommendation"));
  r.start = f.Number("start");
  r.start_basis = f.Text("start_basis");
  r.command = f.Text("command");
  r.hint = f.Text("hint");
  r.header_kind = f.Text("header_kind");
  r.header_basis = f.Text("header_basis");
  r.pointer_doubt = f.Text("pointer_doubt");
  r.key_is_damage = f.Flag("key_is_damage");
  r.words = f.Number("words");
  r.input_reader_status = f.Text("input_reader_status");
  for (const Json& j : f.Array("candidates")) {
    const Fields e(j);
    r.candidates.push_back({e.Text("way"), e.Number("start"), e.Text("basis"), e.Text("answers"), e.Number("words"),
                            e.Text("reader_status")});
  }
  r.chosen = f.Number("chosen");
  r.reason = f.Text("reason");
  r.decided_by = f.Text("decided_by");
  r.copy_status = f.Text("copy_status");
  r.repair_skip = f.Text("repair_skip");
  // Asks for the key itself, not through Find, so a null "repair_outcome" still marks a run that
  // made copies; the outcome then stays kNone.
  r.repair_run = object.contains("repair_outcome");
  if (const std::string outcome = f.Text("repair_outcome"); !outcome.empty()) {
    r.outcome = Named(kOutcomes, RecordedOutcomeName, outcome, "repair outcome");
  }
  r.repaired_to = f.Path("repaired_to");
  r.repair_reason = f.Text("repair_reason");
  // An absent or null "damage" leaves the optional empty, while [] gives a list with no kinds:
  // "not recorded" against "none found".
  if (f.Find("damage") != nullptr) {
    r.damage.emplace();
    for (const Json& kind : f.Array("damage", false)) {
      if (!kind.is_string()) throw RecordError("\"damage\" holds a value that is not a text");
      r.damage->push_back(kind.get<std::string>());
    }
  }
  for (const Json& j : f.Array("exports")) {
    const Fields e(j);
    r.exports.push_back({e.Text("kind"), e.Text("outcome"), e.Path("path"), e.Text("reason")});
  }
  for (const Json& pair : f.Array("reading_diff", false)) {
    // The order of the tests matters: the size is known to be 2 before pair[0] and pair[1] are
    // touched, since indexing a const array past its end is undefined.
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
      throw RecordError("\"reading_diff\" holds a value that is not [change, text]");
    }
    r.reading_diff.push_back(
        {Named(kChanges, ReadingChangeName, pair[0].get<std::string>(), "reading change"), pair[1].get<std::string>()});
  }
  r.reading_diff_cut = f.Flag("reading_diff_cut");
  return r;
}

// Whether a line is a group of copies, not a file's record; a "record"
// of another kind is none of this scan's.
bool IsCopyGroup(const Json& object) {
  // A line that is no object is passed on as a record, so that ReadRecord reports it as "not a
  // JSON object".
  if (!object.is_object()) return false;
  const auto record = object.find("record");
  if (record == object.end()) return false;
  // is_string must come first: get_ref on another type throws nlohmann's type_error, which
  // ReadPageRecords does not catch. A null "record" is refused here, not taken as absent.
  if (record->is_string() && record->get_ref<const std::string&>() == kCopyGroupRecord) return true;
  throw RecordError("\"record\" is not \"" + std::string(kCopyGroupRecord) + "\"");
}

// No field is required: a group without "files" gets an empty list, one without "group" the number
// 0.
RecordedGroup ReadGroup(const Json& object) {
  const Fields f(object);
  RecordedGroup g;
  g.number = f.NumberOr0("group");
  // Elements may be strings or objects, so Array's object check is off and RecordedPath judges
  // each one.
  for (const Json& file : f.Array("files", false)) {
    std::string path;
    if (!RecordedPath(file, path)) {
      throw RecordError("\"files\" holds a value that is neither a name nor {\"bytes\": base64}");
    }
    g.files.push_back(std::move(path));
  }
  g.command = f.Text("command");
  g.outcome = f.Text("combined_outcome");
  g.combined = f.Path("combined");
  g.map = f.Path("map");
  g.reason = f.Text("combined_reason");
  return g;
}

// nlohmann's message without its code: "[json.exception.parse_error.101]
// parse error at line 1, column 9: syntax error ..." gives "syntax error ...".
std::string ParseProblem(const std::string& what) {
  const size_t colon = what.find(": ");
  return colon == std::string::npos ? what : what.substr(colon + 2);
}

}  // namespace

std::string_view RecordStatusName(RecordStatus status) {
  // Without a default case, a compiler that checks switches over enums can point out a value added
  // later and not named here. The return after the switch serves a number outside the enum.
  switch (status) {
    case RecordStatus::kWellFormed:
      return "well-formed";
    case RecordStatus::kDamaged:
      return "damaged";
    case RecordStatus::kNotWellFormed:
      return "not-well-formed";
    case RecordStatus::kNotWp5:
      return "not-wp5";
    case RecordStatus::kUnreadable:
      return "unreadable";
  }
  return "unreadable";
}

std::string_view RecordedAdviceName(RecordedAdvice advice) {
  switch (advice) {
    case RecordedAdvice::kNone:
      return "none";
    case RecordedAdvice::kOrdinary:
      return "ordinary";
    case RecordedAdvice::kDrastic:
      return "drastic";
    case RecordedAdvice::kKeep:
      return "keep";
    case RecordedAdvice::kCannot:
      break;
  }
  return "cannot";
}

std::string_view RecordedOutcomeName(RecordedOutcome outcome) {
  switch (outcome) {
    case RecordedOutcome::kNone:
      break;
    case RecordedOutcome::kRepaired:
      return "repaired";
    case RecordedOutcome::kSkipped:
      return "skipped";
    case RecordedOutcome::kFailed:
      return "failed";
  }
  return "";
}

// On an error the records and groups of earlier lines stay in the result, so a caller must look at
// error before using them.
RecordsRead ReadPageRecords(std::string_view json_lines, std::string_view source) {
  RecordsRead read;
  size_t line_number = 0;
  for (size_t at = 0; at < json_lines.size();) {
    size_t end = json_lines.find('\n', at);
    if (end == std::string_view::npos) end = json_lines.size();
    std::string_view line = json_lines.substr(at, end - at);
    at = end + 1;
    ++line_number;
    // Blank lines are skipped after they are counted, so the numbers match what an editor shows.
    // '\r' is in the set for files with CRLF line ends.
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    std::string problem;
    try {
      const Json object = Json::parse(line);
      if (IsCopyGroup(object)) {
        read.groups.push_back(ReadGroup(object));
        read.groups.back().line = static_cast<int64_t>(line_number);
        continue;
      }
      // Added once it is read in full, so a line that fails leaves no half-filled record behind.
      read.records.push_back(ReadRecord(object));
      read.records.back().line = static_cast<int64_t>(line_number);
    } catch (const Json::parse_error& e) {
      problem = "not JSON: " + ParseProblem(e.what());
    } catch (const RecordError& e) {
      problem = e.what();
    }
    if (!problem.empty()) {
      read.error = (source.empty() ? "line " : std::string(source) + ":") + std::to_string(line_number) + ": " +
                   PlainLineText(problem);
      return read;
    }
  }
  return read;
}

}  // namespace tova::scan
