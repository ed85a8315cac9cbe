#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scan/report/html_facets.h"

namespace tova::scan {

// A horizontal bar chart of a facet's values as inline SVG, drawn here so
// that the page needs no script to show it: a row a value, its label, a
// bar of its files and a thin one of its bytes, each against the largest,
// and the two figures. bar_class gives each value's bar a class of the
// page's style ("": the plain colour).
std::string BarChart(std::string_view caption, const std::vector<FacetValue>& values,
                     const std::vector<std::string>& bar_class = {});

}  // namespace tova::scan
