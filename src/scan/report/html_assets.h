#pragma once

// The style and the script of the HTML page, written into it whole: the
// page fetches nothing, and its Content-Security-Policy allows exactly
// these two by their SHA-256.

#include <string_view>

namespace tova::scan {

// The page's CSS: light and dark colours, the charts' bars, the table, the
// cards (each shown only while it is the page's target).
extern const std::string_view kPageStyle;

// The page's script: sorting, filtering and paging of the table, from the
// data the page holds as JSON in <script type="application/json"
// id="tova-data">. Without it the page still shows the summary, the first
// rows of the table and every card.
extern const std::string_view kPageScript;

}  // namespace tova::scan
