#pragma once

#include <string>

#include "scan/report/html_records.h"

namespace tova::scan {

// Where the files a scan wrote are reached from the page (html_links.h).
struct LinkPlaces {
  std::string page_folder;
  std::string working_folder;
};

// A link to a file the scan wrote, named as the page names files.
std::string FileLink(const std::string& path, const LinkPlaces& places);

// A file's card: what was done and why, the command that does it again,
// links to the copy and the exports, what the scan found and where (every
// warning, message and repair at its offset), the repairs weighed, and the
// reader's text of the file set beside that of the copy with the
// difference marked. Hidden by the page's style until its anchor is the
// page's target, so that it opens with scripts off.
void AppendCard(std::string& out, const PageRecord& record, const std::string& anchor, const LinkPlaces& places);

}  // namespace tova::scan
