#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "scan/report/html_facets.h"
#include "scan/report/html_records.h"

namespace tova::scan {

// The rows of the table a page shows; the page's script pages through the rest.
inline constexpr size_t kTableRows = 100;

// The table of files: its head, and the first kTableRows rows in path order
// as the page is made, so that they read with scripts off. The script
// draws the same rows from the data (AppendTableData).
void AppendFileTable(std::string& out, const std::vector<PageRecord>& records, const PageFacets& facets,
                     const std::vector<std::string>& anchors);

// The table's data, held once in the page as JSON in <script
// type="application/json" id="tova-data">: the facets' labels, the folders
// ([name, depth] in pre-order), and each file as [anchor, name, status,
// format, [damage...], action, size, words, repairs, sha256, folder] with
// the facets as indices into their labels. Every '<' is written \u003C, so
// no name or text can close the element.
void AppendTableData(std::string& out, const std::vector<PageRecord>& records, const PageFacets& facets,
                     const std::vector<std::string>& anchors);

// A folder as the page names it: its shown path.
std::string FolderLabel(const FolderEntry& folder);

}  // namespace tova::scan
