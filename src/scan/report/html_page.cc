/*
 * Builds the whole report page as one string, from the text of saved records or from records
 * already in memory; both ways meet in Page. Page sorts the records by path, refuses two with the
 * same path, works out facets and card anchors once, then appends provenance, summary, file table,
 * cards, table data and script in turn. The sections share positions: record k has anchor k, and
 * filters and folder links name values by index. Sorting must therefore come first, and the order
 * must not change afterwards. A result holds either a page or an error.
 */
#include "scan/report/html_page.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <optional>
#include <set>

#include "scan/report/html_assets.h"
#include "scan/report/html_card.h"
#include "scan/report/html_chart.h"
#include "scan/report/html_facets.h"
#include "scan/report/html_table.h"
#include "scan/report/html_text.h"
#include "util/sha256.h"
#include "util/shell_words.h"
#include "util/text.h"

namespace tova::scan {

namespace {

// Duplicates listed at most, and names of each.
constexpr size_t kMostDuplicateGroups = 100;
constexpr size_t kMostDuplicateNames = 20;

std::string Number(int64_t n) { return GroupedNumberText(n); }

std::string Files(int64_t n) { return Number(n) + (n == 1 ? " file" : " files"); }

// The namespace is spelled out because this function hides the one of the same name in tova.
std::string UtcText(int64_t seconds) { return tova::UtcText(seconds, "%Y-%m-%d %H:%M:%S UTC"); }

// The CSP source of an inline element: 'sha256-' and its digest in base64.
std::string HashSource(std::string_view content) {
  const std::string hex = Sha256Of(content);
  std::string digest;
  // Sha256Of gives hex, but the policy wants base64 of the raw digest, so each pair of digits is
  // turned into one byte first: "4f" becomes the byte 79.
  for (size_t k = 0; k < hex.size(); k += 2) digest += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
  return "'sha256-" + Base64(digest) + "'";
}

std::string CommandText(const std::vector<std::string>& words) {
  std::string text;
  // ShownWord is applied to each word apart, before joining, so that the spaces between words stay
  // distinct from spaces within one.
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + ShownWord(w);
  return text;
}

// term is escaped here but html is written as it stands, so callers must pass finished markup, as
// from Html or Code. Empty html leaves out the whole row, which callers use for facts they don't
// have.
void Term(std::string& out, std::string_view term, const std::string& html) {
  if (html.empty()) return;
  out += "<dt>";
  AppendHtml(out, term);
  out += "</dt><dd>" + html + "</dd>\n";
}

// Escapes the text itself: pass it plain, since text already escaped would be escaped twice.
std::string Code(std::string_view text) { return "<code>" + Html(text) + "</code>"; }

// What the records themselves tell of the run, for a page made from saved
// records: their shape, whether copies were made, the folders they cover,
// the files' times.
std::string WhatTheRecordsSay(const std::vector<PageRecord>& records, const PageFacets& facets) {
  // A set, so each schema number is told once, in rising order, when the records come from runs of
  // different shapes.
  std::set<int64_t> schemas;
  size_t repair_runs = 0;
  std::string oldest, newest;
  for (const PageRecord& r : records) {
    schemas.insert(r.schema);
    repair_runs += r.repair_run;
    if (!r.modified.empty()) {
      // The times are compared as text. That gives the order in time as long as all records write
      // them in one form, largest unit first. Records without a time are passed over.
      if (oldest.empty() || r.modified < oldest) oldest = r.modified;
      if (newest.empty() || r.modified > newest) newest = r.modified;
    }
  }
  if (records.empty()) return Html("no records");
  std::string html = Html(Files(facets.files));
  std::string tops;
  for (const FolderEntry& f : facets.folders) {
    // Only the top entries are named; everything else lies below one of them.
    if (f.depth == 0) tops += (tops.empty() ? "" : ", ") + Code(FolderLabel(f));
  }
  if (!tops.empty()) html += " in " + tops;
  html += "; record schema ";
  std::string shapes;
  for (int64_t s : schemas) shapes += (shapes.empty() ? "" : ", ") + std::to_string(s);
  html += Html(shapes);
  // Saved records may come from several runs. Of 10 records, 10 with repair_run tell of a run with
  // copies, 0 of a triage, and 4 give "4 of them from a run that made copies".
  if (repair_runs == records.size() && !records.empty()) {
    html += "; a run that made copies (--repair-into)";
  } else if (repair_runs == 0) {
    html += "; a triage, no copies made";
  } else {
    html += "; " + Html(Number(static_cast<int64_t>(repair_runs))) + " of them from a run that made copies";
  }
  if (!oldest.empty()) html += "; files last changed from " + Html(oldest) + " to " + Html(newest);
  return html;
}

void AppendProvenance(std::string& out, const std::vector<PageRecord>& records, const PageFacets& facets,
                      const HtmlProvenance& p, std::optional<std::string_view> json_lines) {
  out += "<section id=\"provenance\"><h2>Provenance</h2>\n<dl class=\"facts\">\n";
  Term(out, "Made by", Html("tova-scan (TOVA) " + p.tova_version + ", with libwpd " + p.libwpd_version));
  // Without a command line this passes "", and Term writes no row.
  Term(out, "Command", p.command_line.empty() ? "" : Code(CommandText(p.command_line)));
  if (!p.working_folder.empty()) Term(out, "Run in", Code(PageName(p.working_folder)));
  // No sources means the page is made by the scan itself, which knows its folders, start and end.
  // With sources, only the files of records are known, and the page says what can't be told from
  // them.
  if (p.sources.empty()) {
    std::string folders;
    for (const std::string& f : p.folders) folders += (folders.empty() ? "" : ", ") + Code(PageName(f));
    Term(out, "Scanned", folders);
    Term(out, "Started", Html(UtcText(p.start)));
    Term(out, "Ended", Html(UtcText(p.end)));
    Term(out, "Files", Html(Number(facets.files)));
    // Size and checksum are of the exact text handed in, so a reader can match the page to a saved
    // copy of the records. Records passed in memory have no such text, and the row is left out.
    if (json_lines) {
      Term(out, "Records",
           Html(Number(static_cast<int64_t>(json_lines->size())) + " bytes of JSON Lines, SHA-256 ") +
               Code(Sha256Of(*json_lines)));
    }
  } else {
    Term(out, "Page made", Html(UtcText(p.made)));
    std::string sources = "<ul>";
    for (const HtmlSource& s : p.sources) {
      // "-" stands for standard input and is told in words, not shown as a file name.
      sources += "<li>" + (s.path == "-" ? Html("standard input") : Code(PageName(s.path))) + ": " +
                 Html(Number(s.records)) + (s.records == 1 ? " record, " : " records, ") + Html(Number(s.bytes)) +
                 " bytes, SHA-256 " + Code(s.sha256) + "</li>";
    }
    Term(out, "Made from", sources + "</ul>");
    Term(out, "What the records say", WhatTheRecordsSay(records, facets));
    Term(out, "Not in the records",
         Html("the scan's command line, its versions and its start and end: saved JSON Lines do not hold them"));
  }
  out += "</dl></section>\n";
}

std::vector<std::string> StatusClasses(const Facet& status) {
  std::vector<std::string> classes;
  // One class for each value, in the same order, since BarChart matches them by index. The label
  // goes into the class name unchanged.
  for (const FacetValue& v : status.values) classes.push_back("k-" + v.label);
  return classes;
}

void AppendDuplicates(std::string& out, const std::vector<PageRecord>& records,
                      const std::vector<std::string>& anchors) {
  out += "<h3>Files with the same bytes</h3>\n";
  const bool checksums =
      std::any_of(records.begin(), records.end(), [](const PageRecord& r) { return !r.sha256.empty(); });
  // Without this test, records that have no checksums would be reported as having no two files
  // alike, which nobody checked.
  if (!checksums) {
    out += "<p>The records hold no checksums.</p>\n";
    return;
  }
  const std::vector<DuplicateGroup> groups = DuplicatesOf(records);
  if (groups.empty()) {
    out += "<p>No two files have the same bytes (empty files left out).</p>\n";
    return;
  }
  int64_t files = 0, spare = 0;
  for (const DuplicateGroup& g : groups) {
    files += static_cast<int64_t>(g.records.size());
    // One file of each group is taken as needed and the others as spare: three files of 1000 bytes
    // add 2000.
    spare += g.size * static_cast<int64_t>(g.records.size() - 1);
  }
  out += "<p>" +
         Html(Files(files) + " in " + Number(static_cast<int64_t>(groups.size())) +
              (groups.size() == 1 ? " group" : " groups") + " of the same bytes; " + ShortBytes(spare) +
              " held more than once (empty files left out).") +
         "</p>\n<ul class=\"dups\">\n";
  // The totals above were taken over all the groups, so this limit and the one on names shorten
  // the list without changing the figures.
  for (size_t k = 0; k < groups.size() && k < kMostDuplicateGroups; ++k) {
    const DuplicateGroup& g = groups[k];
    out += "<li><details><summary>" + Code(g.sha256.substr(0, 16)) + " " +
           Html(Files(static_cast<int64_t>(g.records.size())) + " of " + Number(g.size) + " bytes") + "</summary><ul>";
    for (size_t n = 0; n < g.records.size() && n < kMostDuplicateNames; ++n) {
      // g.records holds positions in records, and anchors has the same order, so one index gives
      // both the link and the name.
      out +=
          "<li><a href=\"#" + anchors[g.records[n]] + "\">" + Html(PageName(records[g.records[n]].path)) + "</a></li>";
    }
    // A group of 25 lists 20 names and then "and 5 more". The 16 digits offered for the search are
    // the same ones the group's summary shows.
    if (g.records.size() > kMostDuplicateNames) {
      out += "<li>" +
             Html("and " + Number(static_cast<int64_t>(g.records.size() - kMostDuplicateNames)) +
                  " more: search the table for " + g.sha256.substr(0, 16)) +
             "</li>";
    }
    out += "</ul></details></li>\n";
  }
  if (groups.size() > kMostDuplicateGroups) {
    out += "<li>" + Html("and " + Number(static_cast<int64_t>(groups.size() - kMostDuplicateGroups)) + " more groups") +
           "</li>\n";
  }
  out += "</ul>\n";
}

// The groups of copies of one document, each file a link to its card.
void AppendCopyGroups(std::string& out, const std::vector<PageRecord>& records,
                      const std::vector<std::string>& anchors, const std::vector<RecordedGroup>& groups,
                      const LinkPlaces& places) {
  if (groups.empty()) return;
  std::map<std::string_view, size_t> card;
  // The keys are views of the records' own paths, not copies, so records must stay unchanged while
  // the map is in use.
  for (size_t k = 0; k < records.size(); ++k) card.emplace(records[k].path, k);
  out += "<h3>Copies of one document</h3>\n<p>" +
         Html(Number(static_cast<int64_t>(groups.size())) + (groups.size() == 1 ? " group" : " groups") +
              " of copies of one document, whatever their names.") +
         "</p>\n<ul class=\"dups\">\n";
  for (const RecordedGroup& g : groups) {
    out += "<li><details><summary>" +
           Html("group " + std::to_string(g.number) + ", " + Files(static_cast<int64_t>(g.files.size()))) +
           "</summary><ul>";
    for (const std::string& file : g.files) {
      const auto at = card.find(file);
      // A group may name a file that has no record here, and so no card to link to; its name is
      // then shown as plain text.
      out += at == card.end() ? "<li>" + Html(PageName(file)) + "</li>"
                              : "<li><a href=\"#" + anchors[at->second] + "\">" + Html(PageName(file)) + "</a></li>";
    }
    out += "</ul><p>";
    // A group with neither a combined file nor a reason gets an empty paragraph, followed by its
    // command all the same.
    if (!g.combined.empty()) {
      out += "combined into " + FileLink(g.combined, places) + " (map " + FileLink(g.map, places) + ")";
    } else if (!g.reason.empty()) {
      out += Html("not combined: " + g.reason);
    }
    out += "</p><p>" + Code(g.command) + "</p></details></li>\n";
  }
  out += "</ul>\n";
}

void AppendFolderTree(std::string& out, const PageFacets& facets) {
  out += "<h3>Folders</h3>\n<div class=\"tree\">";
  // The depth of the entry last written, whose li is still open so that its children can go
  // inside; -1 before the first entry.
  int depth = -1;
  for (size_t k = 0; k < facets.folders.size(); ++k) {
    const FolderEntry& f = facets.folders[k];
    // The folders are in pre-order, so the depth rises by at most one at a time and a single ul is
    // enough.
    if (f.depth > depth) {
      out += "<ul>";
    } else {
      out += "</li>";
      // Going from depth 2 to depth 0, the line above closes the last entry, and this loop runs
      // twice to close the two lists and the entries that held them. Between entries of the same
      // depth it does not run.
      for (; depth > f.depth; --depth) out += "</ul></li>";
    }
    depth = f.depth;
    // data-folder is the place in facets.folders, the same number the folder filter has as its
    // option value, so the link and the filter mean the same folder.
    out += "\n<li><a href=\"#files\" data-folder=\"" + std::to_string(k) + "\">" + Html(PageName(f.name)) +
           "</a> <span class=\"count\">" +
           Html(Files(f.files) + " · " + ShortBytes(f.bytes) +
                (f.not_well_formed > 0 ? " · " + Number(f.not_well_formed) + " not well-formed" : "")) +
           "</span>";
  }
  // Closes what the last entry left open, one pair for each level from its depth up to 0. With no
  // folders depth is still -1 and nothing is written.
  for (; depth >= 0; --depth) out += "</li></ul>";
  out += "</div>\n";
  if (facets.folders_left_out > 0) {
    out += "<p>" +
           Html(Number(static_cast<int64_t>(facets.folders_left_out)) +
                " deeper folders are left out; their files count in the folders above them.") +
           "</p>\n";
  }
}

void AppendSummary(std::string& out, const std::vector<PageRecord>& records, const PageFacets& facets,
                   const std::vector<std::string>& anchors, const std::vector<RecordedGroup>& groups,
                   const LinkPlaces& places) {
  out += "<section id=\"summary\"><h2>Summary</h2>\n<p>" + Html(Files(facets.files) + ", " + ShortBytes(facets.bytes));
  std::string statuses;
  for (const FacetValue& v : facets.status.values) {
    // The first status follows a colon and the others a comma. With no records statuses stays
    // empty and the sentence ends after the size.
    statuses += (statuses.empty() ? ": " : ", ") + Number(v.files) + " " + v.label;
  }
  out += Html(statuses) + ".</p>\n<div class=\"charts\">\n";
  out += BarChart("By status", facets.status.values, StatusClasses(facets.status));
  out += BarChart("By what was done", facets.action.values);
  out += BarChart("By kind of damage", facets.damage.values);
  out += BarChart("By format (PRONOM identifier and version)", facets.format.values);
  out += "</div>\n";
  AppendDuplicates(out, records, anchors);
  AppendCopyGroups(out, records, anchors, groups, places);
  AppendFolderTree(out, facets);
  out += "</section>\n";
}

void AppendOptions(std::string& out, const char* id, const char* label, const Facet& facet) {
  out += "<label>";
  // id and label are written without escaping, so they must be plain literals such as the ones
  // AppendFilters passes.
  out += label;
  out += "<select id=\"filter-";
  out += id;
  out += "\"><option value=\"-1\">all</option>";
  for (size_t k = 0; k < facet.values.size(); ++k) {
    // The option's value is the index in facet.values, the numbering that of_record uses too; -1
    // cannot be such an index and so stands for all.
    out += "<option value=\"" + std::to_string(k) + "\">" +
           Html(facet.values[k].label + " (" + Number(facet.values[k].files) + ")") + "</option>";
  }
  out += "</select></label>\n";
}

void AppendFilters(std::string& out, const PageFacets& facets) {
  // The form starts hidden because filtering needs the script; with scripts off it stays out of
  // sight instead of offering controls that do nothing.
  out += "<form id=\"filters\" hidden>\n";
  AppendOptions(out, "status", "Status", facets.status);
  AppendOptions(out, "format", "Format", facets.format);
  AppendOptions(out, "damage", "Damage", facets.damage);
  AppendOptions(out, "action", "What was done", facets.action);
  out += "<label>Folder<select id=\"filter-folder\"><option value=\"-1\">all</option>";
  for (size_t k = 0; k < facets.folders.size(); ++k) {
    const FolderEntry& f = facets.folders[k];
    std::string indent;
    // Two for each level. Ordinary spaces at the start of an option would be collapsed by the
    // browser, and the tree's shape lost. The indent stays outside Html, being fixed text.
    for (int d = 0; d < f.depth; ++d) indent += "\xC2\xA0\xC2\xA0";  // no-break spaces
    out += "<option value=\"" + std::to_string(k) + "\">" + indent +
           Html(PageName(f.name) + " (" + Number(f.files) + ")") + "</option>";
  }
  out +=
      "</select></label>\n<label>Search<input id=\"filter-text\" type=\"search\" "
      "placeholder=\"name or SHA-256\"></label>\n<button type=\"reset\">Show all</button>\n</form>\n";
}

void AppendFiles(std::string& out, const std::vector<PageRecord>& records, const PageFacets& facets,
                 const std::vector<std::string>& anchors) {
  out += "<section id=\"files\"><h2>Files</h2>\n";
  AppendFilters(out, facets);
  // The number of rows in the first view: all the records, or kTableRows where there are more.
  const size_t first = std::min(records.size(), kTableRows);
  // An empty run needs words of its own, as the other branch would say "Files 1–0 of 0".
  out += "<p id=\"shown\">" +
         Html(records.empty() ? "No file."
                              : "Files 1–" + Number(static_cast<int64_t>(first)) + " of " +
                                    Number(static_cast<int64_t>(records.size())) + ", by name.") +
         "</p>\n";
  if (records.size() > kTableRows) {
    out += "<noscript><p>With scripts off the table shows the first " + std::to_string(kTableRows) +
           " files by name; sorting, filtering and the other pages need them. Every card opens from its link "
           "all the same.</p></noscript>\n";
  }
  AppendFileTable(out, records, facets, anchors);
  out +=
      "<nav id=\"pager\" hidden><button type=\"button\" id=\"previous\">Previous</button><span id=\"page\">"
      "</span><button type=\"button\" id=\"next\">Next</button></nav>\n</section>\n";
}

// The anchors of the records' cards; in the unlikely case of two names with
// one anchor the later gets the number of its record after it.
std::vector<std::string> Anchors(const std::vector<PageRecord>& records) {
  std::vector<std::string> anchors;
  std::set<std::string> taken;
  for (size_t k = 0; k < records.size(); ++k) {
    std::string anchor = CardAnchor(records[k].path);
    // insert reports whether the anchor was new. If record 7 has an anchor already taken, it gets
    // that anchor with "-7" after it; the first holder keeps its own, so links to it don't change.
    if (!taken.insert(anchor).second) {
      anchor += "-" + std::to_string(k);
      taken.insert(anchor);
    }
    anchors.push_back(std::move(anchor));
  }
  return anchors;
}

// json_lines: the text of the records, where the page is made from one.
HtmlPageResult Page(std::vector<PageRecord> records, const HtmlProvenance& provenance,
                    std::optional<std::string_view> json_lines, const std::vector<RecordedGroup>& groups) {
  // Several later steps lean on this order: FacetsOf asks for it, the check below finds equal
  // paths only as neighbours, and the table's "by name" is true because of it. Strings compare
  // byte by byte, so the order doesn't depend on the locale.
  std::sort(records.begin(), records.end(), [](const PageRecord& a, const PageRecord& b) { return a.path < b.path; });
  for (size_t k = 1; k < records.size(); ++k) {
    if (records[k].path == records[k - 1].path) {
      // Such records are refused, not merged: the path is what a card's anchor is made from and
      // what copy groups are looked up by. The page is empty and the error names the file.
      return {"", "the file " + QuotedName(records[k].path) + " is in two records"};
    }
  }
  // From here on records must not be reordered or changed, because facets and anchors refer to
  // them by position.
  const PageFacets facets = FacetsOf(records);
  const std::vector<std::string> anchors = Anchors(records);
  const LinkPlaces places{provenance.page_folder, provenance.working_folder};

  std::string out;
  // An estimate that saves moving the growing string; a longer page still fits.
  out.reserve(4096 + records.size() * 1200);
  // The policy forbids everything and then allows just the one style and the one script whose
  // digests it names. Nothing is loaded from elsewhere, and any other inline script is not run by
  // the browser.
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src " +
      HashSource(kPageStyle) + "; script-src " + HashSource(kPageScript) +
      "; base-uri 'none'; form-action 'none'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"generator\" content=\"tova-scan (TOVA) " +
      Html(provenance.tova_version) + "\">\n<title>" + Html("tova-scan report: " + Files(facets.files)) +
      "</title>\n<style>";
  // Must be written byte for byte as it was hashed. Even a newline between the tag and the text
  // would change the digest, and the browser would ignore the style; the same holds for the script
  // below.
  out += kPageStyle;
  out += "</style>\n</head>\n<body>\n<main>\n<h1>tova-scan report</h1>\n<p class=\"lead\">" +
         Html(Files(facets.files) + ", " + ShortBytes(facets.bytes) +
              (provenance.sources.empty() ? "" : ", from saved records")) +
         " · <a href=\"#summary\">Summary</a> · <a href=\"#files\">Files</a> · "
         "<a href=\"#provenance\">Provenance</a></p>\n";
  AppendProvenance(out, records, facets, provenance, json_lines);
  AppendSummary(out, records, facets, anchors, groups, places);
  AppendFiles(out, records, facets, anchors);
  out += "<section id=\"cards\">\n";
  // Each card gets the anchor that the table, the duplicates and the copy groups link to. All
  // cards are in the page itself, so the links work without the script.
  for (size_t k = 0; k < records.size(); ++k) AppendCard(out, records[k], anchors[k], places);
  out += "</section>\n</main>\n";
  // Comes before the script, since an inline script runs as soon as the browser reaches it and
  // sees only what stands above it.
  AppendTableData(out, records, facets, anchors);
  out += "<script>";
  out += kPageScript;
  out += "</script>\n</body>\n</html>\n";
  return {std::move(out), ""};
}

}  // namespace

HtmlPageResult HtmlPage(std::string_view json_lines, const HtmlProvenance& provenance) {
  RecordsRead read = ReadPageRecords(json_lines);
  // An error in reading gives no page at all, not one made from the records read so far.
  if (!read.error.empty()) return {"", read.error};
  // json_lines goes along only to have its size and checksum shown; the page's content comes from
  // the records read.
  return Page(std::move(read.records), provenance, json_lines, read.groups);
}

HtmlPageResult HtmlPage(std::vector<PageRecord> records, const HtmlProvenance& provenance,
                        std::vector<RecordedGroup> groups) {
  // nullopt tells Page there is no text behind the records, so the provenance gives no checksum
  // for them.
  return Page(std::move(records), provenance, std::nullopt, groups);
}

}  // namespace tova::scan
