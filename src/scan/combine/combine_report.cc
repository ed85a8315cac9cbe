/*
 * Turns a CombineResult and the names, sizes and hashes of the run's files into the map text, one
 * JSON object or lines for a person. Nothing is decided or written to disk here; all three walk
 * the same pieces and conflicts of r.map, so they agree on offsets and copies. Copies count from 0
 * in the result and from 1 in the output, where a negative index becomes a dash, null or words.
 * The hash of the output is taken from files as it stands, so it has to be set before the map text
 * is made.
 */
#include "scan/combine/combine_report.h"

#include "scan/report/build_versions.h"
#include "scan/report/json_writer.h"
#include "util/shell_words.h"
#include "util/text.h"

namespace tova::scan {

namespace {

std::string Hex(int64_t value) { return "0x" + HexDigits(static_cast<uint64_t>(value), 8); }

// A copy as the map and the lines number it: from 1, in the order given.
std::string CopyNumber(int copy) { return copy < 0 ? "-" : std::to_string(copy + 1); }

// The words of a command line, each quoted as the shell reads it back.
std::string CommandLine(const std::vector<std::string>& words) {
  // front() and begin() + 1 below need at least one word.
  if (words.empty()) return "";
  return ShellCommand(ShellQuoted(words.front()), {words.begin() + 1, words.end()});
}

std::string WrittenFrom(const CombineResult& r) {
  // written_from already counts copies from 1, so nothing is added to it here, unlike the copy
  // indexes of pieces and conflicts.
  return r.written_from == 0 ? "the combined document" : "copy " + std::to_string(r.written_from) + " repaired alone";
}

std::string ConflictWhere(const Conflict& c) {
  std::string where;
  // Each stretch brings its own leading spaces, so the result can be put straight after another
  // column and is empty where no copy is listed.
  for (const CopyStretch& s : c.copies) {
    where += "  " + CopyNumber(s.copy) + ":" + Hex(s.at) + "+" + Hex(s.length);
  }
  return where;
}

// Meant for a raw JSON value: null keeps a document that was not read apart from one read with 0
// words.
std::string ReaderWords(const ReaderVerdict& v) { return v.read() ? std::to_string(v.words) : "null"; }

// What the scan makes of a document, as JSON.
std::string SettledJson(const Settled& s) {
  JsonObject o;
  o.Text("recommendation", RecommendationName(s.decision.recommendation, s.decision.plan));
  o.Raw("words", ReaderWords(s.reading));
  o.Number("strict_words", s.scan.strict_words);
  o.Bool("sound", s.scan.sound);
  o.Text("reader_status", ReaderStatusName(s.reading.status));
  return o.Close();
}

}  // namespace

std::string MapText(const CombineResult& r, const CombineFiles& files) {
  std::string text = "# Mapfile of tova-scan combine (TOVA " + std::string(TovaVersion()) + ")\n";
  text += "# Command line: " + CommandLine(files.command_line) + "\n";
  text += "# Written: " + QuotedName(files.output) + ", " + Hex(static_cast<int64_t>(r.bytes.size())) +
          " bytes, sha256 " + files.output_sha256 + ", from " + WrittenFrom(r) + "\n";
  text += "# Reason: " + r.reason + "\n";
  text += "# copy  size  sha256  name\n";
  // Lists all the files of the run, also those no piece was taken from, so that a copy number in
  // any line below can be looked up here.
  for (size_t k = 0; k < files.copies.size(); ++k) {
    const CopyFacts& c = files.copies[k];
    text += "# " + std::to_string(k + 1) + "  " + Hex(c.size) + "  " + c.sha256 + "  " + QuotedName(c.path) + "\n";
  }
  text += "# pos  size  copy  copy_pos  basis\n";
  for (const Piece& p : r.map.pieces) {
    // A stretch from no copy has no place in one, so its copy_pos is a dash too, not the default
    // 0, which would look like a real offset.
    text += Hex(p.at) + "  " + Hex(p.length) + "  " + CopyNumber(p.copy) + "  " + (p.copy < 0 ? "-" : Hex(p.copy_at)) +
            "  " + std::string(TakenBasisName(p.basis)) + "\n";
  }
  text += "# conflicts: pos  size  kind  majority|tie  taken  then each copy's copy:pos+size\n";
  for (const Conflict& c : r.map.conflicts) {
    text += Hex(c.at) + "  " + Hex(c.length) + "  " + std::string(ConflictKindName(c.kind)) + "  " +
            (c.majority ? "majority" : "tie") + "  " + CopyNumber(c.taken) + ConflictWhere(c) + "\n";
  }
  return text;
}

std::string CombineJson(const CombineResult& r, const CombineFiles& files, int exit_status,
                        const std::string& message) {
  JsonObject o;
  o.Number("schema", 1);
  o.Path("output", files.output);
  // A message means that nothing was written, so an empty path is passed for the map then.
  o.PathOrNull("map", message.empty() ? files.map : "");
  o.Number("exit_status", exit_status);
  o.TextOrNull("message", message);
  JsonArray copies;
  // Walks the files and not r.copies, which is still empty after a refusal; each file is then
  // listed with its name, size and hash only.
  for (size_t k = 0; k < files.copies.size(); ++k) {
    JsonObject c;
    c.Number("copy", static_cast<int64_t>(k) + 1);
    c.Path("file", files.copies[k].path);
    c.Number("size", files.copies[k].size);
    c.Text("sha256", files.copies[k].sha256);
    if (k < r.copies.size()) {
      const CopyWeighed& w = r.copies[k];
      c.Number("repairs", w.findings.repair_count);
      c.NumberOrNull("most_strict_words", w.most_strict_words);
      // null says the copy was not weighed, which differs from a copy weighed and found to hold no
      // words.
      c.Raw("alone", w.weighed ? SettledJson(w.alone) : "null");
    }
    copies.Add(c.Close());
  }
  o.Raw("copies", copies.Close());
  // A run that wrote nothing ends here, with the copies but none of the keys below, so whoever
  // parses the object has to look at message or exit_status first. Past this line written_from
  // names a real choice.
  if (!message.empty() || r.bytes.empty()) return o.Close();
  o.Number("size", static_cast<int64_t>(r.bytes.size()));
  o.Text("sha256", files.output_sha256);
  o.Text("written_from", r.written_from == 0 ? "combined" : "copy");
  o.Raw("written_copy", r.written_from == 0 ? "null" : std::to_string(r.written_from));
  // written_from 2 takes r.copies[1]. That copy's alone is filled in, since only copies that were
  // weighed are put up as rivals.
  o.Raw("written", SettledJson(r.written_from == 0 ? r.combined_settled
                                                   : r.copies[static_cast<size_t>(r.written_from - 1)].alone));
  o.Bool("damage_remains", r.damage_remains());
  o.Text("reason", r.reason);
  // Differs from size where a repair changed the length or a copy repaired alone was written.
  o.Number("combined_size", static_cast<int64_t>(r.combined.bytes.size()));
  JsonArray pieces;
  for (const Piece& p : r.map.pieces) {
    JsonObject j;
    j.Number("offset", p.at);
    j.Number("size", p.length);
    // Both copy fields turn null together; an offset without its copy would mean nothing.
    j.Raw("copy", p.copy < 0 ? "null" : std::to_string(p.copy + 1));
    j.Raw("copy_offset", p.copy < 0 ? "null" : std::to_string(p.copy_at));
    j.Text("basis", TakenBasisName(p.basis));
    pieces.Add(j.Close());
  }
  o.Raw("pieces", pieces.Close());
  JsonArray conflicts;
  for (const Conflict& c : r.map.conflicts) {
    JsonObject j;
    j.Number("offset", c.at);
    j.Number("size", c.length);
    j.Text("kind", ConflictKindName(c.kind));
    j.Bool("majority", c.majority);
    // The taken copy can be missing, so it is tested, while each stretch below always names a
    // copy.
    j.Raw("taken", c.taken < 0 ? "null" : std::to_string(c.taken + 1));
    JsonArray held;
    for (const CopyStretch& s : c.copies) {
      JsonObject h;
      h.Number("copy", s.copy + 1);
      h.Number("offset", s.at);
      h.Number("size", s.length);
      held.Add(h.Close());
    }
    j.Raw("copies", held.Close());
    conflicts.Add(j.Close());
  }
  o.Raw("conflicts", conflicts.Close());
  return o.Close();
}

std::string CombineLines(const CombineResult& r, const CombineFiles& files) {
  // Indexes files.copies, so copy must not be negative; both uses below test for that first.
  auto copy_name = [&files](int copy) {
    return "copy " + CopyNumber(copy) + " " + QuotedName(files.copies[static_cast<size_t>(copy)].path);
  };
  std::string text = QuotedName(files.output) + ": " + GroupedNumberText(static_cast<int64_t>(r.bytes.size())) +
                     " bytes from " + std::to_string(files.copies.size()) + " copies; " + r.reason + "\n";
  for (const Piece& p : r.map.pieces) {
    text += "  " + Hex(p.at) + "  " + Hex(p.length) + "  " + std::string(TakenBasisName(p.basis));
    text += p.copy < 0 ? "  written by the repair\n" : "  from " + copy_name(p.copy) + " at " + Hex(p.copy_at) + "\n";
  }
  for (const Conflict& c : r.map.conflicts) {
    // A conflict of which nothing is written has length 0 and reads "0 bytes"; only 1 takes the
    // singular.
    text += "  conflict at " + Hex(c.at) + ", " + GroupedNumberText(c.length) + (c.length == 1 ? " byte" : " bytes") +
            " (" + std::string(ConflictKindName(c.kind)) + "): taken from " +
            (c.taken < 0 ? std::string("no copy") : copy_name(c.taken)) +
            (c.majority ? ", held by the most copies" : ", no majority") + ";" + ConflictWhere(c) + "\n";
  }
  text += "  map: " + QuotedName(files.map) + "\n";
  return text;
}

}  // namespace tova::scan
