/*
 * Writes the list of files twice: as HTML rows for the first kTableRows records, and as JSON in a
 * script element for all of them. Labels of status, format, damage and action stand once in the
 * JSON, and a file's entry refers to them by index. Both writers take records, facets and anchors
 * as parallel lists, where index k means the same file, so the facets and anchors must be made
 * from the records in their final order.
 */
#include "scan/report/html_table.h"

#include "scan/report/html_text.h"
#include "util/text.h"

namespace tova::scan {

namespace {

// The order is that of the cells AppendFileTable writes; a column added here needs its cell there.
constexpr const char* kColumns[] = {"File", "Status", "Format", "Damage", "What was done", "Size", "Words", "Repairs"};
// Size, Words and Repairs, columns 5 to 7, get class "n", as do their cells.
constexpr size_t kFirstNumberColumn = 5;

// The values are indexes into the facet's labels: 0 and 2 give the first and third label with ", "
// between them. No damage gives an empty cell.
std::string DamageText(const Facet& damage, const std::vector<int>& values) {
  std::string text;
  for (int v : values) text += (text.empty() ? "" : ", ") + damage.values[static_cast<size_t>(v)].label;
  return text;
}

std::string NumberOrEmpty(const std::optional<int64_t>& n) { return n ? GroupedNumberText(*n) : ""; }

// A text as a JSON string that shows as AppendHtml shows it and cannot end
// the <script> it stands in: VisibleText leaves no control character but
// tab and line end, and every '<' is written \u003C.
void AppendJsonText(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : VisibleText(text)) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '<':
        out += "\\u003C";
        break;
      default:
        out += c;
    }
  }
  out += '"';
}

void AppendLabels(std::string& out, const char* name, const Facet& facet) {
  // Starts with a comma, so a member must already stand before it; AppendTableData writes "rows"
  // first.
  out += ",\"";
  out += name;
  out += "\":[";
  for (size_t k = 0; k < facet.values.size(); ++k) {
    if (k > 0) out += ',';
    AppendJsonText(out, facet.values[k].label);
  }
  out += ']';
}

}  // namespace

std::string FolderLabel(const FolderEntry& folder) { return PageName(folder.path); }

void AppendFileTable(std::string& out, const std::vector<PageRecord>& records, const PageFacets& facets,
                     const std::vector<std::string>& anchors) {
  out += "<table id=\"table\"><thead><tr>";
  for (size_t c = 0; c < std::size(kColumns); ++c) {
    out += c >= kFirstNumberColumn ? "<th class=\"n\">" : "<th>";
    out += kColumns[c];
    out += "</th>";
  }
  out += "</tr></thead>\n<tbody id=\"rows\">";
  for (size_t k = 0; k < records.size() && k < kTableRows; ++k) {
    const PageRecord& r = records[k];
    const std::string_view status = RecordStatusName(r.status);
    // The anchor goes in unescaped, here and in the JSON, so it must hold no quote, backslash or
    // markup character.
    out += "<tr><td><a href=\"#" + anchors[k] + "\">";
    AppendHtml(out, PageName(r.path));
    out += "</a></td><td><span class=\"st k-";
    out += status;
    out += "\">";
    out += status;
    out += "</span></td><td>";
    // Format and action need at least one value per record, since [0] is read unchecked; the
    // damage list may be empty.
    AppendHtml(out, facets.format.values[static_cast<size_t>(facets.format.of_record[k][0])].label);
    out += "</td><td>";
    AppendHtml(out, DamageText(facets.damage, facets.damage.of_record[k]));
    out += "</td><td>";
    AppendHtml(out, facets.action.values[static_cast<size_t>(facets.action.of_record[k][0])].label);
    out += "</td><td class=\"n\">" + NumberOrEmpty(r.size) + "</td><td class=\"n\">" + NumberOrEmpty(r.words) +
           "</td><td class=\"n\">" + GroupedNumberText(r.repair_count) + "</td></tr>";
  }
  out += "</tbody></table>\n";
}

void AppendTableData(std::string& out, const std::vector<PageRecord>& records, const PageFacets& facets,
                     const std::vector<std::string>& anchors) {
  out += "<script type=\"application/json\" id=\"tova-data\">{\"rows\":" + std::to_string(kTableRows);
  AppendLabels(out, "status", facets.status);
  AppendLabels(out, "format", facets.format);
  AppendLabels(out, "damage", facets.damage);
  AppendLabels(out, "action", facets.action);
  out += ",\"folders\":[";
  for (size_t k = 0; k < facets.folders.size(); ++k) {
    out += k > 0 ? ",[" : "[";
    AppendJsonText(out, FolderLabel(facets.folders[k]));
    out += "," + std::to_string(facets.folders[k].depth) + "]";
  }
  out += "],\"files\":[\n";
  for (size_t k = 0; k < records.size(); ++k) {
    const PageRecord& r = records[k];
    // An entry is an array read by position: anchor, name, status, format, [damage], action, size,
    // words, repairs, SHA-256, folder. A change of order must be made in the page's script as
    // well.
    out += k > 0 ? ",\n[\"" : "[\"";
    out += anchors[k] + "\",";
    AppendJsonText(out, PageName(r.path));
    out += "," + std::to_string(facets.status.of_record[k][0]) + "," + std::to_string(facets.format.of_record[k][0]) +
           ",[";
    for (size_t d = 0; d < facets.damage.of_record[k].size(); ++d) {
      if (d > 0) out += ',';
      out += std::to_string(facets.damage.of_record[k][d]);
    }
    out += "]," + std::to_string(facets.action.of_record[k][0]) + ",";
    // Plain digits here, not the grouped ones of the table, and null where nothing was recorded,
    // so the values stay valid JSON numbers.
    out += (r.size ? std::to_string(*r.size) : "null") + "," + (r.words ? std::to_string(*r.words) : "null") + "," +
           std::to_string(r.repair_count) + ",";
    AppendJsonText(out, r.sha256);
    out += "," + std::to_string(facets.folder_of_record[k]) + "]";
  }
  out += "]}</script>\n";
}

}  // namespace tova::scan
