/*
 * Reads a manifest line by line into records and checks a folder of copies against it in both
 * directions. Parsing never stops at a bad line: it adds a fault and goes on, and the faults
 * travel from the JSON lines through the manifest into the folder's list. The folder check then
 * goes from records to files, counting records by path, and from files back to those counts.
 */
#include "support/copy_records.h"

#include <sys/stat.h>

#include <map>

#include "support/test_files.h"
#include "util/sha256.h"

namespace tova::test {

namespace {

// The prefix and the ending may share their dot, so tova-manifest.jsonl passes, and so does a name
// with more between them, such as tova-manifest.2.jsonl.
bool IsManifest(const std::string& name) {
  return name.rfind("tova-manifest.", 0) == 0 && name.size() > 6 && name.substr(name.size() - 6) == ".jsonl";
}

std::string TextField(const nlohmann::json& object, const char* name) {
  const auto at = object.find(name);
  return at != object.end() && at->is_string() ? at->get<std::string>() : std::string();
}

// A missing or non-integer number gives -1, a size that no existing file has, so such a record
// cannot match its file.
int64_t NumberField(const nlohmann::json& object, const char* name) {
  const auto at = object.find(name);
  return at != object.end() && at->is_number_integer() ? at->get<int64_t>() : -1;
}

int64_t SizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

void Below(const std::string& folder, std::vector<std::string>& found) {
  for (const std::string& name : AllEntriesIn(folder)) {
    const std::string path = folder + "/" + name;
    struct stat st {};
    // lstat does not follow links: a link to a folder is listed as a file and not entered, so
    // links cannot lead the walk round in a circle.
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      Below(path, found);
    } else if (!IsManifest(name)) {
      found.push_back(path);
    }
  }
}

}  // namespace

JsonObjects ParseJsonLines(const std::string& text) {
  JsonObjects parsed;
  size_t number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      // The unfinished last line is still parsed below; end + 1 then lies past the size and ends
      // the loop.
      parsed.faults.push_back("the text does not end in a line end");
      end = text.size();
    }
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    // With exceptions turned off, bad JSON comes back as a discarded value; an empty line does too
    // and is a fault.
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
      parsed.faults.push_back("line " + std::to_string(number) + " is no JSON object: " + line.substr(0, 200));
      continue;
    }
    parsed.objects.push_back(object);
  }
  return parsed;
}

Manifest ParseManifest(const std::string& text) {
  Manifest manifest;
  manifest.text = text;
  JsonObjects lines = ParseJsonLines(text);
  manifest.faults = std::move(lines.faults);
  for (const nlohmann::json& o : lines.objects) {
    CopyRecord r;
    r.kind = TextField(o, "kind");
    r.source = TextField(o, "source");
    r.source_sha256 = TextField(o, "source_sha256");
    r.source_size = NumberField(o, "source_size");
    r.written = TextField(o, "written");
    r.written_sha256 = TextField(o, "written_sha256");
    r.written_size = NumberField(o, "written_size");
    // The record is kept in spite of the fault, so its file is still checked.
    if (r.kind.empty() || r.source.empty()) manifest.faults.push_back("a line with no kind or source: " + o.dump());
    manifest.records.push_back(std::move(r));
  }
  return manifest;
}

Manifest ReadManifest(const std::string& folder) {
  const std::string path = folder + "/tova-manifest.jsonl";
  if (!PathExists(path)) return {};
  const std::vector<uint8_t> bytes = ReadFile(path);
  return ParseManifest(std::string(bytes.begin(), bytes.end()));
}

std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> found;
  Below(folder, found);
  return found;
}

std::vector<std::string> CopyFolderFaults(const std::string& folder) {
  const Manifest manifest = ReadManifest(folder);
  std::vector<std::string> faults = manifest.faults;
  std::map<std::string, int> records_of;
  for (const CopyRecord& r : manifest.records) {
    // A fixity check writes no file, so it must not count as a record of one.
    if (r.kind == "fixity") continue;
    records_of[r.written] += 1;
    if (!PathExists(r.written)) {
      faults.push_back("the " + r.kind + " record's file " + r.written + " is not there");
    } else if (Sha256OfFile(r.written) != r.written_sha256 || SizeOf(r.written) != r.written_size) {
      faults.push_back(r.written + " is not what its record says");
    }
  }
  for (const std::string& path : FilesBelow(folder)) {
    if (path.find(".tova-") != std::string::npos) {
      faults.push_back("a temporary file is left: " + path);
      continue;
    }
    // Paths are matched as plain strings, so a record must spell its file as FilesBelow does: the
    // folder as given, a slash, then the names below it.
    const int records = records_of.count(path) > 0 ? records_of[path] : 0;
    if (records != 1) faults.push_back(path + " has " + std::to_string(records) + " records");
  }
  return faults;
}

}  // namespace tova::test
