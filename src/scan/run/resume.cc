/*
 * Lets a run skip files an earlier report already covers. Load indexes the report's records by
 * path and counts their lines as stale; Done compares a file found now with its record; Keep marks
 * a line as still good; DropStaleLines finally rewrites the report without the lines left stale.
 * Line numbers tie these steps together, so lines may be added behind the earlier ones but not
 * among them.
 */
#include "scan/run/resume.h"

#include "scan/report/html_records.h"
#include "scan/report/json_writer.h"
#include "scan/report/saved_lines.h"
#include "util/fatal.h"
#include "util/output_file.h"
#include "util/shell_words.h"

namespace tova::scan {

namespace {

// Whether every copy and export the record names is recorded as written
// from the bytes the record judged.
bool CopiesRecorded(const PageRecord& r, const RecordedCopies& copies, std::vector<ManifestKind>& kinds) {
  // kinds fills up as the checks pass and may be left partly filled on false; Load then drops the
  // whole entry.
  if (r.outcome == RecordedOutcome::kRepaired) {
    if (copies.WrittenSha256(ManifestKind::kRepair, r.path, r.sha256, r.repaired_to).empty()) return false;
    kinds.push_back(ManifestKind::kRepair);
  }
  for (const RecordedExport& x : r.exports) {
    if (x.outcome != RecordedOutcomeName(RecordedOutcome::kRepaired)) continue;
    const ManifestKind kind = x.kind == "text" ? ManifestKind::kText : ManifestKind::kOdt;
    if (copies.WrittenSha256(kind, r.path, r.sha256, x.path).empty()) return false;
    kinds.push_back(kind);
  }
  return true;
}

}  // namespace

std::string EarlierRun::Load(const std::string& report_path, const RecordedCopies& copies, bool keep_lines) {
  if (report_path.empty()) return "";
  std::string text;
  if (std::string trouble = ReadSavedLines(report_path, text); !trouble.empty()) return trouble;
  // A line at a time: the records of a large run are never all held.
  size_t number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(at, end - at);
    at = end + 1;
    ++number;
    RecordsRead read = ReadPageRecords(line);
    kept_.resize(number + 1, true);  // a blank line stays as it is
    if (!read.error.empty()) {
      // The line was parsed alone, so what the error says before its first ": " gives way to the
      // line's number in the report.
      return QuotedName(report_path) + " line " + std::to_string(number) + ": " +
             read.error.substr(read.error.find(": ") + 2);
    }
    // A group of copies is found again by every run: the run resumed's go.
    if (!read.groups.empty()) {
      kept_[number] = false;
      stale_ += 1;
    }
    if (read.records.empty()) continue;
    // Stale until Keep says otherwise, so a file that is gone or changed needs no further step to
    // lose its line.
    kept_[number] = false;
    stale_ += 1;
    PageRecord& r = read.records.front();
    if (r.sha256.empty() || !r.size) continue;  // not read: done again
    Found found;
    found.size = *r.size;
    found.modified = JsonString(r.modified);  // as UtcTime writes it
    found.sha256 = r.sha256;
    if (!CopiesRecorded(r, copies, found.file.copies)) continue;
    found.file.tally = TallyOf(r);
    if (keep_lines) found.file.line = std::string(line) + "\n";
    found.line = number;
    // Where a path comes twice the later record wins, and the earlier line stays stale.
    files_.insert_or_assign(std::move(r.path), std::move(found));
  }
  return "";
}

const EarlierFile* EarlierRun::Done(const std::string& path, const Facts& facts) const {
  const auto at = files_.find(path);
  if (at == files_.end() || facts.sha256.empty()) return nullptr;
  const Found& f = at->second;
  if (f.size != facts.size || f.modified != UtcTime(facts.modified) || f.sha256 != facts.sha256) return nullptr;
  return &f.file;
}

void EarlierRun::Keep(const std::string& path) {
  const auto at = files_.find(path);
  // A second call for the same path must not lower stale_ again.
  if (at == files_.end() || kept_[at->second.line]) return;
  kept_[at->second.line] = true;
  stale_ -= 1;
}

std::string EarlierRun::DropStaleLines(const std::string& path, CopyGuard& guard) const {
  if (stale_ == 0) return "";
  std::string text;
  if (std::string trouble = ReadSavedLines(path, text); !trouble.empty()) return trouble;
  std::string kept;
  size_t number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    // Without a final newline, end is the last byte, so that end + 1 - at stops at the text's end.
    if (end == std::string::npos) end = text.size() - 1;
    ++number;
    if (number >= kept_.size() || kept_[number]) kept.append(text, at, end + 1 - at);
    at = end + 1;
  }
  OutputFile output;
  if (const Status created = guard.Create(output, path); !created.ok()) return created.failure().message;
  try {
    output.Write(kept.data(), kept.size());
    std::string why;
    guard.Finish(output, /*replace=*/true, nullptr, why);
  } catch (const IoFailure& failure) {
    guard.Discard(output);
    return failure.Report();
  }
  return "";
}

}  // namespace tova::scan
